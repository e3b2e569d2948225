#ifndef CONVERSION_H
#define CONVERSION_H

#include "core/aliasdiff.h"
#include "core/fieldindex.h"
#include "core/fieldpool.h"
#include "core/message.h"
#include "core/textencoding.h"

#include <QCoreApplication>
#include <QHash>
#include <QIODevice>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <QVector>

#include <functional>

// One conversion of a CSV table into the lines of an "aliases" file: the
// table read from the file, its rules expanded, the lines built from it,
// and the writer of the file. Every stage reports through messages, which
// the caller takes and shows as it likes.
//
//     Conversion conversion;
//     conversion.load("staff.csv");
//     conversion.makeAliases("aliases");
//     for (const Message &m : conversion.takeMessages()) ...
class Conversion
{
    Q_DECLARE_TR_FUNCTIONS(Conversion)

public:
    using Row = QVector<QString>;
    using Table = QVector<Row>;

    // Fields are numbers into a pool of their texts; the row kinds and the
    // empty field are the first, in every pool that startPool starts.
    enum Kind : int { RuleKind, AliasKind, CommentKind, BlankKind, EmptyField };
    static void startPool(FieldPool &pool);

    // What a load refuses, so that it ends with a message long before
    // memory runs out. Measured, once read and built: a short alias row
    // costs about 110 bytes, a field of its own about 35 more than its
    // text, and a table like the benchmark's about its CSV size; so a table
    // within the limits takes at most about 6 GB before its rules make it
    // grow (which the expansion limits on its own).
    struct Limits
    {
        qint64 tableBytes = qint64(1) << 30; // 1 GiB of CSV text
        int rows = 1 << 25;                  // 32 Mi rows
        qint64 fields = qint64(1) << 26;     // 64 Mi fields
        int lineLength = 1 << 24;            // 16 Mi characters on one line
    };

    // How tables are read: the encoding of a table without a byte-order
    // mark (none, the default: the locale's), the character between
    // fields (a comma by default), and the limits.
    void setEncoding(const TextEncoding &e) { encoding = e; }
    void setSeparator(QChar c) { separator = c; }
    void setLimits(const Limits &l) { limits = l; }

    // Reads fname, expands its rules and builds the lines; each load
    // starts afresh. False when the load failed (no lines then).
    bool load(const QString &fname);
    // The same for a table read from an open device (standard input, a
    // buffer), which the header and the messages call name.
    bool load(QIODevice *device, const QString &name);
    // Writes the header and the lines to path, replacing the file whole or
    // not at all. Refuses when there is nothing a load made to write.
    bool makeAliases(const QString &path = QStringLiteral("aliases"));

    // What writing the lines to the aliases file at path would change;
    // size, when known, is theirs.
    AliasDiff changesTo(const QString &path, qint64 size = -1) const;

    // Whether a write would be refused before it starts.
    bool canWrite() const;
    bool loadFailed() const { return lastLoadFailed; }
    bool writeFailed() const { return lastWriteFailed; }

    const QString &fileName() const { return csvFileName; }
    // The rows as the last load left them, rules expanded.
    int rowCount() const { return table.size(); }
    Table rows() const;
    // The lines below the header that a write writes.
    int lineCount() const { return output.size(); }
    QStringList lines() const;
    // What the last load found: alias and comment lines, rule rows as
    // read, and warnings (also those past the ones shown).
    int aliasCount() const { return aliasLineCount; }
    int commentCount() const { return commentLineCount; }
    int ruleCount() const { return ruleRows; }
    int warningCount() const { return warningsFound; }

    // The messages since the last call, oldest first.
    Messages takeMessages();

    // Whether a load also reports, as details, how many fields each rule
    // replaced. Off by default.
    void setRuleDetails(bool on) { ruleDetails = on; }
    // How many of the last lines a load reports as Line messages: all of
    // them (-1, the default), none, or as many as a log shows.
    void setLineMessages(int count) { lineMessages = count; }

    // The stages of a load and a write, as progress reports name them.
    enum class Stage { Reading, Expanding, Building, Writing };
    // Called now and then during a load or a write, on the thread that runs
    // it, with how much of the current stage is done out of total (total 0
    // when not known, as for a pipe). It must be quick.
    using Progress = std::function<void(Stage stage, qint64 done, qint64 total)>;
    void setProgress(Progress report) { progress = std::move(report); }

private:
    static bool isRuleRow(const FieldRow &row) { return row.size() >= 2 && row.at(0) == RuleKind; }

    // A line below the header: an alias row with its name as written (in
    // quotes where needed), a comment row, or a blank line.
    struct OutputLine
    {
        enum : int { Comment = -1, Blank = -2 };
        int row;
        int name; // or Comment or Blank
    };

    void readCsv(const QString &fname);
    void readCsv(QIODevice *device);
    void expandRules();
    bool expandDirectly();
    bool expandRenames();
    // Ends a load at a rule that can't be applied.
    void failRule(int ruleRow, int key, const QString &problem);
    // With rule details on: for each rule row, its key and the fields it replaced.
    void reportRuleDetails(const QMap<int, QPair<int, qint64>> &replaced);
    int applyRule(int ruleRow, int key, const FieldRow &replacement);
    void checkRows();
    void makeLines();
    // An alias row as expanded: its members are expanded as they are read
    // where keyRows says so.
    FieldRow expandedRow(int row) const;
    // The row of the rule whose key field is, while alias rows are expanded
    // as they are read; -1 otherwise.
    int keyRowOf(int field) const { return keyRows.isEmpty() ? -1 : keyRows.at(field); }
    int expandedSize(const FieldRow &row) const;
    void appendLine(QByteArray &bytes, const OutputLine &line) const;
    const QByteArray &writtenRule(int rule) const;
    QString lineText(const OutputLine &line) const;
    QString refusalReason() const;

    void report(Message::Kind kind, int csvLine, const QString &text);
    void failLoad(int csvLine, const QString &text);
    // The stages call this every few thousand rows or lines.
    void progressed(Stage stage, qint64 done, qint64 total) const
    {
        if (progress)
            progress(stage, done, total);
    }
    // The checks' warnings are shown after the lines, where the end of a
    // long log still shows them, and only the first few of a flood.
    void warn(int csvLine, const QString &text);
    void reportWarnings();

    QString csvFileName;
    FieldPool pool;
    FieldTable table;
    QVector<OutputLine> output;
    // By field: the row of the rule whose key it is, when alias rows are
    // expanded as they are read; empty when the table holds every row
    // expanded.
    QVector<int> keyRows;
    // By rule row: the members of its expansion as written, made on first
    // use; most aliases name a few lists that thousands of others name too.
    mutable QHash<int, QByteArray> writtenRules;
    int aliasLineCount = 0;
    int commentLineCount = 0;
    int ruleRows = 0;
    int warningsFound = 0;
    Messages warnings;
    QVector<int> rowsWithBlanks; // rows with a blank in a field after the second
    TextEncoding encoding;
    QChar separator = QLatin1Char(',');
    Limits limits;
    FieldIndex fieldIndex;
    Messages messages;
    bool loaded = false;
    bool lastLoadFailed = false;
    bool lastWriteFailed = false;
    bool ruleDetails = false;
    int lineMessages = -1;
    Progress progress;
};

// The field separator a user names: one character, or "tab". False for
// what can't separate fields (a double quote, a line end).
bool separatorFromName(const QString &name, QChar *separator);

#endif // CONVERSION_H
