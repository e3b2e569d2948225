#include "app/commandline.h"
#include "app/optionstore.h"
#include "body/body.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    options.parse(argc, argv);

    const QString answer = earlyAnswer(options);
    if (!answer.isEmpty()) {
        std::fputs(answer.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (needsOffscreenPlatform(options))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    Body body(nullptr);
    QObject::connect(&body, SIGNAL(finishing()), &app, SLOT(quit()));
    body.show();

    const bool load = options.contains(QStringLiteral("-r"));
    const bool write = options.contains(QStringLiteral("-w"));
    if (load)
        body.csvFileSelected(options.value(QStringLiteral("-r"), QString()));
    if (write)
        body.makeAliases();
    if (options.contains(QStringLiteral("-x"))) {
        const bool failed = (load && body.loadFailed()) || (write && body.writeFailed());
        return failed ? 1 : 0;
    }
    return app.exec();
}
