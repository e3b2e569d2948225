#include "core/conversion.h"
#include "core/timing.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QScopedPointer>
#include <QTextCodec>

namespace {

// Writes text through the locale's codec, checking every write: a stream
// would let a short write (a full disk) pass without a word.
class CheckedWriter
{
public:
    explicit CheckedWriter(QFileDevice *file)
        : file(file), encoder(QTextCodec::codecForLocale()->makeEncoder(QTextCodec::IgnoreHeader))
    {
        text.reserve(chunkSize + 1024);
    }

    void writeLine(const QString &line)
    {
        text += line;
        text += QLatin1Char('\n');
        if (text.size() >= chunkSize)
            writeOut();
    }

    // Writes what is left and flushes the file; answers why that failed,
    // or an empty string.
    QString finish()
    {
        writeOut();
        if (ok && file->flush())
            return QString();
        // A write cut short leaves no error text of its own.
        return Conversion::tr("a write failed or was cut short (is the disk full?)");
    }

private:
    void writeOut()
    {
        const QByteArray bytes = encoder->fromUnicode(text);
        text.clear();
        if (ok)
            ok = file->write(bytes) == bytes.size();
    }

    static constexpr int chunkSize = 1 << 20;
    QFileDevice *file;
    QScopedPointer<QTextEncoder> encoder;
    QString text;
    bool ok = true;
};

} // namespace

// Writes path (by default "aliases" in the working directory): a five-line
// header, then the lines of the last load. The file is replaced whole or
// not at all, so a failed or refused write leaves the old file as it was.
bool Conversion::makeAliases(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    QSaveFile file(path);
    QString error = refusalReason();
    if (error.isEmpty() && !file.open(QIODevice::WriteOnly | QIODevice::Text))
        error = tr("can't open it to write (%1)").arg(file.errorString());

    report(Message::Info, 0, QString());
    report(Message::Info, 0, QStringLiteral("**"));
    report(Message::Info, 0, QStringLiteral("** aliases"));

    if (error.isEmpty()) {
        CheckedWriter out(&file);
        out.writeLine(QStringLiteral("#"));
        out.writeLine(QStringLiteral("#aliases made by quillet"));
        out.writeLine(QStringLiteral("#   from ") + csvFileName);
        out.writeLine(QStringLiteral("#   on   ")
                      + QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")));
        out.writeLine(QStringLiteral("#"));
        for (int i = 0; i < aliasLines.size(); ++i) {
            if ((i & 0xfff) == 0)
                progressed(Stage::Writing, i, aliasLines.size());
            out.writeLine(aliasLines.at(i));
        }
        // Without a commit the temporary file goes and the old file stays.
        error = out.finish();
        if (error.isEmpty() && !file.commit())
            error = file.errorString();
    }

    lastWriteFailed = !error.isEmpty();
    if (lastWriteFailed) {
        report(Message::Error, 0, tr("\"%1\" was not written: %2. The old file is unchanged.")
                                          .arg(QDir::toNativeSeparators(path), error));
    } else {
        report(Message::Info, 0, QStringLiteral("** Finished"));
    }
    report(Message::Info, 0, QStringLiteral("**"));
    report(Message::Info, 0, QString());
    qCDebug(lcTiming, "write aliases: %lld ms", timer.elapsed());
    return !lastWriteFailed;
}
