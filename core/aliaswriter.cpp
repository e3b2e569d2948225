#include "core/conversion.h"
#include "core/aliasdiff.h"
#include "core/printable.h"
#include "core/safereplace.h"
#include "core/samelines.h"
#include "core/textencoding.h"
#include "core/timing.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QScopedPointer>

#include <algorithm>
#include <new>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace {

// Writes lines of UTF-8 in the locale's encoding, checking every write: a
// stream would let a short write (a full disk) pass without a word, and
// put "?" for a character the encoding can't hold. In a UTF-8 locale the
// bytes go out as they are.
class CheckedWriter
{
public:
    explicit CheckedWriter(QFileDevice *file)
        : file(file),
          encoding(TextEncoding::locale())
    {
        if (!encoding.isUtf8())
            encoder.reset(new TextEncoder(encoding));
        text.reserve(chunkSize + (1 << 16));
    }

    // Where the next line goes: append it, then call lineDone().
    QByteArray &buffer() { return text; }
    void lineDone()
    {
        text += '\n';
        ++lineCount;
        if (text.size() >= chunkSize)
            writeOut();
    }
    void writeLine(const QString &line)
    {
        text += line.toUtf8();
        lineDone();
    }

    // What follows is compared with the old file's lines.
    void startBody(SameLines *old)
    {
        writeOut();
        sameLines = old;
    }

    // How many bytes followed the header.
    qint64 bodySize() const { return bodyBytes; }

    // Writes what is left and flushes the file; answers why that failed,
    // or an empty string.
    QString finish()
    {
        writeOut();
        if (!failure.isEmpty())
            return failure;
        if (file->flush())
            return QString();
        // A write cut short leaves no error text of its own.
        return Conversion::tr("a write failed or was cut short (is the disk full?)");
    }

private:
    void writeOut()
    {
        if (failure.isEmpty() && encoder) {
            const QString wide = QString::fromUtf8(text);
            encoded.resize(0); // keeps its room
            const int bad = encoder->encode(wide, encoded);
            failure = bad >= 0 ? unencodable(wide, bad) : write(encoded);
        } else if (failure.isEmpty()) {
            failure = write(text);
        }
        text.resize(0); // keeps its room
        firstLine = lineCount + 1;
    }

    QString write(const QByteArray &bytes)
    {
        if (file->write(bytes) != bytes.size())
            return Conversion::tr("a write failed or was cut short (is the disk full?)");
        startWriteback();
        if (sameLines) {
            sameLines->compare(bytes);
            bodyBytes += bytes.size();
        }
        return QString();
    }

    // The file is synced to the disk before it replaces the old one; the
    // disk starts on what is written while the rest is made, so that the
    // sync finds little left to do.
    void startWriteback()
    {
#ifdef Q_OS_LINUX
        if (!file->flush())
            return;
        const qint64 end = file->pos();
        ::sync_file_range(file->handle(), writtenBack, end - writtenBack, SYNC_FILE_RANGE_WRITE);
        writtenBack = end;
#endif
    }

    // Names the line of the text that holds the character at, which the
    // encoding can't encode, and the character.
    QString unencodable(const QString &text, int at) const
    {
        // A surrogate pair is one character.
        const int length = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(at, length);
        return Conversion::tr("its line %1 holds \"%2\" (U+%3), which the output encoding %4 can't encode")
                .arg(firstLine + int(std::count(text.cbegin(), text.cbegin() + at, QLatin1Char('\n'))))
                .arg(printable(character))
                .arg(QString::number(character.toUcs4().value(0), 16).toUpper().rightJustified(4, QLatin1Char('0')))
                .arg(encoding.name());
    }

    static constexpr int chunkSize = 1 << 20;
    QFileDevice *file;
    TextEncoding encoding;
    QScopedPointer<TextEncoder> encoder; // for another encoding than UTF-8
    QByteArray encoded;
    QByteArray text;
    SameLines *sameLines = nullptr;
    qint64 bodyBytes = 0;
    qint64 writtenBack = 0;
    int lineCount = 0;
    int firstLine = 1; // the file's line number of the first line of text
    QString failure;
};

} // namespace

AliasDiff Conversion::changesTo(const QString &path, qint64 size) const
{
    int next = 0;
    return AliasDiff::compare(path, [this, &next] {
        QByteArray piece;
        while (next < output.size() && piece.size() < (1 << 20)) {
            appendLine(piece, output.at(next++));
            piece += '\n';
        }
        return piece;
    }, size);
}

// Writes path (by default "aliases" in the working directory): a five-line
// header, then the lines of the last load. The file is replaced whole or
// not at all, so a failed or refused write leaves the old file as it was.
bool Conversion::makeAliases(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    QString target;
    QString error = refusalReason();
    if (error.isEmpty())
        error = SafeReplace::replaceTarget(path, target);
    QSaveFile file(target);
    if (error.isEmpty() && !file.open(QIODevice::WriteOnly | QIODevice::Text))
        error = tr("can't open it to write (%1)").arg(file.errorString());
    if (error.isEmpty())
        error = SafeReplace::settleOpenedFile(file, target);
    // Found before the old file goes, told after the new one is in place.
    AliasDiff changes;

    report(Message::Info, 0, QString());
    report(Message::Info, 0, QStringLiteral("**"));
    report(Message::Info, 0, QStringLiteral("** aliases"));

    if (error.isEmpty()) {
        try {
            CheckedWriter out(&file);
            out.writeLine(QStringLiteral("#"));
            out.writeLine(QStringLiteral("#aliases made by quillet"));
            // A file name may hold a line break; none may start a line here.
            out.writeLine(QStringLiteral("#   from ") + printable(csvFileName));
            out.writeLine(QStringLiteral("#   on   ")
                          + QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")));
            out.writeLine(QStringLiteral("#"));
            SameLines sameLines(target);
            out.startBody(&sameLines);
            for (int i = 0; i < output.size(); ++i) {
                if ((i & 0xfff) == 0)
                    progressed(Stage::Writing, i, output.size());
                appendLine(out.buffer(), output.at(i));
                out.lineDone();
            }
            // Without a commit the temporary file goes and the old file stays.
            error = out.finish();
            if (error.isEmpty()) {
                QElapsedTimer comparing;
                comparing.start();
                changes = sameLines.allSame() ? AliasDiff::unchanged() : changesTo(target, out.bodySize());
                qCDebug(lcTiming, "compare with the old file: %lld ms", comparing.elapsed());
            }
            if (error.isEmpty() && !file.commit())
                error = file.errorString();
        } catch (const std::bad_alloc &) {
            // Without a commit the old file stays.
            error = tr("memory ran out");
        }
    }

    lastWriteFailed = !error.isEmpty();
    if (lastWriteFailed) {
        report(Message::Error, 0, tr("\"%1\" was not written: %2. The old file is unchanged.")
                                          .arg(QDir::toNativeSeparators(path), error));
    } else {
        messages += changes.messages();
        report(Message::Info, 0, QStringLiteral("** Finished"));
    }
    report(Message::Info, 0, QStringLiteral("**"));
    report(Message::Info, 0, QString());
    qCDebug(lcTiming, "write aliases: %lld ms", timer.elapsed());
    return !lastWriteFailed;
}
