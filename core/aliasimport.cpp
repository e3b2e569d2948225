/*
 * Turns an existing aliases file into a CSV table that gives the same aliases again, or into no
 * table at all. A path or a text is first parsed into an AliasesFile; the shared import() then has
 * buildRows() lay out the rows, may let factorMemberLists() shorten them, and has sameMapAgain()
 * run the finished CSV through Conversion and compare the two alias maps. An error on the way
 * leaves the table empty. Errors and warnings pile up in messages until takeMessages() is called.
 */
#include "core/aliasimport.h"
#include "core/aliasesfile.h"
#include "core/aliasfactor.h"

#include <QBuffer>

#include <algorithm>

namespace {

// These letters have to stay the ones core/aliaslines.cpp looks for in the first field of a row,
// or the converted table would lose its aliases.
const QString aliasKind = QStringLiteral("A");
const QString commentKind = QStringLiteral("C");

// Line feeds and carriage returns count as control characters, so a field that passes can't break
// its row in two. A tab is let through, as it may stand inside a field.
bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control && c != QLatin1Char('\t');
}

// Why the table reader would not give field back as it is: it drops
// double quotes and the blanks around a field, ends a row at a field
// starting with "#", and refuses control characters. Empty when it would.
QString cantCarry(const QString &field)
{
    // This test has to come first: front() and back() below need at least one character.
    if (field.isEmpty())
        return AliasImport::tr("it is empty, and the table's reader drops empty fields");
    if (field.contains(QLatin1Char('"')))
        return AliasImport::tr("it holds a double quote, which the table's reader never keeps");
    if (field.front().isSpace() || field.back().isSpace())
        return AliasImport::tr("it starts or ends with a blank, which the table's reader drops");
    if (field.front() == QLatin1Char('#'))
        return AliasImport::tr("it starts with \"#\", which ends a row in a table");
    if (std::any_of(field.cbegin(), field.cend(), isControl))
        return AliasImport::tr("it holds a control character, which a table can't hold");
    return QString();
}

// A comment's text as a table can hold it: the reader trims the field and
// takes no double quote, no control character and no "#" at its start.
// Answers whether more than the blanks around it had to go.
bool commentField(const QString &text, QString *field)
{
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('"'))
            continue;
        // A blank takes the place of a control character, so that the words on either side of it
        // don't run together.
        kept += isControl(c) ? QLatin1Char(' ') : c;
    }
    kept = kept.trimmed();
    int hashes = 0;
    while (hashes < kept.size() && kept.at(hashes) == QLatin1Char('#'))
        ++hashes;
    *field = kept.mid(hashes).trimmed();
    // The original is trimmed for the comparison, so blanks alone don't count as a loss: "  hello
    // " gives hello and false, while say "hi" gives say hi and true.
    return *field != text.trimmed();
}

// Both values are split by members(), so differences in how they are written don't matter, while
// the lists themselves must agree in order and in repeats.
bool sameMembers(const QString &value, const QString &other)
{
    AliasEntry a, b;
    a.value = value;
    b.value = other;
    return a.members() == b.members();
}

QString lineList(const QVector<int> &lines)
{
    const int shown = 10;
    QStringList numbers;
    for (int i = 0; i < lines.size() && i < shown; ++i)
        numbers.append(QString::number(lines.at(i)));
    QString list = numbers.join(QLatin1String(", "));
    // Twelve lines give the first ten and " and 2 more"; exactly ten give no tail.
    if (lines.size() > shown)
        list += AliasImport::tr(" and %1 more").arg(lines.size() - shown);
    return list;
}

} // namespace

// Quotes only a field that holds a comma: the fields A, x and b,c give A,x,"b,c". A double quote
// inside a field is not escaped, so callers must pass none; cantCarry() and commentField() see to
// that for the rows of buildRows(). An empty row gives an empty line.
QString csvLine(const Conversion::Row &row)
{
    QString line;
    for (int i = 0; i < row.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        const QString &field = row.at(i);
        if (field.contains(QLatin1Char(',')))
            line += QLatin1Char('"') + field + QLatin1Char('"');
        else
            line += field;
    }
    return line;
}

bool AliasImport::read(const QString &path)
{
    AliasesFile file;
    file.setKeepLayout(true);
    if (!file.read(path)) {
        fileName = path;
        table.clear();
        report(Message::Error, 0, tr("can't read it: %1").arg(file.errorString()));
        return false;
    }
    return import(file, path);
}

bool AliasImport::import(const QByteArray &text, const QString &name)
{
    AliasesFile file;
    file.setKeepLayout(true);
    file.parse(text);
    return import(file, name);
}

bool AliasImport::import(const AliasesFile &file, const QString &name)
{
    fileName = name;
    table.clear();
    summary.clear();
    for (const AliasProblem &problem : file.problems())
        report(Message::Warning, problem.line, problem.message);
    // Messages of an earlier import may still be waiting here, so buildRows() is judged by whether
    // the number of errors grows, not by whether there are any.
    const int errors = int(std::count_if(messages.cbegin(), messages.cend(),
                                         [](const Message &m) { return m.kind == Message::Error; }));
    buildRows(file);
    const bool carried = std::count_if(messages.cbegin(), messages.cend(),
                                       [](const Message &m) { return m.kind == Message::Error; })
            == errors;
    // Factoring comes before sameMapAgain(), so the check covers the table with its rules, just as
    // csv() will hand it out.
    if (carried && factor) {
        const FactorResult found = factorMemberLists(table);
        summary = tr("%1: %n shared member list(s) made rules, ", nullptr, found.rules).arg(fileName)
                + tr("%n member field(s) saved", nullptr, int(found.fieldsSaved));
    }
    // The map is only compared when every row could be carried; after an error in buildRows() a
    // second list of differences would add nothing. The summary goes too, since it may already
    // describe the factored table.
    if (!carried || !sameMapAgain(file)) {
        table.clear();
        summary.clear();
        report(Message::Error, 0, tr("not imported; no table was written"));
        return false;
    }
    return true;
}

