#include "core/aliases/aliasmember.h"

namespace {

const QLatin1String includePrefix(":include:");

// Characters that have a meaning of their own in an address list, looked
// up by byte: a table has millions of members.
struct Specials
{
    bool inTarget[256] = {};  // what a command, file or include must be quoted for
    bool inAddress[256] = {}; // what may make an address read otherwise
    bool inPhrase[256] = {};  // what the name of "Name <address>" must be quoted for
    bool inRoute[256] = {};   // what the address of "Name <address>" must not hold
    bool first[256] = {};     // first bytes of commands, files and includes

    constexpr Specials()
    {
        for (int c = 0; c <= 0x20; ++c)
            inTarget[c] = true;
        inTarget[0x7f] = true;
        for (const char c : "\"\\()<>@,;:[]")
            inTarget[uchar(c)] = c != 0;
        for (int c = 0; c < 256; ++c)
            inRoute[c] = inTarget[c] && c != '@' && c != ':';
        for (const char c : ",;\\[]()<>")
            inAddress[uchar(c)] = c != 0;
        for (const char c : ",;:\\\"<>")
            inPhrase[uchar(c)] = c != 0;
        first[uchar('|')] = first[uchar('/')] = first[uchar(':')] = true;
    }
};
constexpr Specials specials;

bool holdsAny(QStringView text, const bool (&set)[256])
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80 && set[c.unicode()])
            return true;
    }
    return false;
}

QString quoted(QStringView text)
{
    QString q;
    q.reserve(text.size() + 4);
    q += QLatin1Char('"');
    // The runs between the characters escaped are taken whole.
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\') || text[i] == QLatin1Char('"')) {
            q.append(text.mid(run, i - run));
            q += QLatin1Char('\\');
            run = i;
        }
    }
    q.append(text.mid(run));
    q += QLatin1Char('"');
    return q;
}

// Whether open and close pair up in text, none closed before it opened.
bool balanced(QStringView text, QChar open, QChar close)
{
    int depth = 0;
    for (const QChar c : text) {
        if (c == open)
            ++depth;
        else if (c == close && --depth < 0)
            return false;
    }
    return depth == 0;
}

bool allBalanced(QStringView text)
{
    return balanced(text, u'[', u']') && balanced(text, u'(', u')') && balanced(text, u'<', u'>');
}

} // namespace

bool isDeliveryTarget(QStringView member)
{
    return member.startsWith(QLatin1Char('|')) || member.startsWith(QLatin1Char('/'))
            || member.startsWith(includePrefix, Qt::CaseInsensitive);
}

bool mayNeedWrittenForm(const char *member, int size)
{
    if (size == 0)
        return false;
    if (specials.first[uchar(member[0])])
        return true;
    for (int i = 0; i < size; ++i) {
        if (specials.inAddress[uchar(member[i])])
            return true;
    }
    return false;
}

WrittenMember writtenMember(QStringView member)
{
    WrittenMember written;
    if (isDeliveryTarget(member)) {
        // An include's own colons are no trouble.
        const QStringView rest = member.startsWith(includePrefix, Qt::CaseInsensitive)
                ? member.mid(includePrefix.size())
                : member;
        if (holdsAny(rest, specials.inTarget)) {
            written.verdict = WrittenMember::Rewritten;
            written.text = quoted(member);
        }
        return written;
    }
    if (!holdsAny(member, specials.inAddress))
        return written;
    // "Name <address>": the name may hold what the address may not.
    const int open = member.lastIndexOf(QLatin1Char('<'));
    if (open > 0 && member.endsWith(QLatin1Char('>'))) {
        const QStringView phrase = member.left(open).trimmed();
        const QStringView address = member.mid(open + 1, member.size() - open - 2);
        if (!phrase.isEmpty() && !holdsAny(address, specials.inRoute)) {
            if (holdsAny(phrase, specials.inPhrase) || !allBalanced(phrase)) {
                written.verdict = WrittenMember::Rewritten;
                written.text = quoted(phrase) + QLatin1String(" <") + address.toString() + QLatin1Char('>');
            }
            return written;
        }
    }
    if (member.contains(u',') || member.contains(u';') || member.contains(u'\\') || !allBalanced(member))
        written.verdict = WrittenMember::Misread;
    return written;
}
