#ifndef ALIASTOKENIZER_H
#define ALIASTOKENIZER_H

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

// The mail system's reading of an alias line as RFC 822 tokens, shared by
// the reader of aliases files and by what decides how a member is written.
namespace AliasTokens {

// What a byte is to the tokenizer: a blank between tokens, a token of its
// own (RFC 822's specials and the |, % and ! that the mail system adds), a
// control character (which a word may hold but is then stored quoted), or
// any other character of a word.
enum CharClass : uchar { WordChar, ControlChar, SpaceChar, OperatorChar };

struct CharClasses
{
    CharClass of[256] = {};
    constexpr CharClasses()
    {
        for (int c = 0; c < 256; ++c)
            of[c] = c < 0x20 || c == 0x7f ? ControlChar : WordChar;
        for (const char *c = " \t\r\n"; *c; ++c)
            of[uchar(*c)] = SpaceChar;
        for (const char *c = "|%!()<>@,;:\\\".[]"; *c; ++c)
            of[uchar(*c)] = OperatorChar;
    }
};
inline constexpr CharClasses classes;

// Printable ASCII but a blank and the bytes given: what a member may be
// made of to be spelled, and stored, just as it stands.
struct PrintableExcept
{
    bool byte[256] = {};
    constexpr PrintableExcept(const char *excluded)
    {
        for (int c = 0x21; c < 0x7f; ++c)
            byte[c] = true;
        for (; *excluded; ++excluded)
            byte[uchar(*excluded)] = false;
    }
};

// The usual line: a name of ASCII word characters, a colon, blanks, and
// members of printable ASCII that the mail system spells as they stand
// (a blank too, one between two words), each followed by ", " but the
// last. Its value is the text after the blanks, as the mail system
// spells it; colon is where the name ends.
// Given nonAscii, the members may also hold bytes past ASCII (words to
// the mail system, as letters are), and it tells whether they do: the
// caller then checks that they are UTF-8.
inline bool isUsualLine(const char *s, size_t n, size_t *colon, size_t *value, bool *nonAscii = nullptr)
{
    static constexpr PrintableExcept plain("\"\\,;()<>[]");
    size_t at = 0;
    while (at < n && uchar(s[at]) < 0x80 && classes.of[uchar(s[at])] == WordChar)
        ++at;
    if (at == 0 || at == n || s[at] != ':')
        return false;
    *colon = at++;
    while (at < n && (s[at] == ' ' || s[at] == '\t'))
        ++at;
    *value = at;
    bool high = false;
    for (;;) {
        const size_t member = at;
        for (; at < n; ++at) {
            // Nearly every byte is plain: it is asked first.
            const uchar c = uchar(s[at]);
            if (plain.byte[c])
                continue;
            if (c >= 0x80 && nonAscii)
                high = true;
            else if (c != ' ' || at == member || at + 1 == n || classes.of[uchar(s[at - 1])] != WordChar
                     || classes.of[uchar(s[at + 1])] != WordChar)
                break; // else one blank between two words, as the mail system spells it
        }
        if (at == member)
            return false;
        if (at == n)
            break;
        if (s[at] != ',' || at + 1 == n || s[at + 1] != ' ')
            return false;
        at += 2;
    }
    if (nonAscii)
        *nonAscii = high;
    return true;
}

enum TokenType { Atom = 256, Quoted, Comment, Literal };

struct Token
{
    int type; // one of TokenType, or the operator character
    // Its text: in the line when the line spells it so, else in the
    // tokenizer's buffer.
    const char *text;
    size_t size;
    // Where it starts in the line scanned.
    size_t at;
};

inline bool isWord(int type)
{
    return type >= Atom;
}

// A growing buffer written through a pointer: small appends cost no call,
// and growing it clears nothing.
template<typename T>
class Buffer
{
public:
    // Room for at least size items; answers where to write.
    T *reserve(size_t size)
    {
        if (capacity < size || !items) {
            capacity = std::max({ size, 2 * capacity, size_t(64) });
            items.reset(new T[capacity]);
        }
        return items.get();
    }

private:
    std::unique_ptr<T[]> items;
    size_t capacity = 0;
};

// Splits a line into RFC 822 tokens and spells them back, as the mail
// system does. Its buffers are kept from line to line.
class Tokenizer
{
public:
    // Blanks separate tokens, a backslash takes the next character as it
    // is, "..." and [...] are one token each, (...) is a comment that may
    // nest. The tokens point into s, which must outlive them.
    void scan(const char *s, size_t n)
    {
        // Every token takes at least one character.
        Token *const first = store.reserve(n);
        Token *out = first;
        lineSize = n;
        // A token's text is never longer than what it was read from.
        char *w = copies.reserve(n);
        size_t i = 0;
        while (i < n) {
            const uchar c = uchar(s[i]);
            const CharClass kind = classes.of[c];
            if (kind == SpaceChar) {
                ++i;
                continue;
            }
            const size_t from = i;
            if (c == '(') {
                i = commentEnd(s, n, i);
                *out++ = Token{ Comment, s + from, i - from, from };
            } else if (c == '"' || c == '[') {
                const char stop = c == '"' ? '"' : ']';
                const int type = c == '"' ? Quoted : Literal;
                size_t run = ++i;
                while (run < n && s[run] != stop && s[run] != '\\' && s[run] != '\t' && s[run] != '\r')
                    ++run;
                if (run < n && s[run] == stop) {
                    *out++ = Token{ type, s + i, run - i, from };
                    i = run + 1;
                } else {
                    const char *text = w;
                    i = quoted(s, n, i, stop, w);
                    *out++ = Token{ type, text, size_t(w - text), from };
                }
            } else if (kind == OperatorChar && c != '\\') {
                *out++ = Token{ int(c), s + i, 1, from };
                ++i;
            } else {
                size_t run = i;
                while (run < n && classes.of[uchar(s[run])] == WordChar)
                    ++run;
                if (run == n || (classes.of[uchar(s[run])] != ControlChar && s[run] != '\\')) {
                    *out++ = Token{ Atom, s + i, run - i, from };
                    i = run;
                } else {
                    const char *text = w;
                    bool needsQuotes = false;
                    i = word(s, n, i, w, &needsQuotes);
                    *out++ = Token{ needsQuotes ? Quoted : Atom, text, size_t(w - text), from };
                }
            }
        }
        tokens = first;
        count = size_t(out - first);
    }

