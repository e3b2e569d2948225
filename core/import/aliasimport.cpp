#include "core/import/aliasimport.h"
#include "core/conversion.h"
#include "core/aliases/aliasesfile.h"
#include "core/import/aliasfactor.h"
#include "core/import/bytehash.h"
#include "core/import/aliasreadback.h"
#include "core/import/concurrentload.h"
#include "core/import/pieceworker.h"
#include "core/aliases/aliastokenizer.h"
#include "core/aliases/mailsystems.h"
#include "core/timing.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

const char aliasKind[] = "A";
const char commentKind[] = "C";

bool isControl(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x80)
        return (u < 0x20 && u != '\t') || u == 0x7f;
    return c.category() == QChar::Other_Control;
}

// Why the table reader would not give field back as it is: it drops
// double quotes and the blanks around a field, ends a row at a field
// starting with "#", and refuses control characters. Empty when it would.
QString cantCarry(const QString &field)
{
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
        kept += isControl(c) ? QLatin1Char(' ') : c;
    }
    kept = kept.trimmed();
    int hashes = 0;
    while (hashes < kept.size() && kept.at(hashes) == QLatin1Char('#'))
        ++hashes;
    *field = kept.mid(hashes).trimmed();
    return *field != text.trimmed();
}

// What a plain address is made of.
constexpr AliasTokens::PrintableExcept plainAddressBytes("\"\\#,;()<>[]");

// The number of a UTF-8 byte or of a text's character.
inline uint codeOf(char c)
{
    return uchar(c);
}
inline uint codeOf(QChar c)
{
    return c.unicode();
}

// Whether a member, as the mail system spells it, is plainly one address
// that a table carries and a conversion writes as it is: printable ASCII
// without blanks, quotes, escapes, "#", or anything that separates or
// groups addresses or makes a command, file or include. Such a member
// needs none of the checks below (they would find it so); nearly every
// member is one.
template<typename Char>
bool isPlainAddress(const Char *member, size_t size)
{
    if (size == 0 || codeOf(member[0]) == '|' || codeOf(member[0]) == '/' || codeOf(member[0]) == ':')
        return false;
    return std::all_of(member, member + size,
                       [](Char c) { return codeOf(c) < 0x100 && plainAddressBytes.byte[codeOf(c)]; });
}

// Values are the same to the mail system when it delivers them alike: an
// empty member names no one, and quotes may stand elsewhere.
bool sameDeliveries(const QByteArray &value, const QByteArray &other)
{
    return value == other || MailSystems::standard().sameDeliveryTargets(value, other);
}

// The text a member of the file stands for, as a table holds it: its
// quotes and backslashes resolved ("|cmd arg" and |"cmd arg" give
// |cmd arg, "John Doe" <jd@x.org> gives John Doe <jd@x.org>).
QString fieldOf(const QString &member)
{
    if (!member.contains(QLatin1Char('"')) && !member.contains(QLatin1Char('\\')))
        return member;
    const QByteArray bytes = member.toUtf8();
    AliasTokens::Tokenizer tokenizer;
    tokenizer.scan(bytes.constData(), size_t(bytes.size()));
    const auto text = tokenizer.internalize(0, tokenizer.count);
    return QString::fromUtf8(text.first, int(text.second));
}

// How a conversion writes field.
QString writtenAs(const QString &field)
{
    const WrittenMember written = MailSystems::standard().writtenMember(field);
    return written.verdict == WrittenMember::Rewritten ? written.text : field;
}

// The field that alone gives target, or an empty string when a table
// can't carry it so.
QString separateField(const DeliveryTarget &target)
{
    const QString field = target.asMember();
    if (!cantCarry(field).isEmpty() || MailSystems::standard().deliveryTargets(writtenAs(field)) != DeliveryTargets{ target })
        return QString();
    return field;
}

