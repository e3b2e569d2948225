#ifndef ALIASRECORDS_H
#define ALIASRECORDS_H

#include "core/aliases/aliasesfile.h"

#include <cstring>
#include <string>
#include <string_view>

// The logical lines of an aliases file, gathered as AliasesFile gathers
// them: a line and its continuation lines, without the comment and blank
// lines between. Two equal logical lines are the same alias to the mail
// system, so a comparison of two files needs to read as the mail system
// reads them only the lines that differ; what it needs of the others is the
// key each is stored under, which key() finds without the whole reading for
// the usual line.
namespace AliasRecords {

// The C library's isspace in the "C" locale, as the reader has it.
inline bool isLineSpace(uchar c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Calls take(line, at, joined) for each logical line of text in order: at
// is where the line starts in text; a joined line (continued, or with
// comment lines between) is given joined in a buffer of its own, reused.
// Unless last, the line still open at the end (more may continue it) and a
// line without its line break are left; answers where these start, from
// where text is to be given again with what follows.
template<typename Take>
size_t split(const char *text, size_t size, bool last, Take &&take)
{
    const char *p = text;
    const char *const end = text + size;
    const char *start = nullptr;
    size_t length = 0;
    bool joined = false;
    static thread_local std::string line;
    const auto close = [&] {
        if (start)
            take(joined ? std::string_view(line) : std::string_view(start, length), size_t(start - text), joined);
        start = nullptr;
    };
    while (p < end) {
        const char *newline = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        if (!newline && !last)
            break;
        const char *lineEnd = newline ? newline : end;
        const char *q = p;
        while (q < lineEnd && isLineSpace(uchar(*q)))
            ++q;
        if (q < lineEnd && *q != '#') {
            if (start && isLineSpace(uchar(*p))) {
                if (!joined) {
                    line.assign(start, length);
                    joined = true;
                }
                line.append(p, size_t(lineEnd - p));
            } else {
                close();
                start = p;
                length = size_t(lineEnd - p);
                joined = false;
            }
        }
        p = newline ? newline + 1 : end;
    }
    if (!last && start)
        return size_t(start - text);
    close();
    return size_t(p - text);
}

// The folded name (UTF-8) of the alias the mail system takes from a
// logical line, into key; false when it takes none from it.
bool key(std::string_view line, std::string &key);

// The alias the mail system takes from a logical line (none: line 0).
AliasEntry entry(std::string_view line);

} // namespace AliasRecords

#endif // ALIASRECORDS_H
