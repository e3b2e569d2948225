#include "core/table/workbook/celltext.h"

#include <cstring>

namespace {

constexpr quint64 eachByte = 0x0101010101010101ull;
constexpr quint64 highBits = 0x8080808080808080ull;

// Whether a byte of word, all of whose bytes are below 0x80, is below n.
inline bool anyBelow(quint64 word, uchar n)
{
    return ((word - eachByte * n) & ~word & highBits) != 0;
}

inline bool anyEqual(quint64 word, uchar c)
{
    return anyBelow(word ^ (eachByte * c), 1);
}

void scanBytes(std::string_view text, CellText &cell)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const uchar byte = uchar(text[i]);
        if (byte < 0x80) {
            if ((byte < 0x20 && byte != '\t') || byte == 0x7f) {
                cell.control = byte;
                return;
            }
            ++cell.length;
            cell.quote = cell.quote || byte == '"';
            cell.blank = cell.blank || byte == ' ' || byte == '\t';
            continue;
        }
        cell.ascii = false;
        // U+0080 to U+009F are C2 80 to C2 9F.
        if (byte == 0xc2 && i + 1 < text.size() && uchar(text[i + 1]) <= 0x9f) {
            cell.control = uchar(text[i + 1]);
            return;
        }
        // A character starts with any byte but a continuation byte; one
        // of four bytes is two UTF-16 units.
        if ((byte & 0xc0) != 0x80)
            ++cell.length;
        if (byte >= 0xf0)
            ++cell.length;
    }
}

} // namespace

CellText scanned(std::string_view text)
{
    CellText cell;
    size_t at = 0;
    while (at < text.size()) {
        // The last bytes padded with a letter, which changes nothing.
        quint64 word = 0x4141414141414141ull;
        const size_t size = qMin<size_t>(8, text.size() - at);
        std::memcpy(&word, text.data() + at, size);
        if (word & highBits) {
            // The rest byte by byte, the characters of several bytes whole.
            scanBytes(text.substr(at), cell);
            return cell;
        }
        if (anyBelow(word, 0x20) || anyEqual(word, 0x7f)) {
            // A tab, or a control character.
            scanBytes(text.substr(at, size), cell);
            if (cell.control >= 0)
                return cell;
        } else {
            cell.length += qint64(size);
            cell.quote = cell.quote || anyEqual(word, '"');
            cell.blank = cell.blank || anyEqual(word, ' ');
        }
        at += size;
    }
    return cell;
}