// Fields that each give one of targets, in order; none when a table
// can't carry one of them so. Targets repeat (a command read as several
// targets is often the same program): their fields are remembered, in
// known, up to a bound.
QStringList separateFields(const DeliveryTargets &targets, QHash<DeliveryTarget, QString> &known)
{
    const int remembered = 1 << 16;
    QStringList fields;
    for (const DeliveryTarget &target : targets) {
        // An address that is plainly one is its own field (such as the
        // arguments of a command, which seldom repeat); a colon would have
        // the mail system read it through the whole grammar.
        const QString &text = target.text;
        if (target.kind == DeliveryTarget::Address && isPlainAddress(text.data(), size_t(text.size()))
            && !text.contains(QLatin1Char(':'))) {
            fields.append(text);
            continue;
        }
        auto it = known.constFind(target);
        if (it == known.constEnd()) {
            const QString field = separateField(target);
            if (known.size() >= remembered)
                known.clear();
            it = known.insert(target, field);
        }
        if (it->isEmpty())
            return QStringList();
        fields.append(*it);
    }
    return fields;
}

QString targetList(const DeliveryTargets &targets)
{
    if (targets.isEmpty())
        return AliasImport::tr("no one");
    QString shown;
    shown.reserve(std::accumulate(targets.cbegin(), targets.cend(), qsizetype(0),
                                  [](qsizetype size, const DeliveryTarget &target) { return size + target.text.size() + 14; }));
    for (const DeliveryTarget &target : targets) {
        if (!shown.isEmpty())
            shown += QLatin1String(", ");
        shown += QLatin1Char('"');
        target.appendAsMember(&shown);
        shown += QLatin1Char('"');
    }
    return shown;
}

// A member as the file spells it, for a message: in quotes unless it
// has its own.
QString shownMember(const QString &member)
{
    // A message stays readable however long the member.
    const int most = 200;
    const bool quote = !member.startsWith(QLatin1Char('"'));
    QString shown;
    shown.reserve(qMin(member.size(), most) + 2);
    if (quote)
        shown += QLatin1Char('"');
    if (member.size() > most)
        shown.append(QStringView(member).left(most - 1)).append(QChar(0x2026));
    else
        shown += member;
    if (quote)
        shown += QLatin1Char('"');
    return shown;
}

// Where a member holds "#" as a word of its own, which starts no comment
// in an alias: the rest from there, or an empty string.
QString inlineHash(const QString &member)
{
    if (!member.contains(QLatin1Char('#')))
        return QString();
    const QByteArray bytes = member.toUtf8();
    AliasTokens::Tokenizer tokenizer;
    tokenizer.scan(bytes.constData(), size_t(bytes.size()));
    for (size_t i = 0; i < tokenizer.count; ++i) {
        const AliasTokens::Token &t = tokenizer[i];
        if (t.type == AliasTokens::Atom && t.size > 0 && t.text[0] == '#')
            return QString::fromUtf8(bytes.constData() + t.at, bytes.size() - int(t.at));
    }
    return QString();
}

// The room for a piece of the table's text, handed on for each piece of
// the file read, when the text is not kept whole.
const int pieceRoom = (1 << 20) + (1 << 17);

// The most characters of a message's text.
const int maximumMessage = 400;

// How many members past plain ASCII an import remembers as standing as
// they are.
const int maximumStanding = 1 << 16;

// The five comment lines at the top of a file that Quillet wrote.
bool isQuilletHeader(const QVector<AliasRemark> &remarks)
{
    if (remarks.size() < 5)
        return false;
    for (int i = 0; i < 5; ++i) {
        if (remarks.at(i).line != i + 1 || remarks.at(i).blank)
            return false;
    }
    return remarks.at(0).text.isEmpty() && remarks.at(1).text == QLatin1String("aliases made by quillet")
            && remarks.at(2).text.startsWith(QLatin1String("   from "))
            && remarks.at(3).text.startsWith(QLatin1String("   on   ")) && remarks.at(4).text.isEmpty();
}

QString lineList(const QVector<int> &lines)
{
    const int shown = 10;
    QStringList numbers;
    for (int i = 0; i < lines.size() && i < shown; ++i)
        numbers.append(QString::number(lines.at(i)));
    QString list = numbers.join(QLatin1String(", "));
    if (lines.size() > shown)
        list += AliasImport::tr(" and %1 more").arg(lines.size() - shown);
    return list;
}