// Aliases, comments and blank runs merged by their lines.
void AliasImport::buildRows(const AliasesFile &file)
{
    const QVector<AliasEntry> &entries = file.entries();
    const QVector<AliasRemark> &remarks = file.remarks();
    table.reserve(entries.size() + remarks.size());
    QVector<int> changedComments;
    int e = 0, r = 0;
    while (e < entries.size() || r < remarks.size()) {
        if (r < remarks.size() && (e == entries.size() || remarks.at(r).line < entries.at(e).line)) {
            const AliasRemark &remark = remarks.at(r++);
            if (remark.blank) {
                table.append(Conversion::Row());
                continue;
            }
            Conversion::Row row{ commentKind };
            QString text;
            if (commentField(remark.text, &text))
                changedComments.append(remark.line);
            // A comment with nothing left keeps its place as a row that holds the kind alone.
            if (!text.isEmpty())
                row.append(text);
            table.append(row);
            continue;
        }
        const AliasEntry &entry = entries.at(e++);
        Conversion::Row row{ aliasKind, entry.spelling.isEmpty() ? entry.name : entry.spelling };
        QString why = cantCarry(row.at(1));
        // An error doesn't end the loop: the row is still added and the later entries are looked
        // at, so one import names every field that stands in the way. import() throws the table
        // away afterwards.
        if (!why.isEmpty())
            report(Message::Error, entry.line, tr("the name \"%1\" can't be carried by a table: %2").arg(row.at(1), why));
        const QStringList members = entry.members();
        if (members.isEmpty())
            report(Message::Error, entry.line, tr("\"%1\" lists no member, which a table can't carry").arg(entry.name));
        for (const QString &member : members) {
            why = cantCarry(member);
            if (!why.isEmpty())
                report(Message::Error, entry.line, tr("the member \"%1\" can't be carried by a table: %2").arg(member, why));
            row.append(member);
        }
        table.append(row);
    }
    if (!changedComments.isEmpty()) {
        report(Message::Warning, 0,
               tr("the comments on lines %1 lose double quotes, control characters or the \"#\" they start with, "
                  "which a table can't hold")
                       .arg(lineList(changedComments)));
    }
}

// Converts the table as Quillet will and reads the lines as the mail
// system will: the map must be the one the file gave.
bool AliasImport::sameMapAgain(const AliasesFile &file)
{
    QByteArray text = csv();
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    Conversion conversion;
    // csv() writes UTF-8, so the encoding is set to match it.
    conversion.setEncoding(TextEncoding::utf8());
    if (!conversion.load(&buffer, fileName)) {
        for (const Message &message : conversion.takeMessages()) {
            if (message.kind == Message::Error)
                report(Message::Error, 0, tr("the table would not load: %1").arg(message.text));
        }
        return false;
    }
    QByteArray lines = conversion.lines().join(QLatin1Char('\n')).toUtf8();
    lines += '\n';
    // Only the map of this second parse is used, so it doesn't ask for the layout to be kept.
    AliasesFile again;
    again.parse(lines);
    // Empty members name no one: the values are compared by their members.
    const QMap<QString, QString> before = file.map(), after = again.map();
    // QMap iterates in key order, so two equal maps can be walked side by side. The equal sizes
    // also keep the second iterator from passing its end.
    bool same = before.size() == after.size();
    for (auto it = before.constBegin(), other = after.constBegin(); same && it != before.constEnd(); ++it, ++other)
        same = it.key() == other.key() && (*it == *other || sameMembers(*it, *other));
    if (same)
        return true;

    const int shown = 10;
    int differences = 0;
    for (const AliasEntry &entry : file.entries()) {
        // The map has one value for a name, so a repeated entry has nothing of its own to be
        // compared with.
        if (entry.duplicate)
            continue;
        const auto it = after.constFind(entry.name);
        if (it == after.constEnd()) {
            if (++differences <= shown)
                report(Message::Error, entry.line, tr("the table would lose the alias \"%1\"").arg(entry.name));
        } else if (!sameMembers(*it, entry.value)) {
            if (++differences <= shown)
                report(Message::Error, entry.line, tr("the table would give \"%1\" the members \"%2\", not \"%3\"")
                                                           .arg(entry.name, *it, entry.value));
        }
    }
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        // The count goes on after the tenth report because the increment is evaluated for each
        // added name: 13 differences give ten messages and then "3 more".
        if (!before.contains(it.key()) && ++differences <= shown)
            report(Message::Error, 0, tr("the table would add an alias \"%1\"").arg(it.key()));
    }
    if (differences > shown)
        report(Message::Error, 0, tr("%n more difference(s)", nullptr, differences - shown));
    return false;
}

QByteArray AliasImport::csv() const
{
    QByteArray text;
    for (const Conversion::Row &row : table) {
        text += csvLine(row).toUtf8();
        text += '\n';
    }
    return text;
}

// The swap leaves messages empty, so the next call gives only what was reported since.
Messages AliasImport::takeMessages()
{
    Messages taken;
    taken.swap(messages);
    return taken;
}

void AliasImport::report(Message::Kind kind, int line, const QString &text)
{
    Message message;
    message.kind = kind;
    message.text = line > 0 ? tr("%1, line %2: %3").arg(fileName).arg(line).arg(text) : tr("%1: %2").arg(fileName, text);
    messages.append(message);
}
