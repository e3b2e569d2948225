#include "app/batchrun.h"
#include "app/commandline.h"
#include "app/completionlist.h"
#include "app/importrun.h"
#include "app/whorun.h"
#include "app/heaptuning.h"
#include "app/optionstore.h"
#include "core/printable.h"
#include "core/translations.h"
#include "window/body.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char **argv)
{
    options.parse(argc, argv);

    // Answers, usage errors and runs without a window speak the user's
    // language; the window makes an application of its own.
    std::unique_ptr<QCoreApplication> core(new QCoreApplication(argc, argv));
    installTranslations();
    const QString answer = earlyAnswer(options);
    if (!answer.isEmpty()) {
        std::fputs(answer.toLocal8Bit().constData(), stdout);
        return 0;
    }
    const QString problem = usageError(options, argc, argv);
    if (!problem.isEmpty()) {
        std::fputs(QStringLiteral("quillet: %1\n%2").arg(printable(problem), usageLine()).toLocal8Bit().constData(), stderr);
        return 2;
    }
    if (options.contains(QStringLiteral("--list-sheets")) || options.contains(QStringLiteral("--list-encodings"))) {
        std::fputs(completionList(options).constData(), stdout);
        return 0;
    }

    // Runs without a window are one pass over a file, often a large one.
    // An import holds the file read, its table and that table converted
    // again: about three times what a conversion of a table its size holds.
    // It reads the file and converts or factors the table at once, on
    // threads that both allocate all along.
    if (options.contains(QStringLiteral("--import")))
        tuneHeapForOnePass(3 * QFileInfo(options.value(QStringLiteral("--import"), QString())).size(), Threads::OwnHeaps);
    else if (options.contains(QStringLiteral("-x")) || options.contains(QStringLiteral("--check")))
        tuneHeapForOnePass(QFileInfo(tableArgument(options)).size());
    const bool follow = options.contains(QStringLiteral("--who")) || options.contains(QStringLiteral("--where"));
    if (options.contains(QStringLiteral("-x")) || options.contains(QStringLiteral("--check"))
        || options.contains(QStringLiteral("--import")) || follow) {
        const int code = options.contains(QStringLiteral("--import")) ? runImport(options)
                : follow ? runWho(options) : runBatch(options);
        // The table's memory goes with the process, at once.
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(code);
    }

    // The window remembers its size, place and folder under this name.
    QCoreApplication::setOrganizationName(QStringLiteral("quillet"));
    QCoreApplication::setApplicationName(QStringLiteral("quillet"));
    core.reset();
    QApplication app(argc, argv);
    installTranslations();
    Body body(nullptr);
    QObject::connect(&body, SIGNAL(finishing()), &app, SLOT(quit()));
    body.show();
    // Given on the command line, they hold for this run; the window keeps
    // the user's own choice otherwise.
    if (options.contains(QStringLiteral("--encoding")))
        body.setEncoding(encodingArgument(options));
    if (options.contains(QStringLiteral("--separator")))
        body.setSeparator(separatorArgument(options));
    if (!tableArgument(options).isEmpty())
        body.csvFileSelected(tableArgument(options));
    if (options.contains(QStringLiteral("-w")))
        body.makeAliases();
    return app.exec();
}
