/*
 * Wraps ICU's converters. A TextEncoding is no more than two names, found by named();
 * openConverter() makes a new converter from them for each decoder or encoder, which owns it until
 * it is destroyed. A converter carries state from call to call, so one decoder should serve one
 * stream, fed in order. The encoding set in place of the locale's is shared by the whole process
 * and guarded by a mutex.
 */
#include "core/textencoding.h"

#include <unicode/ucnv.h>

#include <mutex>

namespace {

std::mutex localeMutex;
// Not valid as long as nothing stands in for the locale's encoding.
TextEncoding localeOverride;

} // namespace

TextEncoding TextEncoding::named(const QByteArray &name)
{
    TextEncoding encoding;
    // ICU opens its default converter for an empty name.
    if (name.trimmed().isEmpty())
        return encoding;
    UErrorCode error = U_ZERO_ERROR;
    UConverter *converter = ucnv_open(name.constData(), &error);
    if (U_FAILURE(error))
        return encoding;
    // The name ICU returns belongs to the converter, so it is copied before the converter is
    // closed.
    encoding.converterName = ucnv_getName(converter, &error);
    ucnv_close(converter);
    if (U_FAILURE(error)) {
        encoding.converterName.clear();
        return encoding;
    }
    // The MIME name where there is one: "ISO-8859-1", not "ISO_8859-1:1987".
    for (const char *standard : { "MIME", "IANA" }) {
        // ICU functions do nothing when handed an error that is already set, so a miss under MIME
        // must be cleared before IANA is tried.
        error = U_ZERO_ERROR;
        const char *known = ucnv_getStandardName(name.constData(), standard, &error);
        if (U_SUCCESS(error) && known) {
            encoding.standardName = QString::fromLatin1(known);
            return encoding;
        }
    }
    // ICU knows the encoding but neither standard names it, so it keeps the name it was asked for
    // by.
    encoding.standardName = QString::fromLatin1(name);
    return encoding;
}

QStringList TextEncoding::knownNames()
{
    QStringList names;
    const int32_t count = ucnv_countAvailable();
    for (int32_t i = 0; i < count; ++i) {
        UErrorCode error = U_ZERO_ERROR;
        UEnumeration *aliases = ucnv_openStandardNames(ucnv_getAvailableName(i), "IANA", &error);
        if (U_FAILURE(error))
            continue;
        while (const char *alias = uenum_next(aliases, nullptr, &error)) {
            if (U_FAILURE(error))
                break;
            names.append(QString::fromLatin1(alias).toLower());
        }
        uenum_close(aliases);
    }
    names.sort();
    // Names that differed in case alone have become equal by now.
    names.removeDuplicates();
    return names;
}

TextEncoding TextEncoding::utf8()
{
    // Looked up once, on the first call; later calls copy the result.
    static const TextEncoding encoding = named("UTF-8");
    return encoding;
}

TextEncoding TextEncoding::locale()
{
    {
        // The lock covers the override alone. The locale's own encoding below is a static, which
        // the language initializes once even when threads race for it.
        std::lock_guard<std::mutex> lock(localeMutex);
        if (localeOverride.isValid())
            return localeOverride;
    }
    static const TextEncoding encoding = [] {
        const TextEncoding found = named(ucnv_getDefaultName());
        // Should ICU not know its own default name, UTF-8 is used, so the result does not depend
        // on that lookup.
        return found.isValid() ? found : utf8();
    }();
    return encoding;
}

void TextEncoding::setLocale(const TextEncoding &encoding)
{
    std::lock_guard<std::mutex> lock(localeMutex);
    localeOverride = encoding;
}

TextEncoding TextEncoding::fromByteOrderMark(const QByteArray &bytes, int *markSize)
{
    // UTF-32 first: its little-endian mark starts as UTF-16's does.
    static const struct
    {
        // The UTF-32 marks contain zero bytes and need their length given: as plain C strings, ff
        // fe 00 00 would end after two bytes and match UTF-16LE text.
        QByteArray mark;
        const char *name;
    } marks[] = {
        { QByteArray("\xef\xbb\xbf"), "UTF-8" },
        { QByteArray("\xff\xfe\x00\x00", 4), "UTF-32LE" },
        { QByteArray("\x00\x00\xfe\xff", 4), "UTF-32BE" },
        { QByteArray("\xff\xfe"), "UTF-16LE" },
        { QByteArray("\xfe\xff"), "UTF-16BE" },
    };
    for (const auto &m : marks) {
        // For ff fe 00 00 the UTF-32LE entry matches with size 4; ff fe 41 00 gets past it and
        // matches UTF-16LE with size 2.
        if (bytes.startsWith(m.mark)) {
            *markSize = m.mark.size();
            return named(m.name);
        }
    }
    *markSize = 0;
    return TextEncoding();
}

