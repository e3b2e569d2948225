#include "core/aliases/aliasesfile.h"
#include "core/aliases/mailsystems.h"
#include "core/aliases/aliastokenizer.h"
#include "core/aliases/validutf8.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace AliasTokens;

namespace {

// What a line, or an alias over several lines, may hold: as much as a
// table's line.
const size_t maximumLine = size_t(1) << 24;

// The C library's isspace in the "C" locale, which decides what a blank
// line is and what continues a line (so a form feed does too).
inline bool isLineSpace(uchar c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isAscii(const char *s, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (uchar(s[i]) >= 0x80)
            return false;
    }
    return true;
}

// Answers whether it changed a letter.
bool lowerAscii(char *s, size_t n)
{
    bool changed = false;
    for (char *end = s + n; s < end; ++s) {
        if (*s >= 'A' && *s <= 'Z') {
            *s = char(*s + ('a' - 'A'));
            changed = true;
        }
    }
    return changed;
}

// Whether the members of a value are simply its parts between commas
// (the blank after each comma aside): it holds no quotes, comments,
// literals, escapes or control characters, and its blanks are where the
// mail system's spelling puts them: after a comma, between two words, and
// before "<", which has one before it.
bool splitsAtCommas(const char *s, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const uchar c = uchar(s[i]);
        const uchar before = i > 0 ? uchar(s[i - 1]) : 0;
        const uchar after = i + 1 < n ? uchar(s[i + 1]) : 0;
        if (c == ' ') {
            const bool betweenWords = before != 0 && after != 0 && classes.of[before] == WordChar
                    && classes.of[after] == WordChar;
            const bool spelled = before == ',' ? after != ' '
                                               : before != 0 && before != ' ' && (after == '<' || betweenWords);
            if (!spelled)
                return false;
        } else if (c == '<') {
            if (i > 0 && before != ' ')
                return false;
        } else if (c == '"' || c == '(' || c == '[' || c == '\\' || classes.of[c] == ControlChar
                   || classes.of[c] == SpaceChar) {
            return false;
        }
    }
    return true;
}

} // namespace

QString aliasText(const char *s, size_t n)
{
    if (n >= 3 && std::memcmp(s, "\xef\xbb\xbf", 3) == 0)
        return QChar(0xfeff) + QString::fromUtf8(s + 3, int(n - 3));
    return QString::fromUtf8(s, int(n));
}

// Gathers physical lines into logical ones and turns these into entries and
// problems. Text may come in pieces: a logical line left open at the end of
// one is kept until the next.
class AliasesFile::Parser
{
public:
    explicit Parser(AliasesFile &file) : file(file) { }

    // The lines taken so far, and the size of an alias gathered from
    // several of them and not yet closed.
    int lineCount() const { return lineNumber; }
    int openLine() const { return open ? firstLine : 0; }
    size_t openLineSize() const { return open && joined ? line.size() : 0; }

    // Takes the lines of data that end with a line break, all of them when
    // last is set, and answers how many bytes it took.
    size_t feed(const char *data, size_t size, bool last)
    {
        const char *p = data;
        const char *const end = data + size;
        const bool mayHoldNul = std::memchr(data, 0, size) != nullptr;
        while (p < end) {
            const char *newline = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
            if (!newline && !last)
                break;
            const char *lineEnd = newline ? newline : end;
            ++lineNumber;
            const char *q = p;
            while (q < lineEnd && isLineSpace(uchar(*q)))
                ++q;
            // Blank lines and comment lines vanish wherever they are, even
            // between an alias and its continuation.
            if (file.m_keepLayout)
                remark(q, lineEnd);
            if (q < lineEnd && *q != '#') {
                if (open && isLineSpace(uchar(*p))) {
                    if (!joined) {
                        line.assign(start, length);
                        joined = true;
                    }
                    if (file.m_keepLayout)
                        pieces.emplace_back(line.size(), lineNumber);
                    line.append(p, size_t(lineEnd - p));
                } else {
                    closeLine();
                    open = true;
                    start = p;
                    length = size_t(lineEnd - p);
                    joined = false;
                    firstLine = lineNumber;
                    nulLine = 0;
                    pieces.clear();
                }
                if (mayHoldNul && !nulLine && std::memchr(p, 0, size_t(lineEnd - p)))
                    nulLine = lineNumber;
            }
            p = newline ? newline + 1 : end;
        }
        if (last)
            closeLine();
        finishEntry();
        if (!last && open && !joined) {
            // The caller reuses the buffer.
            line.assign(start, length);
            joined = true;
        }
        return size_t(p - data);
    }

private:
    // Notes a comment line or the start of a run of blank lines; q is the
    // line's first non-blank.
    void remark(const char *q, const char *lineEnd)
    {
        const bool blank = q == lineEnd;
        if (blank || *q == '#') {
            if (!blank || !inBlankRun) {
                AliasRemark r;
                r.line = lineNumber;
                r.blank = blank;
                if (!blank) {
                    const char *text = q + 1;
                    const size_t n = size_t(lineEnd - text);
                    // Kept as read where it is not the UTF-8 that it should be.
                    r.notUtf8 = file.m_charset == Charset::Utf8 && !isAscii(text, n) && !isValidUtf8(text, n);
                    r.text = r.notUtf8 ? QString::fromLatin1(text, int(n)) : decode(text, n);
                }
                file.m_remarks.append(r);
            }
        }
        inBlankRun = blank;
    }

