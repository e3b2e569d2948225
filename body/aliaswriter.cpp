#include "body/body.h"
#include "body/busycursor.h"
#include "body/timing.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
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
        return QCoreApplication::translate("Body", "a write failed or was cut short (is the disk full?)");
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

// Writes "aliases" in the working directory: a five-line header, then the
// lines of the last load. The file is replaced whole or not at all, so a
// failed write leaves the old file as it was.
void Body::makeAliases()
{
    BusyCursor busy;
    QElapsedTimer timer;
    timer.start();
    QSaveFile file(QStringLiteral("aliases"));
    QString error;
    if (lastLoadFailed) {
        error = tr("the last load failed");
    } else if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qDebug() << "Can't open" << file.fileName() << "to write";
        error = file.errorString();
    }

    Log->log(QString());
    Log->log(QStringLiteral("**"));
    Log->log(QStringLiteral("** aliases"));

    if (error.isEmpty()) {
        CheckedWriter out(&file);
        out.writeLine(QStringLiteral("#"));
        out.writeLine(QStringLiteral("#aliases made by quillet"));
        out.writeLine(QStringLiteral("#   from ") + csvFileName);
        out.writeLine(QStringLiteral("#   on   ")
                      + QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")));
        out.writeLine(QStringLiteral("#"));
        for (const QString &line : qAsConst(aliasLines))
            out.writeLine(line);
        // Without a commit the temporary file goes and "aliases" stays.
        error = out.finish();
        if (error.isEmpty() && !file.commit())
            error = file.errorString();
    }

    lastWriteFailed = !error.isEmpty();
    if (lastWriteFailed) {
        const QString message = tr("\"aliases\" was not written: %1. The old file is unchanged.").arg(error);
        qDebug().noquote() << message;
        Log->log(message, Qt::red);
    } else {
        Log->log(QStringLiteral("** Finished"));
    }
    Log->log(QStringLiteral("**"));
    Log->log(QString());
    qCDebug(lcTiming, "write aliases: %lld ms", timer.elapsed());
}
