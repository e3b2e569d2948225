#include "core/aliases/aliasrecords.h"
#include "core/aliases/aliastokenizer.h"
#include "core/aliases/validutf8.h"

#include <cstring>

namespace {

// As AliasesFile has it: the C library's isspace in the "C" locale.
inline bool isLineSpace(uchar c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

void AliasRecords::split(const char *text, size_t size)
{
    const char *p = text;
    const char *const end = text + size;
    // The logical line open: in text, or joined once continued.
    const char *start = nullptr;
    size_t length = 0;
    std::string *line = nullptr;
    auto close = [&] {
        if (start)
            records.push_back(line ? std::string_view(*line) : std::string_view(start, length));
        start = nullptr;
        line = nullptr;
    };
    while (p < end) {
        const char *newline = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *lineEnd = newline ? newline : end;
        const char *q = p;
        while (q < lineEnd && isLineSpace(uchar(*q)))
            ++q;
        if (q < lineEnd && *q != '#') {
            if (start && isLineSpace(uchar(*p))) {
                if (!line) {
                    joined.emplace_back(start, length);
                    line = &joined.back();
                }
                line->append(p, size_t(lineEnd - p));
            } else {
                close();
                start = p;
                length = size_t(lineEnd - p);
            }
        }
        p = newline ? newline + 1 : end;
    }
    close();
}

void AliasRecords::clear()
{
    records.clear();
    joined.clear();
}

bool AliasRecords::key(std::string_view record, std::string &key)
{
    using namespace AliasTokens;
    // The usual line: a name of plain ASCII letters and the like, a colon
    // right after it, members with no comment in them, all of it UTF-8
    // without a NUL. Its key is the name with ASCII letters lowered, and
    // every blank that follows the colon ends a token of its members.
    const size_t n = record.size();
    size_t colon = 0;
    while (colon < n && uchar(record[colon]) < 0x80 && classes.of[uchar(record[colon])] == WordChar)
        ++colon;
    if (colon > 0 && colon < n && record[colon] == ':') {
        bool member = false, plain = true, ascii = true;
        for (size_t i = colon + 1; i < n && plain; ++i) {
            const uchar c = uchar(record[i]);
            member = member || classes.of[c] != SpaceChar;
            ascii = ascii && c < 0x80;
            plain = c != '(' && c != 0;
        }
        if (plain && member && (ascii || isValidUtf8(record.data(), n))) {
            key.assign(record.data(), colon);
            for (char &c : key) {
                if (c >= 'A' && c <= 'Z')
                    c = char(c + ('a' - 'A'));
            }
            return true;
        }
    }
    const AliasEntry read = entry(record);
    if (read.line == 0)
        return false;
    const QByteArray name = read.name.toUtf8();
    key.assign(name.constData(), size_t(name.size()));
    return true;
}

AliasEntry AliasRecords::entry(std::string_view record)
{
    AliasesFile file;
    file.parse(QByteArray::fromRawData(record.data(), int(record.size())));
    return file.entries().isEmpty() ? AliasEntry() : file.entries().constFirst();
}