UConverter *TextEncoding::openConverter() const
{
    UErrorCode error = U_ZERO_ERROR;
    // An encoding that is none is treated as UTF-8. The caller has to close the converter, and
    // must expect null when ICU can't open it.
    UConverter *converter = ucnv_open(isValid() ? converterName.constData() : "UTF-8", &error);
    if (U_FAILURE(error))
        return nullptr;
    // By default ICU puts in substitute characters; these callbacks make it stop with an error
    // instead.
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    return converter;
}

TextDecoder::TextDecoder(const TextEncoding &encoding) : converter(encoding.openConverter()) { }

TextDecoder::~TextDecoder()
{
    if (converter)
        ucnv_close(converter);
}

bool TextDecoder::decode(const char *data, int size, QString &out, bool last)
{
    if (!converter)
        return false;
    int at = out.size();
    const char *source = data;
    const char *const sourceEnd = data + size;
    // Bytes of a character begun in the piece before may come out too.
    int room = size + 16;
    for (;;) {
        out.resize(at + room);
        // Taken anew in each round, because resizing may move the string's buffer.
        UChar *const begin = reinterpret_cast<UChar *>(out.data()) + at;
        UChar *target = begin;
        UErrorCode error = U_ZERO_ERROR;
        ucnv_toUnicode(converter, &target, begin + room, &source, sourceEnd, nullptr, last, &error);
        at += int(target - begin);
        // ICU has moved source past what it consumed and keeps output that did not fit inside the
        // converter, so the next round carries on from there. With 40 bytes left, it gets room for
        // 56 units.
        if (error == U_BUFFER_OVERFLOW_ERROR) {
            room = int(sourceEnd - source) + 16;
            continue;
        }
        out.resize(at);
        if (U_FAILURE(error)) {
            // Drops the half-read character, so that a later call starts clean; the text decoded
            // before the bad bytes stays in out.
            ucnv_resetToUnicode(converter);
            return false;
        }
        return true;
    }
}

TextEncoder::TextEncoder(const TextEncoding &encoding) : converter(encoding.openConverter()) { }

TextEncoder::~TextEncoder()
{
    if (converter)
        ucnv_close(converter);
}

int TextEncoder::encode(const QString &text, QByteArray &out)
{
    // Without a converter the answer is 0, a failure at the first character, even for an empty
    // text.
    if (!converter)
        return 0;
    const UChar *const begin = reinterpret_cast<const UChar *>(text.constData());
    const UChar *source = begin;
    const UChar *const sourceEnd = begin + text.size();
    int at = out.size();
    // ICU's bound for the worst case, with a reserve for shift sequences; the loop below still
    // copes with an overflow.
    int room = UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(converter));
    for (;;) {
        out.resize(at + room);
        char *const start = out.data() + at;
        char *target = start;
        UErrorCode error = U_ZERO_ERROR;
        // The flush argument is true because text is complete: half a surrogate pair at its end is
        // an error, not something to wait for.
        ucnv_fromUnicode(converter, &target, start + room, &source, sourceEnd, nullptr, true, &error);
        at += int(target - start);
        if (error == U_BUFFER_OVERFLOW_ERROR) {
            room *= 2;
            continue;
        }
        out.resize(at);
        if (U_FAILURE(error)) {
            // The source stands past the character that stopped it.
            UChar invalid[4];
            // Goes in as the room in invalid and comes back as the number of units that could not
            // be encoded.
            int8_t length = 4;
            UErrorCode ignored = U_ZERO_ERROR;
            ucnv_getInvalidUChars(converter, invalid, &length, &ignored);
            // The reset also forgets the invalid units, so they have to be fetched before it.
            ucnv_resetFromUnicode(converter);
            // For "ab" and a euro sign in ISO-8859-1, source stands at 3 and length is 1, which
            // gives 2. A character outside the BMP in the same place takes two units: 4 - 2 is 2
            // again.
            return int(source - begin) - (U_SUCCESS(ignored) ? length : 1);
        }
        return -1;
    }
}