// Appends a row to CSV text: fields holding a comma in double quotes. The
// fields must hold no double quote, which no reader keeps.
class CsvRow
{
public:
    explicit CsvRow(QByteArray &text) : text(text) { }

    void add(const QString &field)
    {
        separate();
        const QByteArray bytes = field.toUtf8();
        const bool quoted = bytes.contains(',');
        if (quoted)
            text += '"';
        text += bytes;
        if (quoted)
            text += '"';
    }
    // A field of ASCII without a comma.
    void addPlain(const char *field, size_t size)
    {
        const int at = text.size();
        text.resize(at + (fields > 0 ? 1 : 0) + int(size));
        std::memcpy(separated(text.data() + at), field, size);
    }
    // The members of a usual line's value (its parts between ", ") as
    // fields, when each is plainly one address, which is how nearly every
    // alias comes: without a call for each. Answers how many, or 0, adding
    // nothing, when one is not.
    int addPlainAddresses(const QByteArray &value)
    {
        const int textAt = text.size(), fieldsAt = fields;
        // The value's own size is room enough: a field's comma takes the
        // place of the ", " before its member.
        text.resize(textAt + 1 + value.size());
        char *out = text.data() + textAt;
        const char *member = value.constData();
        const char *const end = member + value.size();
        for (int members = 1;; ++members) {
            const char *comma = static_cast<const char *>(std::memchr(member, ',', size_t(end - member)));
            const char *const memberEnd = comma ? comma : end;
            const size_t size = size_t(memberEnd - member);
            if (!isPlainAddress(member, size)) {
                text.resize(textAt);
                fields = fieldsAt;
                return 0;
            }
            out = separated(out);
            std::memcpy(out, member, size);
            out += size;
            if (!comma) {
                text.resize(int(out - text.constData()));
                return members;
            }
            member = comma + 1;
            if (member < end && *member == ' ')
                ++member;
        }
    }
    void end() { text += '\n'; }

private:
    void separate()
    {
        if (fields++ > 0)
            text += ',';
    }
    // Writes the comma before a field but the first at out; answers where
    // the field goes.
    char *separated(char *out)
    {
        if (fields++ > 0)
            *out++ = ',';
        return out;
    }

    QByteArray &text;
    int fields = 0;
};

} // namespace

AliasImport::AliasImport() = default;
AliasImport::~AliasImport() = default;

void AliasImport::setEncoding(const TextEncoding &textEncoding)
{
    encoding = textEncoding.isUtf8() ? TextEncoding() : textEncoding;
}

bool AliasImport::read(const QString &path, const QString &name)
{
    QElapsedTimer timer;
    timer.start();
    start(name.isEmpty() ? path : name, QFileInfo(path).size());
    fileRead.reset(new AliasesFile(encoding.isValid() ? AliasesFile::Charset::Bytes : AliasesFile::Charset::Utf8, encoding));
    AliasesFile &file = *fileRead;
    file.setKeepLayout(true);
    file.setLimits(limits.tableBytes, limits.rows);
    // The rows are made while the file is read, so that the values of a
    // large file are not all held at once.
    file.setPieceRead([this, &file] { addRows(file, false); });
    const bool readable = file.read(path);
    qCDebug(lcTiming, "import: read %d aliases and made their rows: %lld ms", int(file.entries().size()),
            timer.elapsed());
    if (!readable) {
        load.reset();
        factoring.reset();
        csvText.clear();
        report(Message::Error, 0, tr("can't read it: %1").arg(file.errorString()));
        return false;
    }
    readAgain = [path](AliasesFile &again) { again.read(path); };
    return import(file);
}

bool AliasImport::import(const QByteArray &text, const QString &name)
{
    AliasesFile file(encoding.isValid() ? AliasesFile::Charset::Bytes : AliasesFile::Charset::Utf8, encoding);
    file.setKeepLayout(true);
    start(name, text.size());
    file.parse(text);
    readAgain = [text](AliasesFile &again) { again.parse(text); };
    return import(file);
}

