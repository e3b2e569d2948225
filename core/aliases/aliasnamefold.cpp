#include "core/aliases/aliasnamefold.h"

#include <algorithm>
#include <iterator>

namespace {

struct Folding
{
    char32_t from;
    const char16_t *to;
};

// Where the mail system's folding differs from QChar's simple one: the
// letters that fold to several (ß to "ss", the ligatures, Greek with iota
// subscript) and the letters newer than Qt's Unicode tables. Read off
// postalias on Debian 12 for every letter that changes under folding.
const Folding specialFoldings[] = {
    { 0x00DF, u"ss" },
    { 0x0130, u"i\u0307" },
    { 0x0149, u"\u02BCn" },
    { 0x01F0, u"j\u030C" },
    { 0x0390, u"\u03B9\u0308\u0301" },
    { 0x03B0, u"\u03C5\u0308\u0301" },
    { 0x0587, u"\u0565\u0582" },
    { 0x1E96, u"h\u0331" },
    { 0x1E97, u"t\u0308" },
    { 0x1E98, u"w\u030A" },
    { 0x1E99, u"y\u030A" },
    { 0x1E9A, u"a\u02BE" },
    { 0x1E9E, u"ss" },
    { 0x1F50, u"\u03C5\u0313" },
    { 0x1F52, u"\u03C5\u0313\u0300" },
    { 0x1F54, u"\u03C5\u0313\u0301" },
    { 0x1F56, u"\u03C5\u0313\u0342" },
    { 0x1F80, u"\u1F00\u03B9" },
    { 0x1F81, u"\u1F01\u03B9" },
    { 0x1F82, u"\u1F02\u03B9" },
    { 0x1F83, u"\u1F03\u03B9" },
    { 0x1F84, u"\u1F04\u03B9" },
    { 0x1F85, u"\u1F05\u03B9" },
    { 0x1F86, u"\u1F06\u03B9" },
    { 0x1F87, u"\u1F07\u03B9" },
    { 0x1F88, u"\u1F00\u03B9" },
    { 0x1F89, u"\u1F01\u03B9" },
    { 0x1F8A, u"\u1F02\u03B9" },
    { 0x1F8B, u"\u1F03\u03B9" },
    { 0x1F8C, u"\u1F04\u03B9" },
    { 0x1F8D, u"\u1F05\u03B9" },
    { 0x1F8E, u"\u1F06\u03B9" },
    { 0x1F8F, u"\u1F07\u03B9" },
    { 0x1F90, u"\u1F20\u03B9" },
    { 0x1F91, u"\u1F21\u03B9" },
    { 0x1F92, u"\u1F22\u03B9" },
    { 0x1F93, u"\u1F23\u03B9" },
    { 0x1F94, u"\u1F24\u03B9" },
    { 0x1F95, u"\u1F25\u03B9" },
    { 0x1F96, u"\u1F26\u03B9" },
    { 0x1F97, u"\u1F27\u03B9" },
    { 0x1F98, u"\u1F20\u03B9" },
    { 0x1F99, u"\u1F21\u03B9" },
    { 0x1F9A, u"\u1F22\u03B9" },
    { 0x1F9B, u"\u1F23\u03B9" },
    { 0x1F9C, u"\u1F24\u03B9" },
    { 0x1F9D, u"\u1F25\u03B9" },
    { 0x1F9E, u"\u1F26\u03B9" },
    { 0x1F9F, u"\u1F27\u03B9" },
    { 0x1FA0, u"\u1F60\u03B9" },
    { 0x1FA1, u"\u1F61\u03B9" },
    { 0x1FA2, u"\u1F62\u03B9" },
    { 0x1FA3, u"\u1F63\u03B9" },
    { 0x1FA4, u"\u1F64\u03B9" },
    { 0x1FA5, u"\u1F65\u03B9" },
    { 0x1FA6, u"\u1F66\u03B9" },
    { 0x1FA7, u"\u1F67\u03B9" },
    { 0x1FA8, u"\u1F60\u03B9" },
    { 0x1FA9, u"\u1F61\u03B9" },
    { 0x1FAA, u"\u1F62\u03B9" },
    { 0x1FAB, u"\u1F63\u03B9" },
    { 0x1FAC, u"\u1F64\u03B9" },
    { 0x1FAD, u"\u1F65\u03B9" },
    { 0x1FAE, u"\u1F66\u03B9" },
    { 0x1FAF, u"\u1F67\u03B9" },
    { 0x1FB2, u"\u1F70\u03B9" },
    { 0x1FB3, u"\u03B1\u03B9" },
    { 0x1FB4, u"\u03AC\u03B9" },
    { 0x1FB6, u"\u03B1\u0342" },
    { 0x1FB7, u"\u03B1\u0342\u03B9" },
    { 0x1FBC, u"\u03B1\u03B9" },
    { 0x1FC2, u"\u1F74\u03B9" },
    { 0x1FC3, u"\u03B7\u03B9" },
    { 0x1FC4, u"\u03AE\u03B9" },
    { 0x1FC6, u"\u03B7\u0342" },
    { 0x1FC7, u"\u03B7\u0342\u03B9" },
    { 0x1FCC, u"\u03B7\u03B9" },
    { 0x1FD2, u"\u03B9\u0308\u0300" },
    { 0x1FD3, u"\u03B9\u0308\u0301" },
    { 0x1FD6, u"\u03B9\u0342" },
    { 0x1FD7, u"\u03B9\u0308\u0342" },
    { 0x1FE2, u"\u03C5\u0308\u0300" },
    { 0x1FE3, u"\u03C5\u0308\u0301" },
    { 0x1FE4, u"\u03C1\u0313" },
    { 0x1FE6, u"\u03C5\u0342" },
    { 0x1FE7, u"\u03C5\u0308\u0342" },
    { 0x1FF2, u"\u1F7C\u03B9" },
    { 0x1FF3, u"\u03C9\u03B9" },
    { 0x1FF4, u"\u03CE\u03B9" },
    { 0x1FF6, u"\u03C9\u0342" },
    { 0x1FF7, u"\u03C9\u0342\u03B9" },
    { 0x1FFC, u"\u03C9\u03B9" },
    { 0x2C2F, u"\u2C5F" },
    { 0xA7C0, u"\uA7C1" },
    { 0xA7D0, u"\uA7D1" },
    { 0xA7D6, u"\uA7D7" },
    { 0xA7D8, u"\uA7D9" },
    { 0xFB00, u"ff" },
    { 0xFB01, u"fi" },
    { 0xFB02, u"fl" },
    { 0xFB03, u"ffi" },
    { 0xFB04, u"ffl" },
    { 0xFB05, u"st" },
    { 0xFB06, u"st" },
    { 0xFB13, u"\u0574\u0576" },
    { 0xFB14, u"\u0574\u0565" },
    { 0xFB15, u"\u0574\u056B" },
    { 0xFB16, u"\u057E\u0576" },
    { 0xFB17, u"\u0574\u056D" },
    { 0x10570, u"\U00010597" },
    { 0x10571, u"\U00010598" },
    { 0x10572, u"\U00010599" },
    { 0x10573, u"\U0001059A" },
    { 0x10574, u"\U0001059B" },
    { 0x10575, u"\U0001059C" },
    { 0x10576, u"\U0001059D" },
    { 0x10577, u"\U0001059E" },
    { 0x10578, u"\U0001059F" },
    { 0x10579, u"\U000105A0" },
    { 0x1057A, u"\U000105A1" },
    { 0x1057C, u"\U000105A3" },
    { 0x1057D, u"\U000105A4" },
    { 0x1057E, u"\U000105A5" },
    { 0x1057F, u"\U000105A6" },
    { 0x10580, u"\U000105A7" },
    { 0x10581, u"\U000105A8" },
    { 0x10582, u"\U000105A9" },
    { 0x10583, u"\U000105AA" },
    { 0x10584, u"\U000105AB" },
    { 0x10585, u"\U000105AC" },
    { 0x10586, u"\U000105AD" },
    { 0x10587, u"\U000105AE" },
    { 0x10588, u"\U000105AF" },
    { 0x10589, u"\U000105B0" },
    { 0x1058A, u"\U000105B1" },
    { 0x1058C, u"\U000105B3" },
    { 0x1058D, u"\U000105B4" },
    { 0x1058E, u"\U000105B5" },
    { 0x1058F, u"\U000105B6" },
    { 0x10590, u"\U000105B7" },
    { 0x10591, u"\U000105B8" },
    { 0x10592, u"\U000105B9" },
    { 0x10594, u"\U000105BB" },
    { 0x10595, u"\U000105BC" },
};

void appendFolded(QString &out, char32_t c)
{
    const auto special = std::lower_bound(std::begin(specialFoldings), std::end(specialFoldings), c,
                                          [](const Folding &f, char32_t key) { return f.from < key; });
    if (special != std::end(specialFoldings) && special->from == c) {
        out += QString::fromUtf16(special->to);
        return;
    }
    const uint folded = QChar::toCaseFolded(uint(c));
    if (QChar::requiresSurrogates(folded)) {
        out += QChar(QChar::highSurrogate(folded));
        out += QChar(QChar::lowSurrogate(folded));
    } else {
        out += QChar(ushort(folded));
    }
}

} // namespace

QString foldAliasName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    const int size = name.size();
    for (int i = 0; i < size; ++i) {
        const ushort u = name.at(i).unicode();
        if (u < 0x80) {
            out += QChar(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u);
        } else if (QChar::isHighSurrogate(u) && i + 1 < size && name.at(i + 1).isLowSurrogate()) {
            appendFolded(out, QChar::surrogateToUcs4(u, name.at(i + 1).unicode()));
            ++i;
        } else {
            appendFolded(out, u);
        }
    }
    return out;
}
