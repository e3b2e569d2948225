#ifndef ALIASWRITER_H
#define ALIASWRITER_H

#include "core/aliases/aliasdiff.h"
#include "core/aliases/aliaslines.h"
#include "core/aliases/removalguard.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

// Writes an aliases file: a header of five comment lines that names the
// table and the time, then the lines. The file is replaced whole or not at
// all, in the locale's encoding, which must hold every character, and left
// as it is when it already holds these lines; then what it changed for the
// mail system is known (changes()).
//
//     AliasWriter writer(lines, "staff.csv");
//     if (!writer.write("/etc/aliases")) show(writer.errorString());
class AliasWriter
{
    Q_DECLARE_TR_FUNCTIONS(AliasWriter)

public:
    // sheet: the sheet of a workbook the table was read from, when one was
    // named, for the header.
    AliasWriter(const AliasLines &lines, const QString &tableName, const QString &sheet = QString())
        : lines(lines), tableName(tableName), sheet(sheet)
    {
    }

    enum class Step { Writing, Comparing };
    // Called now and then with the lines done of a step and their total.
    void setProgress(std::function<void(Step step, qint64 done, qint64 total)> report) { progress = std::move(report); }

    // How many of the old file's aliases a write may remove or change.
    void setRemovalGuard(const RemovalGuard &guard) { removalGuard = guard; }

    bool write(const QString &path);
    // Why the last write failed; the old file is then as it was, unless
    // replaced() (the new file is in place, but a last step failed).
    const QString &errorString() const { return error; }
    bool replaced() const { return wasReplaced; }
    // Whether the last write left the old file as it was, since it held
    // the very lines (its header's date aside).
    bool leftAsItWas() const { return wasLeft; }
    // Why the last write was refused by the removal guard, or empty.
    const QString &removalRefusal() const { return removalRefused; }
    // Then the options that would allow the write.
    const QString &allowance() const { return removalAllowance; }
    // What the replacement had to do otherwise than asked (a file of
    // another owner made the writer's), or empty.
    const QString &note() const { return replacementNote; }
    // What the last write changed: nothing when the lines were the old
    // file's, a comparison otherwise (none when there was no old file).
    const AliasDiff &changes() const { return diff; }

    // What writing the lines to the file at path would change; size, when
    // known, is theirs.
    AliasDiff changesTo(const QString &path, qint64 size = -1) const;

private:
    const AliasLines &lines;
    QString tableName;
    QString sheet;
    std::function<void(Step, qint64, qint64)> progress;
    RemovalGuard removalGuard;
    QString error;
    QString removalRefused;
    QString removalAllowance;
    QString replacementNote;
    bool wasReplaced = false;
    bool wasLeft = false;
    AliasDiff diff;
};

#endif // ALIASWRITER_H
