#ifndef CONVERSION_H
#define CONVERSION_H

#include "core/aliases/aliasdiff.h"
#include "core/aliases/aliaslines.h"
#include "core/aliases/memberforms.h"
#include "core/aliases/removalguard.h"
#include "core/message.h"
#include "core/table/table.h"
#include "core/table/tablereader.h"
#include "core/textencoding.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class SafeReplace;

// One conversion of a CSV table into the lines of an "aliases" file. It
// runs the stages in order, each on what the one before gave: the reader
// (a file into a table), the checks, the rule expansion, the lines, and
// the writer of the file with its comparison; it gathers their messages,
// which the caller takes and shows as it likes.
//
//     Conversion conversion;
//     conversion.load("staff.csv");
//     conversion.makeAliases("aliases");
//     for (const Message &m : conversion.takeMessages()) ...
struct LocalSite;

class Conversion
{
    Q_DECLARE_TR_FUNCTIONS(Conversion)

public:
    using Row = TextRow;
    using Table = TextTable;
    using Limits = TableLimits;

    // How tables are read: the encoding of a table without a byte-order
    // mark (none, the default: the locale's), the character between
    // fields (a comma by default), and the limits.
    void setEncoding(const TextEncoding &e) { encoding = e; }
    void setSeparator(QChar c) { separator = c; }
    void setLimits(const Limits &l) { limits = l; }
    // The sheet a workbook is read from (the first when empty); a load of
    // a CSV table then fails, as it has none.
    void setSheet(const QString &name) { sheet = name; }
    // The mail system the lines are written for (the standard one unless
    // set); a load after a change writes for the new one.
    void setMailSystem(const MailSystem &system) { forms.setMailSystem(system); }
    const MailSystem &mailSystem() const { return forms.mailSystem(); }
    // About how many bytes a table loaded from a pipe will have, where the
    // caller knows: its room is then taken at once.
    void setExpectedSize(qint64 bytes) { expectedSize = bytes; }

    // Reads fname, expands its rules and builds the lines; each load
    // starts afresh. False when the load failed (no lines then).
    bool load(const QString &fname);
    // The same for a table read from an open device (standard input, a
    // buffer), which the header and the messages call name.
    bool load(QIODevice *device, const QString &name);
    // Writes the header and the lines to path, replacing the file whole or
    // not at all. Refuses when there is nothing a load made to write.
    bool makeAliases(const QString &path = QStringLiteral("aliases"));

    // What writing the lines over the aliases file that target found (it
    // is checked) would change; the old file is read only as held open
    // then.
    AliasDiff changesTo(const SafeReplace &target) const;

    // How many of the old file's aliases a write may remove or change (by
    // default 10%, and never fewer than 10, each); a write that would
    // remove or change more, or whose old file can't be counted, is
    // refused, and removalRefusal() says why until the next write, and
    // removalAllowance() which options would allow it.
    void setRemovalGuard(const RemovalGuard &guard) { removalGuard = guard; }
    const QString &removalRefusal() const { return lastRemovalRefusal; }
    const QString &removalAllowance() const { return lastRemovalAllowance; }

    // Whether a write would be refused before it starts.
    bool canWrite() const;
    bool loadFailed() const { return lastLoadFailed; }
    bool writeFailed() const { return lastWriteFailed; }
    // Whether the last write found the aliases file holding the very lines
    // (its header's date aside) and left it as it was.
    bool fileLeftAsItWas() const { return lastWriteLeft; }

    const QString &fileName() const { return csvFileName; }
    // The rows as the last load left them, rules expanded.
    int rowCount() const { return table.rows.size(); }
    Table rows() const;
    // The lines below the header that a write writes.
    int lineCount() const { return output ? output->size() : 0; }
    QStringList lines() const;
    // Line i when it is an alias line (the index of its row, its name as
    // the table has it, and where its members start in its text), and how
    // messages name the rows.
    AliasLines::Alias aliasLine(int i) const { return output->alias(i); }
    const RowNames &rowNames() const { return table.rowNames; }
    // The same lines as UTF-8 bytes, each ended by a line break: a few
    // whole lines a call, then an empty array. Valid while the conversion
    // is and loads nothing else.
    AliasDiff::Pieces linePieces() const;
    // The row (from 0) that line i of lines() was made from, and how
    // messages name a row.
    int lineRow(int i) const { return output ? output->rowOf(i) : -1; }
    QString rowName(int row) const { return table.rowNames.start(row + 1); }
    // Whether a load also follows mail through the aliases it made, as the
    // mail system would deliver it on site, and warns about what breaks
    // delivery there (see DeliveryChecks). Off (null) by default; the site
    // must outlive the loads.
    void setDeliveryChecks(const LocalSite *site) { deliverySite = site; }
    // What the last load found: alias and comment lines, rule rows as
    // read, and warnings (also those past the ones shown).
    int aliasCount() const { return output ? output->aliasCount() : 0; }
    int commentCount() const { return output ? output->commentCount() : 0; }
    int ruleCount() const { return ruleRows; }
    int warningCount() const { return warnings.count(); }
    // The separator the last load's table looks written with, when its row
    // kinds suggest another one than the one read with; null otherwise.
    QChar guessedSeparator() const { return output ? output->guessedSeparator() : QChar(); }

    // The messages since the last call, oldest first.
    Messages takeMessages();

    // Whether a load also reports, as details, how many fields each rule
    // replaced. Off by default.
    void setRuleDetails(bool on) { ruleDetails = on; }
    // How many of the last lines a load reports as Line messages: all of
    // them (-1, the default), none, or as many as a log shows.
    void setLineMessages(int count) { lineMessages = count; }

    // The stages of a load and a write, as progress reports name them.
    enum class Stage { Reading, Expanding, Building, Writing, Comparing };
    // Called now and then during a load or a write, on the thread that runs
    // it, with how much of the current stage is done out of total (total 0
    // when not known, as for a pipe). It must be quick.
    using Progress = std::function<void(Stage stage, qint64 done, qint64 total)>;
    void setProgress(Progress report) { progress = std::move(report); }

private:
    void readTable(QIODevice *device);
    void expandRules();
    void makeLines();
    void checkDelivery();
    QString refusalReason() const;
    // Ends a load: it leaves nothing behind that a write could take for a
    // table, and gives its memory back.
    void failLoad(const Message &error);
    void report(Message::Kind kind, int csvLine, const QString &text);
    // Reports what a stage did with a bounded progress.
    std::function<void(qint64, qint64)> progressOf(Stage stage) const;
    void progressed(Stage stage, qint64 done, qint64 total) const
    {
        if (progress)
            progress(stage, done, total);
    }

    QString csvFileName;
    ::Table table;
    MemberForms forms;
    QVector<int> rowsWithBlanks; // from the reader, for the checks
    QVector<int> keyRows;
    std::unique_ptr<AliasLines> output;
    int ruleRows = 0;
    // The checks' warnings are shown after the lines, where the end of a
    // long log still shows them, and only the first few of a flood.
    Warnings warnings;
    TextEncoding encoding;
    QChar separator = QLatin1Char(',');
    QString sheet;
    qint64 expectedSize = -1;
    Limits limits;
    RemovalGuard removalGuard;
    QString lastRemovalRefusal;
    QString lastRemovalAllowance;
    Messages messages;
    bool loaded = false;
    bool lastLoadFailed = false;
    bool lastWriteFailed = false;
    bool lastWriteLeft = false;
    bool ruleDetails = false;
    int lineMessages = -1;
    Progress progress;
    const LocalSite *deliverySite = nullptr;
};

#endif // CONVERSION_H
