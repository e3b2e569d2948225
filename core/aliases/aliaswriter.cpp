#include "core/aliases/aliaswriter.h"
#include "core/printable.h"
#include "core/files/safereplace.h"
#include "core/aliases/samelines.h"
#include "core/aliases/concurrentdiff.h"
#include "core/textencoding.h"
#include "core/timing.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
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
    // Every byte written is compared with the old file at oldPath (when
    // there is one) as well; from the first difference on, the lines go to
    // the comparison of aliases as they are written.
    // oldProblem: why an old file that is there can't be read.
    CheckedWriter(QFileDevice *file, const QString &oldPath, const QString &oldProblem)
        : file(file),
          encoding(TextEncoding::locale()),
          oldPath(oldPath),
          oldProblem(oldProblem),
          sameLines(oldPath)
    {
        if (!encoding.isUtf8()) {
            encoder.reset(new TextEncoder(encoding));
            // The comparison reads UTF-8, the old file is in the
            // encoding: all lines go to it.
            if (!oldPath.isEmpty())
                comparison.reset(new ConcurrentDiff(oldPath));
        }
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

    // What follows is the body, after the header.
    void startBody()
    {
        writeOut();
        inBody = true;
    }

    // How many bytes followed the header.
    qint64 bodySize() const { return bodyBytes; }

    // After finish(): whether the file written is the old one, its
    // header's date aside.
    bool allSame() { return sameLines.allSame(); }
    // After finish(): what the file written changes against the old one;
    // progress hears of the bytes compared while it waits.
    AliasDiff changes(const std::function<void(qint64, qint64)> &progress)
    {
        if (oldPath.isEmpty())
            return oldProblem.isEmpty() ? AliasDiff() : AliasDiff::skipped(oldProblem);
        // The old file is longer: all lines written were its own.
        if (!comparison)
            comparison.reset(new ConcurrentDiff(oldPath, sameLines.sameFrom(), sameLines.sameTo()));
        return comparison->finish(progress);
    }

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
        return AliasWriter::tr("a write failed or was cut short (is the disk full?)");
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
        // The comparison gets a copy of its own, no larger than the lines.
        if (failure.isEmpty() && inBody && comparison)
            comparison->take(QByteArray(text.constData() + differsAt, text.size() - differsAt));
        differsAt = 0;
        text.resize(0); // keeps its room
        firstLine = lineCount + 1;
    }

    QString write(const QByteArray &bytes)
    {
        if (file->write(bytes) != bytes.size())
            return AliasWriter::tr("a write failed or was cut short (is the disk full?)");
        startWriteback();
        const int differs = sameLines.compare(bytes);
        if (differs >= 0 && !comparison) {
            // What came before the first difference is the old file's.
            comparison.reset(new ConcurrentDiff(oldPath, sameLines.sameFrom(), sameLines.sameTo()));
            differsAt = differs;
        }
        if (inBody)
            bodyBytes += bytes.size();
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
        return AliasWriter::tr("its line %1 holds \"%2\" (U+%3), which the output encoding %4 can't encode")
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
    QString oldPath;
    QString oldProblem;
    SameLines sameLines;
    QScopedPointer<ConcurrentDiff> comparison;
    int differsAt = 0; // where in the text the lines compared start
    bool inBody = false;
    qint64 bodyBytes = 0;
    qint64 writtenBack = 0;
    int lineCount = 0;
    int firstLine = 1; // the file's line number of the first line of text
    QString failure;
};

} // namespace

AliasDiff AliasWriter::changesTo(const QString &path, qint64 size) const
{
    if (progress)
        progress(Step::Comparing, 0, lines.size());
    // The old file is indexed while the lines are made.
    ConcurrentDiff comparison(path, size);
    const AliasDiff::Pieces pieces = lines.pieces([this](qint64 done, qint64 total) {
        if (progress)
            progress(Step::Comparing, done, total);
    });
    // Copies no larger than the lines, so that the pieces keep their buffer
    // (let go of before the next is made).
    for (QByteArray text = pieces(); !text.isEmpty(); text = pieces()) {
        comparison.take(QByteArray(text.constData(), text.size()));
        text.clear();
    }
    return comparison.finish();
}

// The file is replaced whole or not at all, so a failed or refused write
// leaves the old file as it was.
bool AliasWriter::write(const QString &path)
{
    SafeReplace replacement(path);
    removalRefused.clear();
    removalAllowance.clear();
    diff = AliasDiff();
    wasLeft = false;
    error = replacement.open(QIODevice::WriteOnly | QIODevice::Text);
    if (error.isEmpty()) {
        try {
            CheckedWriter out(&replacement.file(), replacement.oldFile(), replacement.oldFileProblem());
            out.writeLine(QStringLiteral("#"));
            out.writeLine(QStringLiteral("#aliases made by quillet"));
            // A file name may hold a line break; none may start a line here.
            out.writeLine(QStringLiteral("#   from ") + printable(tableName)
                          + (sheet.isEmpty() ? QString() : QStringLiteral(", sheet \"%1\"").arg(printable(sheet))));
            out.writeLine(QStringLiteral("#   on   ")
                          + QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")));
            out.writeLine(QStringLiteral("#"));
            out.startBody();
            const int count = lines.size();
            for (int i = 0; i < count; ++i) {
                if ((i & 0xfff) == 0 && progress)
                    progress(Step::Writing, i, count);
                lines.append(out.buffer(), i);
                out.lineDone();
            }
            // Without a commit the temporary file goes and the old file stays.
            error = out.finish();
            // The same file again is not written: its time stays, and so
            // nothing that rebuilds on a newer file runs for nothing.
            wasLeft = error.isEmpty() && out.allSame();
            if (wasLeft) {
                diff = AliasDiff::unchanged();
            } else if (error.isEmpty()) {
                QElapsedTimer comparing;
                comparing.start();
                // Found before the old file goes, told after the new one is in place.
                if (progress)
                    progress(Step::Comparing, 0, out.bodySize());
                diff = out.changes([this](qint64 done, qint64 total) {
                    if (progress)
                        progress(Step::Comparing, done, total);
                });
                qCDebug(lcTiming, "compare with the old file: %lld ms", comparing.elapsed());
                error = removalRefused = removalGuard.refusal(diff);
                if (!error.isEmpty())
                    removalAllowance = removalGuard.allowance(diff);
                if (error.isEmpty())
                    error = replacement.commit();
            }
        } catch (const std::bad_alloc &) {
            error = tr("memory ran out");
        }
    }
    replacementNote = replacement.note();
    wasReplaced = replacement.replaced();
    if (!error.isEmpty())
        diff = AliasDiff();
    return error.isEmpty();
}
