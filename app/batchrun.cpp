#include "app/batchrun.h"
#include "app/commandline.h"
#include "app/optionstore.h"
#include "app/whorun.h"
#include "core/aliases/aliasdiff.h"
#include "core/conversion.h"
#include "core/printable.h"
#include "core/files/safereplace.h"
#include "core/delivery/localsite.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Cron mails whatever a run prints, so only what needs a look is printed,
// and by the program itself, whatever the logging rules say.
void printProblems(const Messages &messages)
{
    for (const Message &message : messages) {
        if (message.kind == Message::Error)
            print(stderr, QStringLiteral("quillet: %1\n").arg(printable(message.text)));
        else if (message.kind == Message::Warning)
            print(stderr, QStringLiteral("quillet: warning: %1\n").arg(printable(message.text)));
    }
}

// "-" is standard input, as in most tools; "./-" is a file of that name.
bool load(Conversion &conversion, const OptionStore &store)
{
    // Nothing shows the lines of a batch run.
    conversion.setLineMessages(0);
    conversion.setEncoding(encodingArgument(store));
    conversion.setSeparator(separatorArgument(store));
    conversion.setSheet(sheetArgument(store));
    conversion.setRemovalGuard(removalGuardArgument(store));
    const QString table = tableArgument(store);
    if (table != QLatin1String("-"))
        return conversion.load(table);
    QFile input;
    input.open(0, QIODevice::ReadOnly);
    return conversion.load(&input, table);
}

QString summary(const Conversion &conversion)
{
    return QCoreApplication::translate("main", "%1: aliases %2, comments %3, rules %4, warnings %5\n")
            .arg(printable(conversion.fileName()))
            .arg(conversion.aliasCount())
            .arg(conversion.commentCount())
            .arg(conversion.ruleCount())
            .arg(conversion.warningCount());
}

QString removalHint()
{
    return QCoreApplication::translate("main", "quillet: if the table is whole, allow that with --max-removed N "
                                               "(a number, a share like 60%, or all)\n");
}

// What a write would change in output, name by name; nothing when there
// is no such file yet.
QString changes(const QString &output, const AliasDiff &diff)
{
    QString text;
    if (!diff.skipReason().isEmpty()) {
        text = QCoreApplication::translate("main", "%1: the comparison was skipped: %2\n")
                       .arg(printable(output), diff.skipReason());
    }
    if (!diff.compared())
        return text;
    text = printable(output) + QLatin1String(": ") + diff.summary() + QLatin1Char('\n');
    for (const QString &change : diff.details())
        text += change + QLatin1Char('\n');
    return text;
}

// Loads and checks the table and says what a write would change, writing
// nothing: 0 when all is well, 2 after warnings, 1 when the load failed or
// a write would be refused.
int check(const OptionStore &store)
{
    if (!store.contains(QStringLiteral("-r")))
        return runFileCheck(store);
    LocalSite site;
    QString siteError;
    if (!siteFromOptions(store, false, &site, &siteError)) {
        print(stderr, QStringLiteral("quillet: %1\n").arg(printable(siteError)));
        return 1;
    }
    Conversion conversion;
    site.readsFiles = store.contains(QStringLiteral("--root"));
    conversion.setDeliveryChecks(&site);
    const bool loaded = load(conversion, store);
    printProblems(conversion.takeMessages());
    if (!loaded)
        return 1;
    print(stdout, summary(conversion));
    const QString output = outputArgument(store);
    if (!conversion.canWrite()) {
        print(stderr, QCoreApplication::translate("main", "quillet: the table %1 gave no alias line; "
                                                          "-w would leave \"%2\" as it is\n")
                              .arg(printable(conversion.fileName()), printable(output)));
        return 1;
    }
    SafeReplace replacement(output);
    const QString refusal = replacement.check();
    if (!refusal.isEmpty()) {
        print(stderr, printable(QCoreApplication::translate("main", "quillet: -w would not write \"%1\": %2")
                                        .arg(output, refusal))
                      + QLatin1Char('\n'));
        return 1;
    }
    const QFileInfo folder(QFileInfo(replacement.target()).absolutePath());
    if (!folder.isDir() || !folder.isWritable()) {
        print(stderr, QCoreApplication::translate("main", "quillet: -w would not write \"%1\": its folder %2 "
                                                          "is missing or not writable\n")
                              .arg(printable(output), printable(folder.filePath())));
        return 1;
    }
    const AliasDiff diff = conversion.changesTo(replacement.oldFile());
    print(stdout, changes(output, diff));
    const QString removals = removalGuardArgument(store).refusal(diff);
    if (!removals.isEmpty()) {
        print(stderr, QCoreApplication::translate("main", "quillet: -w would not write \"%1\": %2\n")
                              .arg(printable(output), removals));
        print(stderr, removalHint());
        return 1;
    }
    return conversion.warningCount() > 0 ? 2 : 0;
}

} // namespace

int runBatch(const OptionStore &store)
{
    if (store.contains(QStringLiteral("--check")))
        return check(store);
    // Left to the end of the process (see main): freeing a large table
    // piece by piece takes longer than writing it.
    Conversion &conversion = *new Conversion;
    bool ok = true;
    if (store.contains(QStringLiteral("-r"))) {
        ok = load(conversion, store) && ok;
        printProblems(conversion.takeMessages());
    }
    if (store.contains(QStringLiteral("-w"))) {
        ok = conversion.makeAliases(outputArgument(store)) && ok;
        printProblems(conversion.takeMessages());
        if (!conversion.removalRefusal().isEmpty())
            print(stderr, removalHint());
    }
    return ok ? 0 : 1;
}
