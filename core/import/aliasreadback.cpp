#include "core/import/aliasreadback.h"
#include "core/aliases/aliasrecords.h"
#include "core/aliases/aliastokenizer.h"

namespace {

// Lines are read in pieces of about this size.
const size_t pieceSize = 1 << 18;

// What a member of the usual line is made of: printable ASCII that the
// mail system spells as it stands, none of it a blank, quote, escape,
// comma or bracket.
constexpr AliasTokens::PrintableExcept plain("\"\\,;()<>[]");

// Sets text to ASCII bytes, in the room it has.
void setLatin1(QString *text, const char *s, size_t n)
{
    text->resize(int(n));
    QChar *c = text->data();
    for (size_t i = 0; i < n; ++i)
        c[i] = QLatin1Char(s[i]);
}

// The usual line: a name of ASCII word characters, a colon, blanks, and
// plain members each followed by ", " but the last. The mail system takes
// the alias with the name's letters lowered as its key, and its value
// spelled just as the line has it.
bool readPlain(std::string_view line, QString *key, QString *value)
{
    using namespace AliasTokens;
    const char *const s = line.data();
    const size_t n = line.size();
    size_t colon = 0;
    while (colon < n && uchar(s[colon]) < 0x80 && classes.of[uchar(s[colon])] == WordChar)
        ++colon;
    if (colon == 0 || colon == n || s[colon] != ':')
        return false;
    size_t at = colon + 1;
    while (at < n && (s[at] == ' ' || s[at] == '\t'))
        ++at;
    const size_t first = at;
    for (;;) {
        const size_t member = at;
        while (at < n && plain.byte[uchar(s[at])])
            ++at;
        if (at == member)
            return false;
        if (at == n)
            break;
        if (s[at] != ',' || at + 1 == n || s[at + 1] != ' ')
            return false;
        at += 2;
    }
    setLatin1(key, s, colon);
    for (QChar &c : *key) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    setLatin1(value, s + first, n - first);
    return true;
}

} // namespace

void AliasReadBack::addLines(const QByteArray &lines)
{
    pending.append(lines.constData(), size_t(lines.size()));
    if (pending.size() >= pieceSize)
        read(false);
}

void AliasReadBack::read(bool last)
{
    const size_t taken = AliasRecords::split(pending.data(), pending.size(), last,
                                             [this](std::string_view line, size_t, bool) { logicalLine(line); });
    pending.erase(0, taken);
}

void AliasReadBack::logicalLine(std::string_view line)
{
    if (readPlain(line, &key, &value)) {
        take(key, value);
        return;
    }
    const AliasEntry entry = AliasRecords::entry(line);
    if (entry.line != 0)
        take(entry.name, entry.value);
}