void AliasImport::start(const QString &name, qint64 size)
{
    // The row messages of an import before are made with its file's name.
    if (!rowMessages.empty())
        messages = takeMessages();
    fileName = name;
    csvText.clear();
    summary.clear();
    building = Building();
    // A factored table is converted as it is written, once factored.
    // Its table is about as large as the file.
    load.reset(factor ? nullptr : new ConcurrentLoad(name, size));
    factoring.reset(factor ? new AliasFactoring : nullptr);
}

bool AliasImport::import(AliasesFile &file)
{
    // A flood of problems (not an aliases file?) is counted, not listed.
    const int shownProblems = 100;
    for (int i = 0; i < file.problems().size() && i < shownProblems; ++i)
        report(Message::Warning, file.problems().at(i).line, file.problems().at(i).message);
    if (file.problems().size() > shownProblems)
        report(Message::Warning, 0, tr("%1 more problems of the file are not shown").arg(file.problems().size() - shownProblems));
    QElapsedTimer timer;
    timer.start();
    addRows(file, true);
    building.spares = {};
    qCDebug(lcTiming, "import: %d alias rows: %lld ms", building.aliasRows, timer.restart());
    bool carried = std::none_of(building.messages.cbegin(), building.messages.cend(),
                                [](const RowMessage &m) { return m.kind == Message::Error; });
    rowMessagesAt = messages.size();
    rowMessages.swap(building.messages);
    // A table without aliases would never be converted: it is no import.
    if (building.aliasRows == 0) {
        report(Message::Error, 0, tr("the mail system takes no alias from it"));
        carried = false;
    }
    if (carried && factor) {
        load.reset(new ConcurrentLoad(fileName));
        const FactorResult found = factoring->finish([this](const QByteArray &piece) {
            if (!tablePieces)
                csvText += piece;
            handOn(piece);
        });
        summary = tr("%1: %n shared member list(s) made rules, %2 member field(s) saved", nullptr, found.rules)
                          .arg(fileName, QString::number(found.fieldsSaved));
        qCDebug(lcTiming, "import: factor: %lld ms", timer.restart());
    }
    if (carried && tablePieces)
        tablePieces(QByteArray());
    const bool same = carried && sameMapAgain(file);
    if (!same) {
        csvText.clear();
        summary.clear();
        report(Message::Error, 0, tr("not imported; no table was written"));
        return false;
    }
    return true;
}

