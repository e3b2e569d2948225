#include "app/batchrun.h"
#include "app/optionstore.h"
#include "core/conversion.h"

#include <QTextCodec>

#include <cstdio>

namespace {

// Cron mails whatever a run prints, so only what needs a look is printed,
// and by the program itself, whatever the logging rules say.
void printProblems(const Messages &messages)
{
    for (const Message &message : messages) {
        QString text;
        if (message.kind == Message::Error)
            text = QStringLiteral("quillet: %1\n").arg(message.text);
        else if (message.kind == Message::Warning)
            text = QStringLiteral("quillet: warning: %1\n").arg(message.text);
        else
            continue;
        std::fputs(text.toLocal8Bit().constData(), stderr);
    }
    std::fflush(stderr);
}

} // namespace

int runBatch(const OptionStore &store)
{
    Conversion conversion;
    // The command line was checked: the names are sound.
    if (store.contains(QStringLiteral("--encoding"))) {
        const QByteArray name = store.value(QStringLiteral("--encoding"), QString()).toLatin1();
        conversion.setEncoding(QTextCodec::codecForName(name));
    }
    QChar separator;
    if (separatorFromName(store.value(QStringLiteral("--separator"), QString()), &separator))
        conversion.setSeparator(separator);
    bool ok = true;
    if (store.contains(QStringLiteral("-r"))) {
        ok = conversion.load(store.value(QStringLiteral("-r"), QString())) && ok;
        printProblems(conversion.takeMessages());
    }
    if (store.contains(QStringLiteral("-w"))) {
        ok = conversion.makeAliases() && ok;
        printProblems(conversion.takeMessages());
    }
    return ok ? 0 : 1;
}
