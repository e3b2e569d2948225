#ifndef STRINGITEM_H
#define STRINGITEM_H

#include <QByteArray>
#include <QString>

#include <string_view>

class XmlElement;

// The text of a shared or inline string of an .xlsx (an si or is element):
// its runs, without the phonetic ones (rPh) that only guide pronunciation.
// It is handed what lies within the item, as it is parsed.
class StringItem
{
public:
    void clear();
    void startElement(const XmlElement &element);
    // False when the element that ends is the item itself.
    bool endElement();
    void characters(std::string_view text);
    QString text() const;
    // Appends the text, in UTF-8.
    void appendTo(QByteArray &block) const;

private:
    QByteArray utf8;
    int nested = 0;  // runs and such within the item
    int skipped = 0; // depth within an element left out whole
    bool inText = false;
};

// Excel writes characters that XML can't hold as _xHHHH_ (and a "_x" of
// the text itself as _x005F_x); the text as it is meant.
QString unescapedText(const QString &text);

#endif // STRINGITEM_H
