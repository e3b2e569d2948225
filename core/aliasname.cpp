#include "core/aliasname.h"

namespace {

bool needsQuotes(QChar c)
{
    const ushort u = c.unicode();
    // Letters, digits and the usual punctuation of local names first.
    if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '.' || u == '_')
        return false;
    switch (u) {
    case '(': case ')': case '<': case '>': case '[': case ']':
    case '@': case '%': case ',': case ';': case ':': case '\\': case '"':
        return true;
    default:
        return c.isSpace() || c.category() == QChar::Other_Control;
    }
}

} // namespace

bool aliasNameNeedsQuotes(QStringView name)
{
    for (const QChar c : name) {
        if (needsQuotes(c))
            return true;
    }
    return false;
}

QString quotedAliasName(const QString &name)
{
    if (!aliasNameNeedsQuotes(name))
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
    // Most names are lower-case ASCII already: no copy for them.
    bool plain = true;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        if (u >= 0x80 || (u >= 'A' && u <= 'Z') || u == '\t') {
            plain = false;
            break;
        }
    }
    if (plain)
        return name;
    // Upper case first, then lower: ß becomes ss as in the full folding,
    // which lower case alone would keep.
    QString key = name.toUpper().toLower();
    key.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return key;
}
