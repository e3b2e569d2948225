#include "app/importrun.h"
#include "app/commandline.h"
#include "app/optionstore.h"
#include "core/import/aliasimport.h"
#include "core/table/workbook/workbookwriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace {

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("main", text);
}

bool writeTable(const QString &path, const QByteArray &text)
{
    if (path.isEmpty()) {
        QFile out;
        if (out.open(stdout, QIODevice::WriteOnly) && out.write(text) == text.size() && out.flush())
            return true;
        print(stderr, tr("quillet: can't write the table to standard output: %1\n").arg(out.errorString()));
        return false;
    }
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly) && out.write(text) == text.size() && out.commit())
        return true;
    print(stderr, tr("quillet: can't write the table %1: %2\n").arg(path, out.errorString()));
    return false;
}

} // namespace

int runImport(const OptionStore &store)
{
    const QString source = store.value(QStringLiteral("--import"), QString());
    const QString output = importOutputArgument(store);
    // A slip of the hand must not put a table in place of the aliases file.
    const QFileInfo sourceInfo(source), outputInfo(output);
    if (!output.isEmpty() && outputInfo.exists() && sourceInfo.exists()
        && outputInfo.canonicalFilePath() == sourceInfo.canonicalFilePath()) {
        print(stderr, tr("quillet: -o names the aliases file being imported, %1; give another file\n").arg(output));
        return 1;
    }
    AliasImport import;
    import.setFactor(store.contains(QStringLiteral("--factor")));
    import.setEncoding(encodingArgument(store));
    const bool imported = import.read(source);
    for (const Message &message : import.takeMessages()) {
        if (message.kind == Message::Error)
            print(stderr, QStringLiteral("quillet: %1\n").arg(message.text));
        else if (message.kind == Message::Warning)
            print(stderr, QStringLiteral("quillet: warning: %1\n").arg(message.text));
    }
    if (!imported)
        return 1;
    if (!import.factorSummary().isEmpty())
        print(stderr, QStringLiteral("quillet: %1\n").arg(import.factorSummary()));
    WorkbookWriter::Format format;
    if (!WorkbookWriter::formatOf(output, &format))
        return writeTable(output, import.csv()) ? 0 : 1;
    WorkbookWriter writer;
    const QByteArray workbook = writer.write(import.rows(), format);
    if (workbook.isEmpty()) {
        print(stderr, tr("quillet: can't write the table %1: %2\n").arg(output, writer.errorString()));
        return 1;
    }
    return writeTable(output, workbook) ? 0 : 1;
}