    void closeLine()
    {
        if (open)
            logicalLine(joined ? line.data() : start, joined ? line.size() : length);
        open = false;
    }

    void logicalLine(const char *s, size_t n)
    {
        if (isLineSpace(uchar(*s))) {
            problem(AliasProblem::StrayContinuation, firstLine,
                    tr("the line starts with a blank but continues no alias; the mail system ignores it"));
            return;
        }
        // Most lines need no tokens: ASCII reads alike in UTF-8 and Latin-1.
        // Where the members' lines are kept, a continued line goes on.
        // Members past ASCII are taken as they stand where the file is UTF-8.
        size_t nameEnd = 0, valueStart = 0;
        const bool inUtf8 = file.m_charset == Charset::Utf8;
        bool nonAscii = false;
        if ((inUtf8 || !file.m_encoding.isValid()) && !nulLine && pieces.empty()
            && isUsualLine(s, n, &nameEnd, &valueStart, inUtf8 ? &nonAscii : nullptr)
            && (!nonAscii || isValidUtf8(s, n))) {
            AliasEntry entry;
            entry.key = QByteArray(s, int(nameEnd));
            if (lowerAscii(entry.key.data(), nameEnd) && file.m_keepLayout)
                entry.setSpellingBytes(QByteArray(s, int(nameEnd)));
            entry.valueBytes = QByteArray(s + valueStart, int(n - valueStart));
            entry.plainMembers = true;
            addEntry(std::move(entry), true);
            return;
        }
        // The mail system reads the line as a C string: a NUL ends it.
        const char *nul = nulLine ? static_cast<const char *>(std::memchr(s, 0, n)) : nullptr;
        const size_t used = nul ? size_t(nul - s) : n;
        if (file.m_charset == Charset::Utf8 && !isAscii(s, used) && !isValidUtf8(s, n)) {
            problem(AliasProblem::NotUtf8, firstLine, tr("the line is not valid UTF-8; the mail system ignores it"));
            return;
        }
        if (nul) {
            problem(AliasProblem::NulByte, nulLine,
                    tr("a NUL byte; the mail system ignores the rest of the alias from there"));
        }
        tokenizer.scan(s, used);
        const Tokenizer &tokens = tokenizer;
        const size_t count = tokens.count;
        if (count == 0)
            return;

        size_t colon = 0;
        while (colon < count && tokens[colon].type != ':')
            ++colon;
        if (colon == count) {
            problem(AliasProblem::NoColon, firstLine, tr("no colon after the name; the mail system ignores the line"));
            return;
        }
        if (colon == 0) {
            problem(AliasProblem::NoName, firstLine, tr("no name before the colon; the mail system ignores the line"));
            return;
        }
        if (colon + 1 == count) {
            problem(AliasProblem::NoValue, firstLine, tr("nothing after the colon; the mail system ignores the line"));
            return;
        }
        bool comma = false, nonLocal = false;
        for (size_t i = 0; i < colon; ++i) {
            comma = comma || tokens[i].type == ',';
            nonLocal = nonLocal || tokens[i].type == '@' || tokens[i].type == '%';
        }
        if (comma) {
            problem(AliasProblem::CommaInName, firstLine,
                    tr("a comma before the colon; the mail system ignores the line"));
            return;
        }
        const auto name = tokenizer.internalize(0, colon);
        if (nonLocal) {
            problem(AliasProblem::NonLocalName, firstLine,
                    tr("the name \"%1\" holds \"@\" or \"%\" outside quotes, which a local name can't; "
                       "the mail system ignores the line")
                            .arg(aliasText(utf8(name.first, name.second))));
            return;
        }
        // A lone backslash is an empty word, which names no one either.
        bool hasMember = false;
        for (size_t i = colon + 1; i < count && !hasMember; ++i) {
            const Token &t = tokens[i];
            hasMember = t.type == Atom ? t.size > 0 : t.type != ',';
        }
        AliasEntry entry;
        const QByteArray spelling = utf8(name.first, name.second);
        if (file.m_charset == Charset::Bytes || isAscii(spelling.constData(), size_t(spelling.size()))) {
            entry.key = spelling;
            if (lowerAscii(entry.key.data(), size_t(entry.key.size())) && file.m_keepLayout)
                entry.setSpellingBytes(spelling);
        } else {
            entry.key = MailSystems::standard().foldName(aliasText(spelling)).toUtf8();
            if (entry.key != spelling && file.m_keepLayout)
                entry.setSpellingBytes(spelling);
        }
        const auto value = tokenizer.externalize(colon + 1, count);
        entry.valueBytes = utf8(value.first, value.second);
        if (!pieces.empty())
            entry.setMemberLines(memberLines(colon + 1));
        addEntry(std::move(entry), hasMember);
    }

