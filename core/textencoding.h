#ifndef TEXTENCODING_H
#define TEXTENCODING_H

#include <QByteArray>
#include <QString>
#include <QStringList>

struct UConverter;

// A text encoding that ICU knows (the library the mail system and QtCore
// use for Unicode), by any of its names: "latin1", "windows-1252",
// "iso-8859-15", "koi8-r", "shift_jis", "UTF-16LE". Nothing is replaced
// silently: decoding stops at the first bytes the encoding does not allow,
// encoding at the first character it can't hold.
class TextEncoding
{
public:
    TextEncoding() = default; // none: isValid() is false

    // The encoding called name, or none when ICU knows no such name.
    static TextEncoding named(const QByteArray &name);
    // The names by which the IANA registers the encodings ICU has, in
    // small letters ("latin1", "shift_jis", "utf-8"), sorted: what a
    // shell completes after --encoding.
    static QStringList knownNames();
    static TextEncoding utf8();
    // The encoding of the locale (what ICU takes from LC_CTYPE), unless
    // another was set for it.
    static TextEncoding locale();
    // Stands in for the locale's encoding from now on; none: the locale's
    // own again.
    static void setLocale(const TextEncoding &encoding);
    // What a byte-order mark at the start of bytes names (UTF-8, UTF-16 or
    // UTF-32, either byte order), and the mark's size; none without a mark.
    static TextEncoding fromByteOrderMark(const QByteArray &bytes, int *markSize);

    bool isValid() const { return !converterName.isEmpty(); }
    bool isUtf8() const { return converterName == "UTF-8"; }
    // The name people know it by ("ISO-8859-1" for "latin1").
    QString name() const { return standardName; }

private:
    friend class TextDecoder;
    friend class TextEncoder;
    UConverter *openConverter() const;

    QByteArray converterName; // ICU's own
    QString standardName;
};

// Decodes text piece by piece; a character may span two pieces.
class TextDecoder
{
public:
    explicit TextDecoder(const TextEncoding &encoding);
    ~TextDecoder();
    TextDecoder(const TextDecoder &) = delete;
    TextDecoder &operator=(const TextDecoder &) = delete;

    // Appends the text of the size bytes at data to out. False at bytes
    // that are not valid in the encoding: out then ends where they start.
    // With last, no bytes follow, so a character cut short is not valid.
    bool decode(const char *data, int size, QString &out, bool last = false);

private:
    UConverter *converter;
};

// Encodes text, with no byte-order mark.
class TextEncoder
{
public:
    explicit TextEncoder(const TextEncoding &encoding);
    ~TextEncoder();
    TextEncoder(const TextEncoder &) = delete;
    TextEncoder &operator=(const TextEncoder &) = delete;

    // Appends text in the encoding to out; where in text the first
    // character stands that the encoding can't hold, or -1 when it holds
    // them all.
    int encode(const QString &text, QByteArray &out);

private:
    UConverter *converter;
};

#endif // TEXTENCODING_H
