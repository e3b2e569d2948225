#include "core/aliases/aliasname.h"
#include "core/aliases/aliasnamefold.h"

namespace {

// The traits of each ASCII character, looked up: names are read for
// every alias of a large table.
struct AsciiTraits
{
    unsigned char of[128] = {};

    constexpr AsciiTraits()
    {
        for (int c = 0; c < 0x20; ++c)
            of[c] = NeedsQuotes;
        of[0x7f] = NeedsQuotes;
        for (const char c : "()<>[]%,;:\\\" ")
            of[int(c)] = NeedsQuotes;
        of[int('@')] = NeedsQuotes | HoldsAt;
        of[int('%')] = NeedsQuotes | HoldsRouting;
        of[int('!')] = HoldsRouting;
        of[int('\t')] = NeedsQuotes | NeedsFolding | HoldsTab;
        for (int c = 'A'; c <= 'Z'; ++c)
            of[c] = NeedsFolding;
    }
};

constexpr AsciiTraits ascii;

} // namespace

unsigned aliasNameTraits(QStringView name)
{
    // A line that starts with "#" is a comment: such a name is kept in quotes.
    unsigned traits = name.startsWith(QLatin1Char('#')) ? unsigned(NeedsQuotes) : 0u;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        if (u < 0x80) {
            traits |= ascii.of[u];
            continue;
        }
        // Beyond ASCII, letters may fold (É, ß) and blanks be quoted.
        traits |= NeedsFolding | PastAscii;
        if (c.isSpace() || c.category() == QChar::Other_Control)
            traits |= NeedsQuotes;
    }
    return traits;
}

unsigned aliasNameTraits(const char *name, int size)
{
    unsigned traits = size > 0 && name[0] == '#' ? unsigned(NeedsQuotes) : 0u;
    for (int i = 0; i < size; ++i) {
        const uchar u = uchar(name[i]);
        if (u >= 0x80)
            return aliasNameTraits(QString::fromUtf8(name, size));
        traits |= ascii.of[u];
    }
    return traits;
}

QString quotedAliasName(const QString &name)
{
    if (!(aliasNameTraits(name) & NeedsQuotes))
        return name;
    QString quoted;
    quoted.reserve(name.size() + 4);
    quoted += QLatin1Char('"');
    for (const QChar c : name) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

QString aliasNameKey(const QString &name)
{
    if (!(aliasNameTraits(name) & NeedsFolding))
        return name;
    QString key = foldAliasName(name);
    key.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return key;
}