    size_t count = 0;
    const Token &operator[](size_t i) const { return tokens[i]; }

    // Tokens from to to as the text they stand for, as a name is: quotes
    // and escapes gone, one blank between words.
    std::pair<char *, size_t> internalize(size_t from, size_t to)
    {
        char *const begin = name.reserve(lineSize + 3 * (to - from));
        char *o = begin;
        for (size_t i = from; i < to; ++i) {
            const Token &t = tokens[i];
            if (t.type == Literal)
                *o++ = '[';
            if (isWord(t.type)) {
                std::memcpy(o, t.text, t.size);
                o += t.size;
            } else {
                *o++ = char(t.type);
            }
            if (t.type == Literal)
                *o++ = ']';
            if (needsSpace(i, to))
                *o++ = ' ';
        }
        return { begin, size_t(o - begin) };
    }

    // Tokens from to to, quoted again for the next reader.
    std::pair<const char *, size_t> externalize(size_t from, size_t to)
    {
        // At most: every character escaped, two quotes and a blank each.
        char *const begin = spelling.reserve(2 * lineSize + 3 * (to - from));
        char *o = begin;
        for (size_t i = from; i < to; ++i) {
            const Token &t = tokens[i];
            switch (t.type) {
            case ',':
                *o++ = ',';
                *o++ = ' ';
                continue;
            case Atom:
            case Comment:
                std::memcpy(o, t.text, t.size);
                o += t.size;
                break;
            case Quoted:
                *o++ = '"';
                o = escaped(t, "\"\\\r\n", o);
                *o++ = '"';
                break;
            case Literal:
                *o++ = '[';
                o = escaped(t, "\\\r\n", o);
                *o++ = ']';
                break;
            default:
                *o++ = char(t.type);
            }
            if (needsSpace(i, to))
                *o++ = ' ';
        }
        return { begin, size_t(o - begin) };
    }

private:
    Buffer<Token> store;
    const Token *tokens = nullptr;

    // Where the comment starting at i ends: after its closing parenthesis,
    // nested ones and backslashes counted.
    static size_t commentEnd(const char *s, size_t n, size_t i)
    {
        int level = 0;
        while (i < n) {
            const char ch = s[i++];
            if (ch == '(') {
                ++level;
            } else if (ch == ')') {
                if (--level == 0)
                    break;
            } else if (ch == '\\') {
                if (i == n)
                    break;
                ++i;
            }
        }
        return i;
    }

    // Copies the inside of a quoted string or literal up to stop to w, the
    // backslashes gone and blanks made spaces; answers where it ended, past
    // stop.
    static size_t quoted(const char *s, size_t n, size_t i, char stop, char *&w)
    {
        while (i < n) {
            char ch = s[i++];
            if (ch == stop)
                break;
            if (ch == '\\') {
                if (i == n)
                    break;
                ch = s[i++];
            }
            *w++ = classes.of[uchar(ch)] == SpaceChar ? ' ' : ch;
        }
        return i;
    }

    // Copies a word up to a blank or an operator to w, the backslashes
    // gone; tells whether it holds what must be quoted (a blank, a control
    // character or an operator). Answers where it ended.
    static size_t word(const char *s, size_t n, size_t i, char *&w, bool *needsQuotes)
    {
        while (i < n) {
            char ch = s[i];
            CharClass kind = classes.of[uchar(ch)];
            if (ch == '\\') {
                if (++i == n)
                    break;
                ch = s[i];
                kind = classes.of[uchar(ch)];
            } else if (kind == SpaceChar || kind == OperatorChar) {
                break;
            }
            *needsQuotes = *needsQuotes || kind != WordChar;
            *w++ = kind == SpaceChar ? ' ' : ch;
            ++i;
        }
        return i;
    }

    // Whether a blank follows token i when the tokens end at end.
    bool needsSpace(size_t i, size_t end) const
    {
        if (i + 1 >= end)
            return false;
        const int type = tokens[i].type, next = tokens[i + 1].type;
        if (type == ',' || next == '<')
            return true;
        return isWord(type) && isWord(next);
    }

    static char *escaped(const Token &t, const char *special, char *o)
    {
        for (const char *c = t.text, *end = t.text + t.size; c < end; ++c) {
            if (*c && std::strchr(special, *c))
                *o++ = '\\';
            *o++ = *c;
        }
        return o;
    }

    size_t lineSize = 0;
    Buffer<char> copies;   // texts that backslashes or blanks changed
    Buffer<char> name;     // internalize's
    Buffer<char> spelling; // externalize's
};

} // namespace AliasTokens

#endif // ALIASTOKENIZER_H
