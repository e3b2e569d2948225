#include "core/table/workbook/xmlparser.h"
#include "core/table/workbook/readahead.h"

#include <QIODevice>

#include <libxml/parser.h>
#include <libxml/SAX2.h>

#include <cstring>

namespace {

// Blocks that stay in the processor's cache while parsed, and few enough
// that handing them from the thread that unpacks them costs little: each
// is a wakeup of one thread or the other.
constexpr int blockSize = 1 << 18;

std::string_view valueOf(const unsigned char **attribute)
{
    return std::string_view(reinterpret_cast<const char *>(attribute[3]), size_t(attribute[4] - attribute[3]));
}

} // namespace

XmlElement::XmlElement(const unsigned char *uri, const unsigned char *name, int attributeCount,
                       const unsigned char **attributes, KnownNamespaces *known)
    : name(reinterpret_cast<const char *>(name)),
      uri(uri),
      attributeCount(attributeCount),
      attributeList(attributes),
      known(known)
{
}

bool XmlElement::equals(const unsigned char *text, std::string_view s)
{
    if (!text)
        return s.empty();
    if (s.empty())
        return text[0] == 0;
    return text[0] == uchar(s[0]) && std::strncmp(reinterpret_cast<const char *>(text), s.data(), s.size()) == 0
            && text[s.size()] == 0;
}

bool XmlElement::inNamespace(const unsigned char *uri, std::string_view ns) const
{
    if (!uri || ns.empty())
        return equals(uri, ns);
    for (int i = 0; i < known->count; ++i) {
        if (known->uris[i] == uri && known->names[i] == ns.data())
            return true;
    }
    if (!equals(uri, ns))
        return false;
    if (known->count < KnownNamespaces::size) {
        known->uris[known->count] = uri;
        known->names[known->count] = ns.data();
        ++known->count;
    }
    return true;
}

const unsigned char **XmlElement::find(std::string_view ns, std::string_view local) const
{
    // Each: local name, prefix, URI, value, end of the value.
    for (int i = 0; i < attributeCount; ++i) {
        const unsigned char **attribute = attributeList + 5 * i;
        if (equals(attribute[0], local) && inNamespace(attribute[2], ns))
            return attribute;
    }
    return nullptr;
}

std::string_view XmlElement::attribute(std::string_view ns, std::string_view local) const
{
    const unsigned char **attribute = find(ns, local);
    return attribute ? valueOf(attribute) : std::string_view();
}

std::string_view XmlElement::attributeValue(int i) const
{
    return valueOf(attributeList + 5 * i);
}

std::string_view XmlElement::namespacedAttribute(std::string_view local) const
{
    for (int i = 0; i < attributeCount; ++i) {
        const unsigned char **attribute = attributeList + 5 * i;
        if (equals(attribute[0], local) && !equals(attribute[2], {}))
            return valueOf(attribute);
    }
    return std::string_view();
}

struct XmlParser::Callbacks
{
    static void startElement(void *self, const xmlChar *name, const xmlChar *, const xmlChar *uri, int,
                             const xmlChar **, int attributeCount, int, const xmlChar **attributes)
    {
        auto *parser = static_cast<XmlParser *>(self);
        if (parser->outcome != Read) {
            // After an error that does not end the parsing by itself.
            xmlStopParser(parser->context);
            return;
        }
        const XmlElement element(uri, name, attributeCount, attributes, &parser->namespaces);
        if (!parser->handler.startElement(element))
            parser->stop(Stopped);
    }

    static void endElement(void *self, const xmlChar *, const xmlChar *, const xmlChar *)
    {
        auto *parser = static_cast<XmlParser *>(self);
        if (parser->outcome == Read && !parser->handler.endElement())
            parser->stop(Stopped);
    }

    static void characters(void *self, const xmlChar *text, int size)
    {
        auto *parser = static_cast<XmlParser *>(self);
        if (parser->outcome == Read
            && !parser->handler.characters(std::string_view(reinterpret_cast<const char *>(text), size_t(size))))
            parser->stop(Stopped);
    }

