#include "core/aliases/deliverytargets.h"
#include "core/aliases/aliastokenizer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace AliasTokens;

namespace {

// What a target is, from the text its address stands for.
QString target(const char *s, size_t n)
{
    static const char include[] = ":include:";
    const size_t prefix = sizeof(include) - 1;
    const QString text = QString::fromUtf8(s, int(n));
    if (n > 0 && s[0] == '|')
        return QLatin1String("command:") + text.mid(1);
    if (n > 0 && s[0] == '/')
        return QLatin1String("file:") + text;
    if (n >= prefix && qstrnicmp(s, include, prefix) == 0)
        return QLatin1String("include:") + text.mid(int(prefix));
    return QLatin1String("address:") + text;
}

// The usual value: words and the operators that only join them (|, %, !,
// @ and .) between commas and blanks, without the quotes, comments,
// brackets, escapes, groups and routes of the rest of the grammar, and
// without control characters. Its addresses are read at once: each is the
// text between commas with its blanks left out, where a blank between two
// words starts another (two words are two addresses). Answers whether
// value is such a one; nothing is taken when it is not.
template<typename Take>
bool forEachUsualAddress(const QByteArray &value, std::string &text, Take take)
{
    // What a usual value may hold: blanks, bytes past ASCII, and printable
    // ASCII but the operators of the rest of the grammar.
    static constexpr struct Usual
    {
        bool byte[256] = {};
        constexpr Usual()
        {
            for (int c = 0x20; c < 0x7f; ++c)
                byte[c] = true;
            for (int c = 0x80; c < 0x100; ++c)
                byte[c] = true;
            for (const char *c = "()<>;:\\\"[]"; *c; ++c)
                byte[uchar(*c)] = false;
        }
    } usual;
    const char *const s = value.constData();
    const char *const end = s + value.size();
    for (const char *p = s; p < end; ++p) {
        if (!usual.byte[uchar(*p)])
            return false;
    }
    text.clear();
    bool afterWord = false; // the last byte taken is a word's
    for (const char *p = s; p < end;) {
        if (*p == ',') {
            if (!text.empty())
                take(text);
            text.clear();
            afterWord = false;
            ++p;
            continue;
        }
        const bool blank = *p == ' ';
        while (p < end && *p == ' ')
            ++p;
        if (p == end || *p == ',')
            continue;
        // A run up to the next blank or comma.
        const char *run = p;
        while (p < end && *p != ' ' && *p != ',')
            ++p;
        if (blank && afterWord && classes.of[uchar(*run)] == WordChar) {
            take(text);
            text.clear();
        }
        text.append(run, size_t(p - run));
        afterWord = classes.of[uchar(p[-1])] == WordChar;
    }
    if (!text.empty())
        take(text);
    return true;
}

// Calls take(text) with the text of each address of value that is not
// empty, in order.
// Take must not call it again.
template<typename Take>
void forEachAddress(const QByteArray &value, Take take)
{
    struct Scratch
    {
        Tokenizer tokenizer;
        std::vector<Token> tokens;
        std::vector<std::pair<int, int>> addresses;
        std::string text;
    };
    // Values are read by the thousand: the buffers for a short one are
    // kept from call to call; a long one gets its own, so that no large
    // buffer stays.
    static thread_local Scratch kept;
    Scratch own;
    Scratch &scratch = value.size() <= 4096 ? kept : own;
    if (forEachUsualAddress(value, scratch.text, take))
        return;
    Tokenizer &tokenizer = scratch.tokenizer;
    tokenizer.scan(value.constData(), size_t(value.size()));
    // Comments are set aside: they are no part of any address.
    std::vector<Token> &tokens = scratch.tokens;
    tokens.clear();
    tokens.reserve(tokenizer.count);
    for (size_t i = 0; i < tokenizer.count; ++i) {
        if (tokenizer[i].type != Comment)
            tokens.push_back(tokenizer[i]);
    }
    const auto type = [&tokens](int i) { return tokens[size_t(i)].type; };

    // The addresses are found from right to left, as the mail system finds
    // them: each is the tokens strictly between left and right.
    std::vector<std::pair<int, int>> &addresses = scratch.addresses;
    addresses.clear();
    const auto group = [&addresses](int left, int right) {
        if (left + 1 < right)
            addresses.emplace_back(left + 1, right);
    };
    enum { Word = 1, Group = 2 };
    int state = Word;
    int right = int(tokens.size());
    int i = right - 1;
    while (i >= 0) {
        const int t = type(i);
        if (t == ';') {
            // The end of a named group "name: members;".
            group(i, right);
            right = i;
            state = Group | Word;
        } else if (t == ':' && (state & Group)) {
            group(i, right);
            while (i >= 0 && type(i) != ',')
                --i;
            right = i;
            continue;
        } else if (t == '>') {
            // "phrase <address>": the address alone counts.
            group(i, right);
            right = i;
            while (i >= 0 && type(i) != '<')
                --i;
            group(i, right);
            while (i >= 0 && (isWord(type(i)) || !std::strchr(">;,:", type(i))))
                --i;
            right = i;
            state |= Word;
            continue;
        } else if (isWord(t)) {
            // Two words with nothing between them are two addresses.
            if (!(state & Word)) {
                group(i, right);
                right = i + 1;
            }
            state &= ~Word;
        } else if (t == ',') {
            group(i, right);
            right = i;
            state |= Word;
        } else {
            state |= Word;
        }
        --i;
    }
    group(-1, right);
    std::reverse(addresses.begin(), addresses.end());

    std::string &text = scratch.text;
    for (const auto &address : addresses) {
        text.clear();
        for (int k = address.first; k < address.second; ++k) {
            const Token &token = tokens[size_t(k)];
            if (token.type == Literal)
                text += '[';
            if (isWord(token.type))
                text.append(token.text, token.size);
            else
                text += char(token.type);
            if (token.type == Literal)
                text += ']';
        }
        if (!text.empty())
            take(text);
    }
}

// The targets of value as bytes: each its kind, its text and a NUL.
std::string targetBytes(const QByteArray &value)
{
    static const char include[] = ":include:";
    const size_t prefix = sizeof(include) - 1;
    std::string targets;
    forEachAddress(value, [&targets](const std::string &text) {
        if (text[0] == '|' || text[0] == '/') {
            targets += text;
        } else if (text.size() >= prefix && qstrnicmp(text.data(), include, prefix) == 0) {
            targets += ':';
            targets.append(text, prefix, std::string::npos);
        } else {
            targets += 'a';
            targets += text;
        }
        targets += '\0';
    });
    return targets;
}

} // namespace

