#include "core/aliases/deliverytargets.h"
#include "core/aliases/aliastokenizer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace AliasTokens;

namespace {

// What a target is, from the text its address stands for.
DeliveryTarget target(const char *s, size_t n)
{
    static const char include[] = ":include:";
    const size_t prefix = sizeof(include) - 1;
    DeliveryTarget made;
    size_t skip = 0;
    if (n > 0 && s[0] == '|') {
        made.kind = DeliveryTarget::Command;
        skip = 1;
    } else if (n > 0 && s[0] == '/') {
        made.kind = DeliveryTarget::File;
    } else if (n >= prefix && qstrnicmp(s, include, prefix) == 0) {
        made.kind = DeliveryTarget::Include;
        skip = prefix;
    }
    // Nearly every target is ASCII, made here in one piece; any other is
    // decoded whole, as a byte-order mark within it is kept only then.
    if (std::all_of(s, s + n, [](char c) { return uchar(c) < 0x80; }))
        made.text = QLatin1String(s + skip, int(n - skip));
    else
        made.text = QString::fromUtf8(s, int(n)).mid(int(skip));
    return made;
}

// What a usual value may hold: blanks, bytes past ASCII, and printable
// ASCII but the operators of the rest of the grammar.
constexpr struct Usual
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

bool isUsual(const QByteArray &value)
{
    return std::all_of(value.cbegin(), value.cend(), [](char c) { return usual.byte[uchar(c)]; });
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
    if (!isUsual(value))
        return false;
    const char *const s = value.constData();
    const char *const end = s + value.size();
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

DeliveryTargets deliveryTargets(const QByteArray &value)
{
    DeliveryTargets targets;
    // Room for a few: a list grown one by one is taken anew for each.
    targets.reserve(4);
    forEachAddress(value, [&targets](const std::string &text) { targets.append(target(text.data(), text.size())); });
    return targets;
}

DeliveryTargets deliveryTargets(const QString &value)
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
    // Usual values read a comma and what comes before it alike wherever they
    // stand: only what follows the last comma of the text both start with
    // is compared.
    if (isUsual(bytes) && isUsual(otherBytes)) {
        const auto differ = std::mismatch(bytes.cbegin(), bytes.cend(), otherBytes.cbegin(), otherBytes.cend());
        const size_t comma = std::string_view(bytes.constData(), size_t(differ.first - bytes.cbegin())).rfind(',');
        if (comma != std::string_view::npos) {
            const int from = int(comma) + 1;
            return targetBytes(QByteArray::fromRawData(bytes.constData() + from, bytes.size() - from))
                    == targetBytes(QByteArray::fromRawData(otherBytes.constData() + from, otherBytes.size() - from));
        }
    }
    return targetBytes(bytes) == targetBytes(otherBytes);
}
