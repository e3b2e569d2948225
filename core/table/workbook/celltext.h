#ifndef CELLTEXT_H
#define CELLTEXT_H

#include <QtGlobal>

#include <string_view>

// What a cell's UTF-8 text holds: its first control character (a C0 one
// but tab, DEL or a C1 one; -1 for none, and then its length in UTF-16
// units, as a CSV line's is counted), whether it is all ASCII, and if so
// whether it holds a double quote or a blank (a space or a tab).
struct CellText
{
    int control = -1;
    qint64 length = 0;
    bool ascii = true;
    bool quote = false;
    bool blank = false;
};

// The text looked at a word at a time: most cells are ASCII without a
// control character, and a large sheet has millions of them.
CellText scanned(std::string_view text);

// As QChar::isSpace below U+0080.
inline bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

#endif // CELLTEXT_H
