#ifndef VALIDUTF8_H
#define VALIDUTF8_H

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstring>

// Whether the mail system takes text as UTF-8: it ignores a line that is not.
// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
inline bool isValidUtf8(const char *text, size_t n)
{
    const uchar *s = reinterpret_cast<const uchar *>(text);
    const uchar *end = s + n;
    while (s < end) {
        // Runs of ASCII, eight bytes at a time.
        if (end - s >= 8) {
            uint64_t word;
            std::memcpy(&word, s, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                s += 8;
                continue;
            }
        }
        const uchar c = *s++;
        if (c < 0x80)
            continue;
        int tail;
        uchar low = 0x80, high = 0xbf;
        if (c >= 0xc2 && c <= 0xdf) {
            tail = 1;
        } else if (c >= 0xe0 && c <= 0xef) {
            tail = 2;
            if (c == 0xe0)
                low = 0xa0;
            else if (c == 0xed)
                high = 0x9f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            tail = 3;
            if (c == 0xf0)
                low = 0x90;
            else if (c == 0xf4)
                high = 0x8f;
        } else {
            return false;
        }
        if (end - s < tail || *s < low || *s > high)
            return false;
        for (int i = 1; i < tail; ++i) {
            if ((s[i] & 0xc0) != 0x80)
                return false;
        }
        s += tail;
    }
    return true;
}

#endif // VALIDUTF8_H
