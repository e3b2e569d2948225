#ifndef ALIASLINES_H
#define ALIASLINES_H

#include "core/aliases/aliasdiff.h"
#include "core/aliases/memberforms.h"
#include "core/message.h"
#include "core/table/table.h"

#include <QByteArray>
#include <QChar>
#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>
#include <vector>

// The lines of an aliases file below its header, from an expanded table:
//     "A", name, members...  gives  name:<TAB>member, member
//     "C", words...          gives  # words<SPACE>
// "B" rows give one blank line per run; any other row gives nothing. What
// the mail system would read otherwise than the table means is warned
// about: an alias it would reject gives no line, any other is written as
// the table has it, its name quoted where needed and its members in the
// form that MemberForms found. The texts of the lines are made only while
// they are written.
//
//     AliasLines lines(table, expansion.keyRows(), forms, warnings);
//     lines.build();
//     QByteArray text; lines.append(text, 0);
class AliasLines
{
    Q_DECLARE_TR_FUNCTIONS(AliasLines)

public:
    // keyRows: by field, the rule row whose key it is, where alias rows
    // were left to expand as they are read; empty when the table holds
    // every row expanded. The table and forms must outlive the lines.
    AliasLines(Table &table, const QVector<int> &keyRows, const MemberForms &forms, Warnings &warnings)
        : pool(table.pool), table(table.rows), rowNames(table.rowNames), keyRows(keyRows), forms(forms),
          system(forms.mailSystem()), warnings(warnings)
    {
    }

    // The separator the table was read with, which warnings about row
    // kinds such as "A;bob" compare with.
    void setSeparator(QChar c) { separator = c; }
    void setProgress(std::function<void(qint64 done, qint64 total)> report) { progress = std::move(report); }

    void build();

    int size() const { return output.size(); }
    // The bytes of the lines as written, each with its line end, and of
    // the longest line.
    qint64 byteCount() const { return bytes; }
    qint64 longestLine() const { return longest; }
    int aliasCount() const { return aliasLineCount; }
    int commentCount() const { return commentLineCount; }
    // The separator the table looks written with, when its row kinds
    // suggest another one than it was read with; null otherwise.
    QChar guessedSeparator() const { return separatorGuessed; }

    // Appends the UTF-8 text of line i, without its end.
    void append(QByteArray &bytes, int i) const;
    QString text(int i) const;
    // The lines a few at a time, each ended by a line break, for a
    // comparison; progress, when set, is told how far it got.
    AliasDiff::Pieces pieces(std::function<void(qint64 done, qint64 total)> progress = {}) const;

    // The table row line i was made from.
    int rowOf(int i) const { return output.at(i).row; }
    // Row r of the table, its members expanded.
    FieldRow expandedRow(int r) const;

    // Alias line i: the index of its table row, its name as the table has
    // it, and where its members start in its text (after the name as
    // written, a colon and a tab); row -1 for any other line.
    struct Alias
    {
        int row = -1;
        QString name;
        int membersAt = 0;
    };
    Alias alias(int i) const;

private:
    // A line below the header: an alias row with its name as written (in
    // quotes where needed), a comment row, or a blank line.
    struct OutputLine
    {
        enum : int { Comment = -1, Blank = -2 };
        int row;
        int name; // or Comment or Blank
    };

    bool refusedMember(int r);
    QVector<QByteArray> writtenMembers(int r) const;
    QByteArray partName(int name, int n) const;
    void splitIfLong(int r, int index, int written);
    void appendSplit(QByteArray &bytes, const OutputLine &line) const;
    int keyRowOf(int field) const { return keyRows.isEmpty() ? -1 : keyRows.at(field); }
    int expandedSize(const FieldRow &row) const;
    qint64 writtenSize(const OutputLine &line);
    const QByteArray &writtenRule(int rule) const;
    void warn(int csvLine, const QString &text, const char *check, const QString &alias = QString())
    {
        warnings.add(csvLine, text, check, alias);
    }
    void progressed(qint64 done, qint64 total) const
    {
        if (progress)
            progress(done, total);
    }

    FieldPool &pool;
    const FieldTable &table;
    RowNames rowNames;
    const QVector<int> &keyRows;
    const MemberForms &forms;
    // The mail system the forms were found for, whose names the lines spell.
    const MailSystem &system;
    Warnings &warnings;
    QChar separator = QLatin1Char(',');
    QChar separatorGuessed;
    std::function<void(qint64, qint64)> progress;
    QVector<OutputLine> output;
    // The lines written as several, as the mail system reads none so long.
    QSet<int> splitLines;
    // By rule row: the members of its expansion as written, made on first
    // use; most aliases name a few lists that thousands of others name too.
    mutable QHash<int, QByteArray> writtenRules;
    int aliasLineCount = 0;
    int commentLineCount = 0;
    // By rule row: the bytes of its members as written, or -1 until known.
    std::vector<qint64> ruleBytes;
    qint64 bytes = 0;
    qint64 longest = 0;
};

#endif // ALIASLINES_H
