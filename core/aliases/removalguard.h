#ifndef REMOVALGUARD_H
#define REMOVALGUARD_H

#include <QCoreApplication>
#include <QString>

class AliasDiff;

// How many of the old file's aliases one write may remove, and how many
// it may change. A table cut short (a partial copy, a pipe that broke, a
// spreadsheet saved half-way) still converts, and would drop every alias
// after the cut; cut inside its rule rows, it changes most aliases to
// members no one receives. A write past either limit is refused unless the
// user allows it, and so is a write whose old file could not be counted.
//
//     RemovalGuard guard;                                  // 10%, and never fewer than 10, each
//     RemovalGuard::Limit::fromText("250", &guard.removed); // or "5%", or "all"
//     QString why = guard.refusal(diff);                   // empty: the write may go on
class RemovalGuard
{
    Q_DECLARE_TR_FUNCTIONS(RemovalGuard)

public:
    class Limit
    {
    public:
        // "N" aliases, "N%" of the old file's, or "all" (no limit); false
        // for anything else.
        static bool fromText(const QString &text, Limit *limit);
        static Limit off();

        bool isOff() const { return kind == Off; }
        // How many aliases of a file of oldCount a write may remove or change.
        qint64 allowed(int oldCount) const;

    private:
        enum Kind { Count, Share, Off };
        Kind kind = Share;
        qint64 value = 10;
        qint64 minimum = 10; // the default's floor: a small file may lose a few
    };

    static RemovalGuard off();

    // Why a write that changes so much is refused; empty when it is not,
    // or when there was no old file to compare with.
    QString refusal(const AliasDiff &changes) const;
    // After a refusal: the options that would allow the write.
    QString allowance(const AliasDiff &changes) const;

    Limit removed;
    Limit changed;
};

#endif // REMOVALGUARD_H