// Aliases, comments and blank runs merged by their lines, as CSV text; the
// header that Quillet writes is left out, since a conversion writes it
// anew. Takes what the file has read since the last call: every alias and
// remark before the line of the alias still open, all of them when last.
// An alias whose table row gives its line again byte for byte keeps only
// a hash of its value for the comparison after.
void AliasImport::addRows(AliasesFile &file, bool last)
{
    const QVector<AliasEntry> &entries = file.entries();
    const QVector<AliasRemark> &remarks = file.remarks();
    Building &b = building;
    if (!b.started) {
        // The header is five comment lines at the top: known once five
        // remarks or an alias are read.
        if (!last && remarks.size() < 5 && entries.isEmpty())
            return;
        b.started = true;
        b.remark = isQuilletHeader(remarks) ? 5 : 0;
        // About as large as the file, or a piece of it when handed on.
        const qint64 size = file.sizeToRead();
        const qint64 whole = qBound(qint64(0), size + size / 8, qint64(std::numeric_limits<int>::max()));
        csvText.reserve(keptWhole() ? int(whole) : pieceRoom);
    }
    QByteArray &text = csvText;
    const int shownRefusals = 20;
    const int openLine = last ? 0 : file.openLine();
    int &e = b.entry, &r = b.remark;
    while (e < entries.size() || r < remarks.size()) {
        const bool remarkFirst = r < remarks.size()
                && (e == entries.size() ? openLine == 0 || remarks.at(r).line < openLine
                                        : remarks.at(r).line < entries.at(e).line);
        if (e == entries.size() && !remarkFirst)
            break;
        if (remarkFirst) {
            const AliasRemark &remark = remarks.at(r++);
            if (remark.blank) {
                text += '\n';
                continue;
            }
            CsvRow row(text);
            row.addPlain(commentKind, 1);
            QString text;
            if (commentField(remark.text, &text))
                b.changedComments.append(remark.line);
            if (remark.notUtf8) {
                rowMessage(Message::Warning, remark.line,
                           tr("the comment is not UTF-8; each of its bytes was read as a Latin-1 character "
                              "(--encoding names the file's encoding)"));
            }
            if (!text.isEmpty())
                row.add(text);
            row.end();
            continue;
        }
        const int index = e++;
        const AliasEntry &entry = entries.at(index);
        const QByteArray &spelled = entry.spellingBytes();
        CsvRow row(text);
        row.addPlain(aliasKind, 1);
        ++b.aliasRows;
        // One refusal an alias: the first thing in it that a table can't carry.
        int refusedLine = 0;
        QString refusal;
        const bool plainName = isPlainAddress(spelled.constData(), size_t(spelled.size()));
        if (plainName) {
            row.addPlain(spelled.constData(), size_t(spelled.size()));
        } else {
            const QString spelling = aliasText(spelled);
            row.add(spelling);
            const QString why = cantCarry(spelling);
            if (!why.isEmpty()) {
                refusedLine = entry.line;
                refusal = tr("the name \"%1\" can't be carried by a table: %2").arg(spelling, why);
            }
        }
        bool hashWarned = false;
        bool allPlain = true;
        int memberCount = 0;
        const auto addMember = [&](const char *bytes, size_t size) {
            const int i = memberCount++;
            if (isPlainAddress(bytes, size) || b.standing.contains(QByteArray::fromRawData(bytes, int(size)))) {
                row.addPlain(bytes, size);
                return;
            }
            const QString member = aliasText(bytes, size);
            const QString field = fieldOf(member);
            QStringList fields{ field };
            QString why = cantCarry(field);
            const QString written = why.isEmpty() ? writtenAs(field) : QString();
            // Most members are one plain address, written as they came.
            if (written != member || member.contains(QLatin1Char(' '))) {
                const DeliveryTargets targets = MailSystems::standard().deliveryTargets(member);
                const DeliveryTargets again = why.isEmpty() ? MailSystems::standard().deliveryTargets(written)
                                                            : DeliveryTargets();
                const bool same = why.isEmpty() && targets == again;
                // What the mail system reads as several targets comes in as
                // several fields, where each alone gives its target.
                const QStringList parts = targets.size() > 1 ? separateFields(targets, b.separateFields)
                                                             : QStringList();
                if (!parts.isEmpty()) {
                    fields = parts;
                    const QString text =
                            why.isEmpty() && again.size() == 1
                                    ? tr("the mail system delivers %1 of \"%2\" to %3; the table takes these as "
                                         "separate members (a field %4 would be one)")
                                              .arg(shownMember(member), entry.name(), targetList(targets),
                                                   shownMember(field))
                                    : tr("the mail system delivers %1 of \"%2\" to %3; the table takes these as "
                                         "separate members")
                                              .arg(shownMember(member), entry.name(), targetList(targets));
                    rowMessage(Message::Warning, entry.memberLine(i), text);
                    why.clear();
                } else if (!why.isEmpty() && targets.size() > 1) {
                    why = tr("the mail system reads it as %1, which a table can't carry as fields")
                                  .arg(targetList(targets));
                } else if (why.isEmpty() && !same) {
                    why = tr("as a field of a table it would deliver to %1 instead of %2")
                                  .arg(targetList(again), targetList(targets));
                }
            }
            if (!why.isEmpty() && refusal.isEmpty()) {
                refusedLine = entry.memberLine(i);
                refusal = tr("the member %1 of \"%2\" can't be carried by a table: %3")
                                  .arg(shownMember(member), entry.name(), why);
            }
            const bool hashChecked = !hashWarned;
            const QString rest = hashWarned ? QString() : inlineHash(member);
            // A member that needed none of this, such as an address past
            // ASCII, is known again by its bytes: members repeat.
            const bool stands = why.isEmpty() && field == member && written == member
                    && !member.contains(QLatin1Char(' ')) && !member.contains(QLatin1Char(','));
            if (stands && hashChecked && rest.isEmpty() && b.standing.size() < maximumStanding)
                b.standing.insert(QByteArray(bytes, int(size)));
            allPlain = allPlain && stands;
            if (!rest.isEmpty()) {
                hashWarned = true;
                rowMessage(Message::Warning, entry.memberLine(i),
                           tr("\"#\" starts no comment within an alias: the mail system delivers mail for \"%1\" "
                              "to \"%2\" too; put a comment on a line of its own")
                                   .arg(entry.name(), rest));
            }
            for (const QString &f : qAsConst(fields))
                row.add(f);
        };
        if (entry.plainMembers)
            memberCount = row.addPlainAddresses(entry.valueBytes);
        if (memberCount == 0)
            entry.forEachMember(addMember);
        if (memberCount == 0 && refusal.isEmpty()) {
            refusedLine = entry.line;
            refusal = tr("\"%1\" lists no member, which a table can't carry").arg(entry.name());
        }
        if (!refusal.isEmpty() && ++b.refused <= shownRefusals)
            rowMessage(Message::Error, refusedLine, refusal);
        row.end();
        // A usual line of plain members comes back from the table as it
        // stands: a hash of its value is enough to know it again.
        if (entry.plainMembers && plainName && allPlain && memberCount > 0 && !encoding.isValid()) {
            if (b.valueHashes.size() < size_t(entries.size()))
                b.valueHashes.resize(size_t(entries.size()));
            b.valueHashes[size_t(index)] = hashBytes(entry.valueBytes.constData(), size_t(entry.valueBytes.size()));
            file.forgetValue(index);
        }
    }
    passOn();
    if (!last)
        return;
    if (b.refused > 0) {
        const QString text =
                b.refused > shownRefusals
                        ? tr("%n alias(es) can't be carried by a table (the first %1 are shown); change them in "
                             "the aliases file, or leave them out of it and keep them in a file of their own that "
                             "an :include: member names, then import again",
                             nullptr, b.refused)
                                  .arg(shownRefusals)
                        : tr("%n alias(es) can't be carried by a table; change them in the aliases file, or leave "
                             "them out of it and keep them in a file of their own that an :include: member names, "
                             "then import again",
                             nullptr, b.refused);
        rowMessage(Message::Error, 0, text);
    }
    if (!b.changedComments.isEmpty()) {
        rowMessage(Message::Warning, 0,
                   (b.changedComments.size() == 1
                            ? tr("the comment on line %1 loses double quotes, control characters or the \"#\" it "
                                 "starts with, which a table can't hold")
                            : tr("the comments on lines %1 lose double quotes, control characters or the \"#\" "
                                 "they start with, which a table can't hold"))
                           .arg(lineList(b.changedComments)));
    }
}