QStringList deliveryTargets(const QByteArray &value)
{
    QStringList targets;
    forEachAddress(value, [&targets](const std::string &text) { targets.append(target(text.data(), text.size())); });
    return targets;
}

QStringList deliveryTargets(const QString &value)
{
    return deliveryTargets(value.toUtf8());
}

bool sameDeliveryTargets(const QString &value, const QString &other)
{
    return sameDeliveryTargets(value.toUtf8(), other.toUtf8());
}

bool sameDeliveryTargets(const QByteArray &bytes, const QByteArray &otherBytes)
{
    // A text's byte-order mark may be lost on its way into a string, and
    // a NUL would run two targets together.
    const auto plain = [](const QByteArray &b) { return !b.contains('\xef') && !b.contains('\0'); };
    if (!plain(bytes) || !plain(otherBytes))
        return deliveryTargets(bytes) == deliveryTargets(otherBytes);
    return targetBytes(bytes) == targetBytes(otherBytes);
}

QString targetAsMember(const QString &target)
{
    const int colon = target.indexOf(QLatin1Char(':'));
    const QStringView kind = QStringView(target).left(colon);
    const QString text = target.mid(colon + 1);
    if (kind == QLatin1String("command"))
        return QLatin1Char('|') + text;
    if (kind == QLatin1String("include"))
        return QLatin1String(":include:") + text;
    return text;
}