    // For an alias over several lines: the line each member starts on.
    QVector<int> memberLines(size_t from) const
    {
        QVector<int> lines;
        const size_t count = tokenizer.count;
        for (size_t i = from; i <= count; ++i) {
            if (i < count && tokenizer[i].type != ',')
                continue;
            // As members() has them: a part that holds nothing is none.
            for (size_t k = from; k < i; ++k) {
                const Token &t = tokenizer[k];
                if (t.type != Atom || t.size > 0) {
                    int line = firstLine;
                    for (const auto &piece : pieces) {
                        if (piece.first <= t.at)
                            line = piece.second;
                    }
                    lines.append(line);
                    break;
                }
            }
            from = i + 1;
        }
        return lines;
    }

    // The entry is taken in once the next line is read: the memory its key's
    // lookup reads is fetched meanwhile, where a large file's lookups
    // would each wait for it.
    void addEntry(AliasEntry &&entry, bool hasMember)
    {
        entry.line = firstLine;
        file.m_keys.prefetch(entry.key.constData(), entry.key.size());
        finishEntry();
        waiting = std::move(entry);
        waitingHasMember = hasMember;
        hasWaiting = true;
    }

    void finishEntry()
    {
        if (!hasWaiting)
            return;
        hasWaiting = false;
        AliasEntry entry = std::move(waiting);
        if (entry.key.isEmpty())
            problem(AliasProblem::EmptyName, entry.line, tr("the name is empty (\"\"); no address can name this alias"));
        if (!waitingHasMember) {
            problem(AliasProblem::NoMembers, entry.line,
                    tr("\"%1\" lists no member").arg(entry.name()));
        }
        const int key = file.m_keys.intern(entry.key);
        if (size_t(key) < file.m_entryOfKey.size()) {
            const int keptLine = file.m_entries.at(file.m_entryOfKey[size_t(key)]).line;
            entry.duplicate = true;
            problem(AliasProblem::Duplicate, entry.line,
                    tr("\"%1\" is already an alias on line %2; the mail system keeps that one and ignores this one")
                            .arg(entry.name())
                            .arg(keptLine),
                    keptLine);
        } else {
            file.m_entryOfKey.push_back(file.m_entries.size());
        }
        file.m_entries.append(std::move(entry));
    }