// Passes the rows made since the last call on: to the factoring, or as
// they are to the table's conversion and to the caller.
void AliasImport::passOn()
{
    QByteArray piece;
    if (keptWhole()) {
        piece = csvText.mid(building.handedOn);
        building.handedOn = csvText.size();
    } else {
        // The next piece is made in room of its own, as this one is still
        // read: the room of a piece handed on before, once its readers are
        // done with it, so that the memory taken is reused while warm.
        piece.swap(csvText);
        QByteArray &spare = building.spares[size_t(building.nextSpare)];
        building.nextSpare = (building.nextSpare + 1) % int(building.spares.size());
        csvText.swap(spare);
        spare = piece;
        csvText.resize(0);
        if (csvText.capacity() < pieceRoom)
            csvText.reserve(pieceRoom);
    }
    if (piece.isEmpty())
        return;
    if (factoring)
        factoring->take(piece);
    else
        handOn(piece);
}

// Hands a piece of the table's text to its conversion, and to the caller
// when it takes pieces.
void AliasImport::handOn(const QByteArray &piece)
{
    load->take(piece);
    if (tablePieces)
        tablePieces(piece);
}

// Converts the table as Quillet will and reads the lines as the mail
// system will: the map must be the one the file gave.
bool AliasImport::sameMapAgain(const AliasesFile &file)
{
    QElapsedTimer timer;
    timer.start();
    if (messagesTaken)
        takeMessages(messagesTaken);
    const bool loaded = load->finish();
    Conversion &conversion = load->conversion();
    if (!loaded) {
        for (const Message &message : conversion.takeMessages()) {
            if (message.kind == Message::Error)
                report(Message::Error, 0, tr("the table would not load: %1").arg(message.text));
        }
        return false;
    }
    qCDebug(lcTiming, "import: the table's conversion done: %lld ms", timer.restart());
    // Names as a conversion's file gives them, which the mail system reads
    // as UTF-8; the values by what the mail system delivers them to.
    QMap<QString, QString> before;
    QHash<QByteArray, int> recoded;
    QVector<QByteArray> recodedValues;
    if (encoding.isValid()) {
        const QMap<QString, QString> stored = file.map();
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
            before.insert(MailSystems::standard().foldName(it.key()), *it);
        for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
            recoded.insert(it.key().toUtf8(), recodedValues.size());
            recodedValues.append(it->toUtf8());
        }
    }
    // The lines come in the file's order: the next alias is likely the one.
    const QVector<AliasEntry> &entries = file.entries();
    int next = 0;
    // Where the value stored under a key is: its entry, or its place in
    // the recoded values; -1 for none.
    const auto valueBefore = [&](std::string_view keyBytes) -> int {
        const QByteArray key = QByteArray::fromRawData(keyBytes.data(), int(keyBytes.size()));
        if (encoding.isValid())
            return recoded.value(key, -1);
        while (next < entries.size() && entries.at(next).duplicate)
            ++next;
        const AliasEntry *entry = next < entries.size() && entries.at(next).key == key ? &entries.at(next)
                                                                                      : file.stored(key);
        if (!entry)
            return -1;
        // Never back: a name given many times would have each of its
        // lines skip all its later duplicates again.
        const int found = int(entry - entries.constData());
        next = qMax(next, found + 1);
        return found;
    };
    // The first alias of a name counts. Equally many names, each of the
    // lines' found in the file, are the same names.
    std::vector<bool> seen(size_t(encoding.isValid() ? recodedValues.size() : entries.size()));
    qsizetype seenNames = 0;
    bool same = true;
    AliasReadBack readBack([&](std::string_view key, std::string_view value) {
        const int was = same ? valueBefore(key) : -1;
        same = was >= 0;
        if (!same || seen[size_t(was)])
            return;
        seen[size_t(was)] = true;
        ++seenNames;
        const size_t at = size_t(was);
        if (!encoding.isValid() && at < building.valueHashes.size() && building.valueHashes[at] != 0) {
            same = hashBytes(value.data(), value.size()) == building.valueHashes[at];
            return;
        }
        const QByteArray &stored = encoding.isValid() ? recodedValues.at(was) : entries.at(was).valueBytes;
        same = sameDeliveries(stored, QByteArray::fromRawData(value.data(), int(value.size())));
    });
    // The lines are read back on a thread of their own while more are made.
    PieceWorker reading([&readBack](const PieceWorker::Next &next) {
        for (QByteArray piece = next(); !piece.isEmpty(); piece = next())
            readBack.addLines(piece);
        readBack.finish();
    });
    const AliasDiff::Pieces pieces = conversion.linePieces();
    for (QByteArray piece = pieces(); !piece.isEmpty(); piece = pieces())
        reading.take(piece);
    reading.finish();
    const qsizetype storedNames = encoding.isValid()
            ? before.size()
            : std::count_if(file.entries().cbegin(), file.entries().cend(),
                            [](const AliasEntry &entry) { return !entry.duplicate; });
    same = same && seenNames == storedNames;
    qCDebug(lcTiming, "import: read the lines again and compare: %lld ms", timer.restart());
    if (same)
        return true;

    QByteArray text;
    const AliasDiff::Pieces all = conversion.linePieces();
    for (QByteArray piece = all(); !piece.isEmpty(); piece = all())
        text += piece;
    AliasesFile again;
    again.parse(text);
    // The values the file let go of are read again for the messages.
    AliasesFile whole(encoding.isValid() ? AliasesFile::Charset::Bytes : AliasesFile::Charset::Utf8, encoding);
    readAgain(whole);
    if (!encoding.isValid())
        before = whole.map();
    const QMap<QString, QString> after = again.map();
    const int shown = 10;
    int differences = 0;
    for (const AliasEntry &entry : whole.entries()) {
        if (entry.duplicate)
            continue;
        const QString name = entry.name();
        const auto it = after.constFind(encoding.isValid() ? MailSystems::standard().foldName(name) : name);
        if (it == after.constEnd()) {
            if (++differences <= shown)
                report(Message::Error, entry.line, tr("the table would lose the alias \"%1\"").arg(name));
        } else if (!sameDeliveries(it->toUtf8(), entry.valueBytes)) {
            if (++differences <= shown)
                report(Message::Error, entry.line, tr("the table would give \"%1\" the members \"%2\", not \"%3\"")
                                                           .arg(name, *it, entry.value()));
        }
    }
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        if (!before.contains(it.key()) && ++differences <= shown)
            report(Message::Error, 0, tr("the table would add an alias \"%1\"").arg(it.key()));
    }
    if (differences > shown)
        report(Message::Error, 0, tr("%n more difference(s)", nullptr, differences - shown));
    return false;
}

