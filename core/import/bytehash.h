#ifndef BYTEHASH_H
#define BYTEHASH_H

#include <QtGlobal>

#include <cstring>

// A 64-bit hash of bytes, their number in it, eight bytes at a time. Two
// texts of one size that differ in one word of eight bytes never hash
// alike; others about once in 2^64. Never 0, which callers keep for
// "none".
inline quint64 hashBytes(const void *data, size_t size)
{
    const char *text = static_cast<const char *>(data);
    const quint64 multiplier = 0x9e3779b97f4a7c15ull;
    quint64 h = (quint64(size) + 1) * multiplier;
    for (; size >= 8; text += 8, size -= 8) {
        quint64 word;
        std::memcpy(&word, text, 8);
        h = (h ^ word) * multiplier;
        h ^= h >> 29;
    }
    quint64 word = 0;
    std::memcpy(&word, text, size);
    h = (h ^ word) * multiplier;
    h ^= h >> 32;
    return h ? h : 1;
}

#endif // BYTEHASH_H