    // Text of the file as UTF-8: as it stands in a file of UTF-8, else
    // decoded first.
    QByteArray utf8(const char *s, size_t n) const
    {
        if (file.m_charset == Charset::Utf8)
            return QByteArray(s, int(n));
        return decode(s, n).toUtf8();
    }

    QString decode(const char *s, size_t n) const
    {
        if (file.m_charset == Charset::Utf8)
            return aliasText(s, n);
        if (file.m_encoding.isValid()) {
            // Bytes the encoding does not allow are kept as Latin-1.
            QString text;
            TextDecoder decoder(file.m_encoding);
            if (decoder.decode(s, int(n), text, true))
                return text;
        }
        return QString::fromLatin1(s, int(n));
    }

    void problem(AliasProblem::Kind kind, int lineNumber, const QString &message, int otherLine = 0)
    {
        // The waiting alias's problems come before any later one.
        finishEntry();
        AliasProblem p;
        p.kind = kind;
        p.line = lineNumber;
        p.otherLine = otherLine;
        p.message = message;
        file.m_problems.append(p);
    }

    AliasesFile &file;
    int lineNumber = 0;
    // The logical line being gathered: at start, or in line once joined
    // from several physical lines or kept across a refill.
    bool open = false;
    const char *start = nullptr;
    size_t length = 0;
    bool joined = false;
    std::string line;
    int firstLine = 0;
    int nulLine = 0; // the first physical line holding a NUL byte
    // With the layout kept, for a line continued: where in it each
    // continuation starts, and its line number.
    std::vector<std::pair<size_t, int>> pieces;
    bool inBlankRun = false;
    // The alias read last, until the next one comes.
    AliasEntry waiting;
    bool waitingHasMember = false;
    bool hasWaiting = false;
    Tokenizer tokenizer;
};

QString AliasEntry::name() const
{
    return aliasText(key);
}

QString AliasEntry::value() const
{
    return aliasText(valueBytes);
}

void AliasEntry::forEachMember(const std::function<void(const char *, size_t)> &take) const
{
    const QByteArray &bytes = valueBytes;
    if (plainMembers || splitsAtCommas(bytes.constData(), size_t(bytes.size()))) {
        const char *const s = bytes.constData();
        const size_t n = size_t(bytes.size());
        for (size_t from = 0; from <= n;) {
            const char *comma = static_cast<const char *>(std::memchr(s + from, ',', n - from));
            const size_t to = comma ? size_t(comma - s) : n;
            const size_t start = from > 0 && from < to && s[from] == ' ' ? from + 1 : from;
            if (start < to)
                take(s + start, to - start);
            from = to + 1;
        }
        return;
    }
    Tokenizer tokenizer;
    tokenizer.scan(bytes.constData(), size_t(bytes.size()));
    const size_t count = tokenizer.count;
    size_t from = 0;
    for (size_t i = 0; i <= count; ++i) {
        if (i < count && tokenizer[i].type != ',')
            continue;
        if (i > from) {
            const auto member = tokenizer.externalize(from, i);
            take(member.first, member.second);
        }
        from = i + 1;
    }
}

QStringList AliasEntry::members() const
{
    QStringList list;
    forEachMember([&list](const char *member, size_t size) { list.append(aliasText(member, size)); });
    return list;
}

AliasesFile::AliasesFile(Charset charset, const TextEncoding &encoding) : m_charset(charset), m_encoding(encoding) { }

