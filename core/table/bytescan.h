#ifndef BYTESCAN_H
#define BYTESCAN_H

#include <QtEndian>
#include <QtGlobal>

// Tests on eight bytes of text at a time, for the loops that look at every
// byte of a large table. Each answers a mask with the high bit set in the
// bytes it found; the first of them is exact, later ones may be too many.
namespace ByteScan {

constexpr quint64 ones = 0x0101010101010101ull;
constexpr quint64 highs = 0x8080808080808080ull;

inline quint64 load(const char *text)
{
    return qFromLittleEndian<quint64>(text);
}

// The bytes below n (at most 0x80).
inline quint64 below(quint64 word, uchar n)
{
    return (word - ones * n) & ~word & highs;
}

inline quint64 equal(quint64 word, uchar c)
{
    return below(word ^ (ones * c), 1);
}

// Where the first byte found stands among the eight.
inline int first(quint64 mask)
{
    return int(qCountTrailingZeroBits(mask) / 8);
}

} // namespace ByteScan

#endif // BYTESCAN_H