TextTable AliasImport::rows() const
{
    TextTable rows;
    const char *p = csvText.constData();
    const char *const end = p + csvText.size();
    rows.reserve(int(std::count(p, end, '\n')));
    // Most members stand in many rows: each text is made once.
    std::unordered_map<std::string_view, QString> texts;
    const auto text = [&texts](const char *field, size_t size) {
        const std::string_view bytes(field, size);
        const auto it = texts.find(bytes);
        return it != texts.end() ? it->second : texts.emplace(bytes, aliasText(field, size)).first->second;
    };
    while (p < end) {
        const char *const lineEnd = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        TextRow row;
        row.reserve(int(std::count(p, lineEnd, ',')) + 1);
        // Quotes only enclose a field that holds a comma: no field holds one.
        bool quoted = false;
        const char *field = p;
        for (const char *c = p; c <= lineEnd; ++c) {
            if (c < lineEnd && *c == '"') {
                quoted = !quoted;
            } else if (c == lineEnd || (*c == ',' && !quoted)) {
                const bool inQuotes = c - field >= 2 && *field == '"';
                if (c > p)
                    row.append(inQuotes ? text(field + 1, size_t(c - field - 2)) : text(field, size_t(c - field)));
                field = c + 1;
            }
        }
        rows.append(std::move(row));
        p = lineEnd + 1;
    }
    return rows;
}

