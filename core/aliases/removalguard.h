#ifndef REMOVALGUARD_H
#define REMOVALGUARD_H

#include <QCoreApplication>
#include <QString>

class AliasDiff;

// How many of the old file's aliases one write may remove. A table cut
// short (a partial copy, a pipe that broke, a spreadsheet saved half-way)
// still converts, and would drop every alias after the cut; a write that
// removes more than the limit is refused unless the user allows it.
//
//     RemovalGuard guard;                        // 10%, and never fewer than 10
//     RemovalGuard::fromText("250", &guard);     // or "5%", or "all"
//     QString why = guard.refusal(diff);         // empty: the write may go on
class RemovalGuard
{
    Q_DECLARE_TR_FUNCTIONS(RemovalGuard)

public:
    // "N" aliases, "N%" of the old file's, or "all" (no limit); false for
    // anything else.
    static bool fromText(const QString &text, RemovalGuard *guard);
    static RemovalGuard off();

    // How many aliases a write may remove from a file of oldCount.
    qint64 allowed(int oldCount) const;
    // Why a write that changes so much is refused; empty when it is not,
    // or when there was no old file to compare with.
    QString refusal(const AliasDiff &changes) const;

private:
    enum Kind { Count, Share, Off };
    Kind kind = Share;
    qint64 value = 10;
    qint64 minimum = 10; // the default's floor: a small file may lose a few
};

#endif // REMOVALGUARD_H