    static void documentType(void *self, const xmlChar *, const xmlChar *, const xmlChar *)
    {
        static_cast<XmlParser *>(self)->stop(DocumentType);
    }

    // libxml2 2.12 made the error const; this takes either.
    template<typename Error>
    static void structuredError(void *self, Error *error)
    {
        auto *parser = static_cast<XmlParser *>(self);
        // Warnings (a namespace URI that is no URI, ...) pass.
        if (error->level >= XML_ERR_ERROR && parser->outcome == Read)
            parser->fail(Malformed, QString::fromUtf8(error->message).trimmed(), error->line);
    }
};

XmlParser::XmlParser(XmlHandler &handler) : handler(handler)
{
    // Once, before any thread parses.
    static const bool initialized = (xmlInitParser(), true);
    Q_UNUSED(initialized);
}

XmlParser::~XmlParser()
{
    if (context)
        xmlFreeParserCtxt(context);
}

void XmlParser::fail(Result result, const QString &text, int at)
{
    outcome = result;
    error = text;
    line = at;
}

void XmlParser::stop(Result result)
{
    if (outcome == Read)
        outcome = result;
    xmlStopParser(context);
}

// The parser pulls the document from here as it goes: a pull parser costs
// about a tenth less than one that is pushed blocks, which must look ahead
// in each for where its elements end.
struct XmlParser::Source
{
    explicit Source(ReadAhead *blocks) : blocks(blocks) { }
    explicit Source(const QByteArray &document) : block(document) { }

    static int read(void *self, char *buffer, int size)
    {
        auto *source = static_cast<Source *>(self);
        while (source->at == source->block.size()) {
            if (!source->blocks || !source->blocks->next(&source->block)) {
                source->failed = source->blocks && source->blocks->failed();
                return source->failed ? -1 : 0;
            }
            source->at = 0;
        }
        const int n = qMin(size, source->block.size() - source->at);
        std::memcpy(buffer, source->block.constData() + source->at, size_t(n));
        source->at += n;
        return n;
    }

    ReadAhead *blocks = nullptr;
    QByteArray block;
    int at = 0;
    bool failed = false; // reading the device failed
};

bool XmlParser::parse(Source &source)
{
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = Callbacks::startElement;
    sax.endElementNs = Callbacks::endElement;
    sax.characters = Callbacks::characters;
    sax.ignorableWhitespace = Callbacks::characters;
    sax.cdataBlock = Callbacks::characters;
    sax.internalSubset = Callbacks::documentType;
    sax.serror = Callbacks::structuredError;
    outcome = Read;
    error.clear();
    line = 0;
    // The addresses of the last document's names may be those of others now.
    namespaces.count = 0;
    if (context)
        xmlFreeParserCtxt(context);
    // The first bytes tell the encoding.
    context = xmlCreateIOParserCtxt(&sax, this, Source::read, nullptr, &source, XML_CHAR_ENCODING_NONE);
    if (!context) {
        fail(Malformed, tr("out of memory"), 0);
        return false;
    }
    // Entities decoded in attribute values too; there is no document type
    // to declare others, and nothing is fetched.
    xmlCtxtUseOptions(context, XML_PARSE_NOENT | XML_PARSE_NONET);
    xmlParseDocument(context);
    if (outcome != Read)
        return false;
    if (!context->wellFormed) {
        fail(Malformed, tr("not well-formed"), xmlSAX2GetLineNumber(context));
        return false;
    }
    return true;
}

bool XmlParser::parse(QIODevice *device)
{
    ReadAhead blocks(device, blockSize);
    Source source(&blocks);
    const bool parsed = parse(source);
    if (source.failed) {
        fail(Malformed, device->errorString(), xmlSAX2GetLineNumber(context));
        return false;
    }
    return parsed;
}

bool XmlParser::parse(const QByteArray &document)
{
    Source source(document);
    return parse(source);
}
