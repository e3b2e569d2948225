/*
 * Gathers the plain text of a string item from parser events, and resolves its escapes when the
 * text is asked for. startElement() and endElement() keep a small state that characters() goes by,
 * and clear() readies it for the next item.
 */
#include "core/table/workbook/stringitem.h"
#include "core/table/workbook/xmlparser.h"

void StringItem::clear()
{
    utf8.clear();
    nested = 0;
    skipped = 0;
    inText = false;
}

void StringItem::startElement(const XmlElement &element)
{
    // Only the text right within a t counts.
    if (skipped > 0 || inText)
        ++skipped;
    else if (element.name == "t")
        inText = true;
    else if (element.name == "rPh")
        skipped = 1;
    else
        ++nested;
}

bool StringItem::endElement()
{
    // Tested in this order because an element within a t leaves inText set while skipped counts
    // it. For r, t, /t, /r nested goes 1, 1, 1, 0, and the next end is the item's.
    if (skipped > 0)
        --skipped;
    else if (inText)
        inText = false;
    else if (nested > 0)
        --nested;
    else
        return false;
    return true;
}

void StringItem::characters(std::string_view text)
{
    if (inText && skipped == 0)
        utf8.append(text.data(), int(text.size()));
}

QString StringItem::text() const
{
    return unescapedText(QString::fromUtf8(utf8));
}

void StringItem::appendTo(QByteArray &block) const
{
    if (utf8.contains("_x"))
        block.append(text().toUtf8());
    else
        block.append(utf8);
}

QString unescapedText(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString plain;
    plain.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('_') && i + 6 < text.size() && text.at(i + 1) == QLatin1Char('x')
            && text.at(i + 6) == QLatin1Char('_')) {
            bool ok = false;
            const ushort code = text.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                // "_x005F_x0041_" gives "_" here and goes on at "x0041_", so the result is
                // "_x0041_" and not "A".
                plain.append(QChar(code));
                i += 6;
                continue;
            }
        }
        plain.append(text.at(i));
    }
    return plain;
}