Messages AliasImport::takeMessages()
{
    Messages taken;
    taken.reserve(messages.size() + int(rowMessages.size()));
    takeMessages([&taken](const Message &message) { taken.append(message); });
    return taken;
}

void AliasImport::takeMessages(const std::function<void(const Message &)> &take)
{
    Messages kept;
    kept.swap(messages);
    std::vector<RowMessage> rows;
    rows.swap(rowMessages);
    const int rowsAt = qMin(rowMessagesAt, int(kept.size()));
    rowMessagesAt = 0;
    for (int i = 0; i < rowsAt; ++i)
        take(kept.at(i));
    for (const RowMessage &row : rows)
        take(message(row.kind, row.line, QString::fromUtf8(row.text)));
    for (int i = rowsAt; i < kept.size(); ++i)
        take(kept.at(i));
}

void AliasImport::rowMessage(Message::Kind kind, int line, const QString &text)
{
    // One character more than a message shows tells it that it was cut.
    const QByteArray bytes = QStringView(text).left(maximumMessage + 1).toUtf8();
    // A copy of its own size: the conversion leaves room for the worst.
    building.messages.push_back(RowMessage{ kind, line, QByteArray(bytes.constData(), bytes.size()) });
}

Message AliasImport::message(Message::Kind kind, int line, const QString &text) const
{
    Message message;
    message.kind = kind;
    // No message runs on for pages, whatever a hostile file holds.
    const QString shown = text.size() > maximumMessage ? text.left(maximumMessage - 1) + QChar(0x2026) : text;
    message.text = line > 0 ? tr("%1, line %2: %3").arg(fileName, QString::number(line), shown)
                            : tr("%1: %2").arg(fileName, shown);
    return message;
}
