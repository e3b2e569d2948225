#include "app/importrun.h"
#include "app/commandline.h"
#include "app/optionstore.h"
#include "core/files/safereplace.h"
#include "core/import/aliasimport.h"
#include "core/printable.h"
#include "core/table/workbook/workbookwriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// The table holds what the source holds, so it is readable by no more
// users than the source: with the source's permissions, or the owner's
// alone when others may not read the source (its group need not be the
// table's).
uint modeLimitFor(const QFile &source)
{
#ifdef Q_OS_UNIX
    struct stat info;
    if (::fstat(source.handle(), &info) == 0)
        return (info.st_mode & S_IROTH) ? info.st_mode & 0666 : 0600;
#endif
    return source.isOpen() ? 0666 : 0600;
}

bool writeToStandardOutput(const QByteArray &text)
{
    QFile out;
    if (out.open(stdout, QIODevice::WriteOnly) && out.write(text) == text.size() && out.flush())
        return true;
    print(stderr, CommandLine::tr("quillet: can't write the table to standard output: %1\n").arg(out.errorString()));
    return false;
}

// The table's file, replaced whole: written piece by piece, synced on a
// thread of its own once whole, put in place by commit().
class TableFile
{
public:
    TableFile(const QString &path, uint modeLimit) : path(path), out(path)
    {
        // A table is the user's own file: one of another user's is not replaced.
        out.setForeignRefused(true);
        out.setModeLimit(modeLimit);
    }
    ~TableFile() { wait(); }

    // The next piece of the table; an empty one ends it.
    void write(const QByteArray &piece)
    {
        if (!begun) {
            begun = true;
            why = out.open();
        }
        if (!why.isEmpty() || thread.joinable())
            return;
        if (!piece.isEmpty()) {
            if (out.file().write(piece) != piece.size())
                why = CommandLine::tr("a write failed or was cut short (%1)").arg(out.file().errorString());
            return;
        }
        thread = std::thread([this] {
            if (!out.file().flush()) {
                why = CommandLine::tr("a write failed or was cut short (%1)").arg(out.file().errorString());
                return;
            }
#ifdef Q_OS_UNIX
            // On the disk before the caller is done: the commit's own sync
            // then finds nothing left to do. A write-back error is told to
            // one sync only, so the commit's would pass: this one decides.
            if (::fdatasync(out.file().handle()) != 0)
                why = CommandLine::tr("syncing it to the disk failed (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
#endif
        });
    }

    // Puts the table in place once written; false, and says why, when it
    // can't be.
    bool commit()
    {
        wait();
        if (why.isEmpty())
            why = out.commit();
        if (why.isEmpty())
            return true;
        print(stderr, printable(CommandLine::tr("quillet: can't write the table %1: %2").arg(path, why)) + QLatin1Char('\n'));
        return false;
    }

private:
    void wait()
    {
        if (thread.joinable())
            thread.join();
    }

    QString path;
    SafeReplace out;
    std::thread thread;
    bool begun = false;
    QString why;
};

} // namespace

int runImport(const OptionStore &store)
{
    const QString source = store.value(QStringLiteral("--import"), QString());
    const QString output = importOutputArgument(store);
    // A slip of the hand must not put a table in place of the aliases file.
    const QFileInfo sourceInfo(source), outputInfo(output);
    if (!output.isEmpty() && outputInfo.exists() && sourceInfo.exists()
        && outputInfo.canonicalFilePath() == sourceInfo.canonicalFilePath()) {
        print(stderr, CommandLine::tr("quillet: -o names the aliases file being imported, %1; give another file\n").arg(printable(output)));
        return 1;
    }
    // The permissions that count are those of the file read: it is opened
    // once, and on Linux read through that very opening, so that no link
    // swapped meanwhile can hand a secret to a table of a looser mode.
    QFile opened(source);
    opened.open(QIODevice::ReadOnly);
    const QString reading = QStringLiteral("/proc/self/fd/%1").arg(opened.handle());
    const bool throughOpening = opened.isOpen() && QFileInfo::exists(reading);
    // Left to the end of the process (see main): freeing what a large
    // file gave piece by piece takes longer than writing its table.
    AliasImport &import = *new AliasImport;
    import.setFactor(store.contains(QStringLiteral("--factor")));
    import.setEncoding(encodingArgument(store));
    // A table file is written while the import makes and checks it, and
    // put in place only once the check has passed.
    WorkbookWriter::Format format;
    const bool toWorkbook = WorkbookWriter::formatOf(output, &format);
    TableFile table(output, modeLimitFor(opened));
    if (!output.isEmpty() && !toWorkbook)
        import.setTablePieces([&table](const QByteArray &piece) { table.write(piece); });
    // Printed a block at a time, most while the import checks its table:
    // a large file may give hundreds of thousands of warnings, none of
    // them kept once printed.
    const int block = 1 << 16;
    QByteArray report;
    report.reserve(block + 1024);
    const auto show = [&report](const Message &message) {
        if (message.kind != Message::Error && message.kind != Message::Warning)
            return;
        report += message.kind == Message::Error ? "quillet: " : "quillet: warning: ";
        report += printable(message.text).toLocal8Bit();
        report += '\n';
        if (report.size() >= block) {
            std::fwrite(report.constData(), 1, size_t(report.size()), stderr);
            report.resize(0);
        }
    };
    import.setMessagesTaken(show);
    const bool imported = import.read(throughOpening ? reading : source, source);
    import.takeMessages(show);
    std::fwrite(report.constData(), 1, size_t(report.size()), stderr);
    std::fflush(stderr);
    if (!imported)
        return 1;
    if (!import.factorSummary().isEmpty())
        print(stderr, QStringLiteral("quillet: %1\n").arg(import.factorSummary()));
    if (output.isEmpty())
        return writeToStandardOutput(import.csv()) ? 0 : 1;
    if (toWorkbook) {
        WorkbookWriter writer;
        const QByteArray workbook = writer.write(import.rows(), format);
        if (workbook.isEmpty()) {
            print(stderr, CommandLine::tr("quillet: can't write the table %1: %2\n").arg(printable(output), writer.errorString()));
            return 1;
        }
        table.write(workbook);
        table.write(QByteArray());
    }
    return table.commit() ? 0 : 1;
}