bool AliasesFile::read(const QString &path)
{
    clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_errorString = file.errorString();
        return false;
    }
    // Read in pieces: a whole large file in memory costs more than parsing
    // it, and a caller that takes each piece's aliases on to other threads
    // has them start early.
    Parser parser(*this);
    QByteArray buffer(1 << 17, Qt::Uninitialized);
    size_t kept = 0;
    bool first = true;
    m_sizeToRead = file.size();
    const auto tooLarge = [this] {
        return tr("it is larger than %1, the limit for a table").arg(QLocale::c().formattedDataSize(m_byteLimit, 0));
    };
    // A file that changes while it is read (an editor saving it, a copy
    // still running) gives no whole map to trust.
    const qint64 sizeAtOpen = file.isSequential() ? -1 : file.size();
    const QDateTime modifiedAtOpen = file.fileTime(QFileDevice::FileModificationTime);
    if (sizeAtOpen > m_byteLimit) {
        m_errorString = tooLarge();
        return false;
    }
    qint64 total = 0;
    for (;;) {
        const qint64 got = file.read(buffer.data() + kept, buffer.size() - qint64(kept));
        if (got < 0) {
            m_errorString = file.errorString();
            clear();
            return false;
        }
        // A pipe may never end: it is refused at the table's limits.
        total += got;
        if (total > m_byteLimit) {
            clear();
            m_errorString = tooLarge();
            return false;
        }
        if (got == 0 && sizeAtOpen >= 0
            && (total != sizeAtOpen || file.size() != sizeAtOpen
                || file.fileTime(QFileDevice::FileModificationTime) != modifiedAtOpen)) {
            clear();
            m_errorString = tr("it changed while it was read (%1 bytes when opened, %2 read, %3 bytes now); "
                               "import it again once it is saved whole")
                                    .arg(sizeAtOpen)
                                    .arg(total)
                                    .arg(file.size());
            return false;
        }
        const size_t filled = kept + size_t(got);
        if (first) {
            first = false;
            reserve(size_t(std::count(buffer.constData(), buffer.constData() + filled, '\n')) * size_t(m_sizeToRead)
                    / std::max<size_t>(filled, 1));
        }
        const size_t taken = parser.feed(buffer.constData(), filled, got == 0);
        if (m_entries.size() + m_remarks.size() > m_rowLimit) {
            clear();
            m_errorString = tr("it holds more than %1 aliases and comments, the limit for the rows of a table")
                                    .arg(m_rowLimit);
            return false;
        }
        if (got == 0) {
            m_openLine = 0;
            return true;
        }
        if (m_pieceRead) {
            m_openLine = parser.openLine();
            m_pieceRead();
        }
        kept = filled - taken;
        // A hostile stream may hold one endless line: it is refused long
        // before memory runs out.
        if (kept >= maximumLine || parser.openLineSize() >= maximumLine) {
            clear();
            m_errorString = tr("line %1 is longer than %2 MiB, the limit for a line")
                                    .arg(parser.lineCount() + 1)
                                    .arg(maximumLine >> 20);
            return false;
        }
        std::memmove(buffer.data(), buffer.constData() + taken, kept);
        if (kept == size_t(buffer.size()))
            buffer.resize(buffer.size() * 2); // a line longer than the buffer
    }
}

void AliasesFile::parse(const QByteArray &text)
{
    clear();
    m_sizeToRead = text.size();
    reserve(size_t(text.count('\n')) + 1);
    Parser(*this).feed(text.constData(), size_t(text.size()), true);
}

void AliasesFile::reserve(size_t lines)
{
    // About one alias a line: growing a million entries step by step
    // costs more than reading them.
    const int aliases = int(std::min<size_t>(lines, 1 << 24));
    m_entries.reserve(aliases);
    m_entryOfKey.reserve(size_t(aliases));
    m_keys.reserveTexts(aliases);
    // Names are seldom longer.
    m_keys.reserve(qint64(aliases) * 16);
}

void AliasesFile::clear()
{
    m_entries.clear();
    m_problems.clear();
    m_remarks.clear();
    m_keys.clear();
    std::vector<int>().swap(m_entryOfKey);
    m_errorString.clear();
    m_openLine = 0;
}

const AliasEntry *AliasesFile::find(const QString &name) const
{
    return stored(foldedName(name).toUtf8());
}

const AliasEntry *AliasesFile::stored(const QByteArray &key) const
{
    const int id = m_keys.find(key.constData(), key.size());
    return id < 0 ? nullptr : &m_entries.at(m_entryOfKey[size_t(id)]);
}

QMap<QString, QString> AliasesFile::map() const
{
    QMap<QString, QString> stored;
    for (const AliasEntry &entry : m_entries) {
        if (!entry.duplicate)
            stored.insert(entry.name(), entry.value());
    }
    return stored;
}

QString AliasesFile::foldedName(const QString &name) const
{
    if (m_charset == Charset::Utf8)
        return MailSystems::standard().foldName(name);
    QString folded = name;
    for (QChar &c : folded) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return folded;
}
