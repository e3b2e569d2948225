#include "core/aliases/aliasrecords.h"
#include "core/aliases/aliastokenizer.h"
#include "core/aliases/validutf8.h"

#include <cstdint>

namespace {

bool isAscii(const char *s, size_t n)
{
    uint64_t high = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, s + i, 8);
        high |= word;
    }
    for (; i < n; ++i)
        high |= uchar(s[i]);
    return (high & 0x8080808080808080ull) == 0;
}

} // namespace

bool AliasRecords::key(std::string_view line, std::string &key)
{
    using namespace AliasTokens;
    // The usual line: a name of plain ASCII letters and the like, a colon
    // right after it, members with no comment in them, all of it UTF-8
    // without a NUL. Its key is the name with ASCII letters lowered; any
    // printable character after the colon starts a member.
    const char *s = line.data();
    const size_t n = line.size();
    size_t colon = 0;
    while (colon < n && uchar(s[colon]) < 0x80 && classes.of[uchar(s[colon])] == WordChar)
        ++colon;
    if (colon > 0 && colon < n && s[colon] == ':') {
        size_t member = colon + 1;
        while (member < n && (uchar(s[member]) <= ' ' || uchar(s[member]) == 0x7f) && s[member] != 0)
            ++member;
        const char *rest = s + colon + 1;
        const size_t restSize = n - colon - 1;
        if (member < n && s[member] != 0 && !std::memchr(rest, '(', restSize) && !std::memchr(rest, 0, restSize)
            && (isAscii(rest, restSize) || isValidUtf8(s, n))) {
            key.assign(s, colon);
            for (char &c : key) {
                if (c >= 'A' && c <= 'Z')
                    c = char(c + ('a' - 'A'));
            }
            return true;
        }
    }
    const AliasEntry read = entry(line);
    if (read.line == 0)
        return false;
    key.assign(read.key.constData(), size_t(read.key.size()));
    return true;
}

AliasEntry AliasRecords::entry(std::string_view line)
{
    AliasesFile file;
    file.parse(QByteArray::fromRawData(line.data(), int(line.size())));
    return file.entries().isEmpty() ? AliasEntry() : file.entries().constFirst();
}
