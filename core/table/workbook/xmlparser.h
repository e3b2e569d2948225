#ifndef XMLPARSER_H
#define XMLPARSER_H

#include <QCoreApplication>
#include <QString>

#include <string_view>

class QIODevice;
struct _xmlParserCtxt;

// An element as the parser hands it on: names and values in UTF-8, with
// entities and character references decoded, a namespace by its URI
// (empty for none), whatever prefix the file gives it.
class XmlElement
{
public:
    // Which namespaces the URIs at these addresses were found to be: the
    // parser keeps one copy of each URI, and a sheet names the same few
    // long ones millions of times.
    struct KnownNamespaces
    {
        static constexpr int size = 8;
        const unsigned char *uris[size];
        const char *names[size];
        int count = 0;
    };

    XmlElement(const unsigned char *uri, const unsigned char *name, int attributeCount,
               const unsigned char **attributes, KnownNamespaces *known);

    std::string_view name;

    bool is(std::string_view ns, std::string_view local) const { return name == local && inNamespace(uri, ns); }
    // The attribute's value; empty when it is not there.
    std::string_view attribute(std::string_view ns, std::string_view local) const;
    // The attributes one by one, for an element that looks at many: the
    // local name of attribute i, whether it is in ns, and its value.
    int attributes() const { return attributeCount; }
    std::string_view attributeName(int i) const { return reinterpret_cast<const char *>(attributeList[5 * i]); }
    bool attributeIn(int i, std::string_view ns) const { return inNamespace(attributeList[5 * i + 2], ns); }
    std::string_view attributeValue(int i) const;
    // The attribute called local in any namespace but none ("r:id", "x:id").
    std::string_view namespacedAttribute(std::string_view local) const;

private:
    // Whether text, which may be null for none, is s: a large sheet has
    // millions of names to compare, and most are told apart by their first
    // bytes.
    static bool equals(const unsigned char *text, std::string_view s);
    // Whether uri, which may be null for none, is that of ns.
    bool inNamespace(const unsigned char *uri, std::string_view ns) const;
    const unsigned char **find(std::string_view ns, std::string_view local) const;

    const unsigned char *uri;
    int attributeCount;
    const unsigned char **attributeList; // five pointers an attribute
    KnownNamespaces *known;
};

// What a document's reader does with it, told piece by piece. Text may
// come in several pieces. Returning false stops the parsing.
class XmlHandler
{
public:
    virtual bool startElement(const XmlElement &element) = 0;
    virtual bool endElement() = 0;
    virtual bool characters(std::string_view text) = 0;

protected:
    ~XmlHandler() = default;
};

// Parses an XML document through libxml2, as it is read, and hands its
// elements and text to a handler. A document that is not well-formed, or
// not namespace-well-formed, fails; so does one that declares a document
// type, which no workbook part does and which alone could declare
// entities, so that none is ever expanded or loaded.
//
//     XmlParser xml(handler);
//     if (!xml.parse(device)) ... xml.result(), xml.errorString(), xml.lineNumber()
class XmlParser
{
    Q_DECLARE_TR_FUNCTIONS(XmlParser)

public:
    enum Result { Read, Stopped, DocumentType, Malformed };

    explicit XmlParser(XmlHandler &handler);
    ~XmlParser();
    XmlParser(const XmlParser &) = delete;
    XmlParser &operator=(const XmlParser &) = delete;

    // True when the document was read to its end.
    bool parse(QIODevice *device);
    bool parse(const QByteArray &document);

    Result result() const { return outcome; }
    // Why a malformed document failed, and on which line (from 1).
    QString errorString() const { return error; }
    int lineNumber() const { return line; }

private:
    struct Source; // where the bytes come from
    bool parse(Source &source);
    void fail(Result result, const QString &text, int at);

    struct Callbacks; // what libxml2 calls back
    friend struct Callbacks;
    void stop(Result result);

    XmlHandler &handler;
    _xmlParserCtxt *context = nullptr;
    XmlElement::KnownNamespaces namespaces;
    Result outcome = Read;
    QString error;
    int line = 0;
};

#endif // XMLPARSER_H
