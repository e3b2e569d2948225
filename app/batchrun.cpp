#include "app/batchrun.h"
#include "app/checkreport.h"
#include "app/commandline.h"
#include "app/maprebuild.h"
#include "app/optionstore.h"
#include "app/whorun.h"
#include "core/aliases/aliasdiff.h"
#include "core/aliases/mailsystem.h"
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
    conversion.setMailSystem(mailSystemArgument(store));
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
    return QCoreApplication::translate("main", "%1: aliases %2, comments %3, rules %4, warnings %5, for %6\n")
            .arg(printable(conversion.fileName()))
            .arg(conversion.aliasCount())
            .arg(conversion.commentCount())
            .arg(conversion.ruleCount())
            .arg(conversion.warningCount())
            .arg(conversion.mailSystem().id());
}

// allowance: the options that would allow a refused write.
QString removalHint(const QString &allowance)
{
    return QCoreApplication::translate("main", "quillet: if the table is whole, allow that with %1\n").arg(allowance);
}

// What a write would change in output, name by name; nothing when there
// is no such file yet. The names and members are the old file's, which
// someone else may have written: no escape sequence of theirs reaches the
// terminal.
QString changes(const QString &output, const AliasDiff &diff)
{
    QString text;
    if (!diff.skipReason().isEmpty()) {
        text = QCoreApplication::translate("main", "%1: the comparison was skipped: %2\n")
                       .arg(printable(output), printable(diff.skipReason()));
    }
    if (!diff.compared())
        return text;
    text = printable(output) + QLatin1String(": ") + diff.summary() + QLatin1Char('\n');
    for (const QString &change : diff.details())
        text += printable(change) + QLatin1Char('\n');
    return text;
}

// Why a check fails, on standard error and in the report.
void refuse(CheckReport &report, const QString &text)
{
    print(stderr, QStringLiteral("quillet: %1\n").arg(text));
    report.addError(text);
}

// Loads and checks the table and says what a write would change, writing
// nothing: 0 when all is well, 2 after warnings, 1 when the load failed or
// a write would be refused. With "--json" standard output gets the report
// alone, from the caller.
int check(const OptionStore &store, CheckReport &report)
{
    if (!store.contains(QStringLiteral("-r")))
        return runFileCheck(store);
    LocalSite site;
    QString siteError;
    if (!siteFromOptions(store, false, &site, &siteError)) {
        print(stderr, QStringLiteral("quillet: %1\n").arg(printable(siteError)));
        return 1;
    }
    const bool json = store.contains(QStringLiteral("--json"));
    Conversion conversion;
    site.readsFiles = store.contains(QStringLiteral("--root"));
    conversion.setDeliveryChecks(&site);
    const bool loaded = load(conversion, store);
    const Messages messages = conversion.takeMessages();
    printProblems(messages);
    report.addMessages(messages);
    if (!loaded)
        return 1;
    report.setCounts(conversion);
    if (!json)
        print(stdout, summary(conversion));
    const QString output = outputArgument(store);
    if (!conversion.canWrite()) {
        refuse(report, QCoreApplication::translate("main", "the table %1 gave no alias line; "
                                                           "-w would leave \"%2\" as it is")
                               .arg(printable(conversion.fileName()), printable(output)));
        return 1;
    }
    SafeReplace replacement(output);
    const QString refusal = replacement.check();
    if (!refusal.isEmpty()) {
        refuse(report, printable(QCoreApplication::translate("main", "-w would not write \"%1\": %2").arg(output, refusal)));
        return 1;
    }
    const QFileInfo folder(QFileInfo(replacement.target()).absolutePath());
    if (!folder.isDir() || !folder.isWritable()) {
        refuse(report, QCoreApplication::translate("main", "-w would not write \"%1\": its folder %2 "
                                                           "is missing or not writable")
                               .arg(printable(output), printable(folder.filePath())));
        return 1;
    }
    const AliasDiff diff = conversion.changesTo(replacement);
    report.setChanges(diff);
    if (!json)
        print(stdout, changes(output, diff));
    // A map never built is no concern here (a copy of the file, say); one
    // older than its file is what the mail system still delivers by.
    const MapRebuild map(conversion.mailSystem(), output);
    const bool stale = map.mapExists() && !map.staleness().isEmpty();
    if (stale)
        print(stderr, QCoreApplication::translate("main", "quillet: warning: %1\n").arg(map.staleness()));
    const RemovalGuard guard = removalGuardArgument(store);
    const QString removals = guard.refusal(diff);
    if (!removals.isEmpty()) {
        refuse(report, QCoreApplication::translate("main", "-w would not write \"%1\": %2")
                               .arg(printable(output), printable(removals)));
        print(stderr, removalHint(guard.allowance(diff)));
        return 1;
    }
    return conversion.warningCount() > 0 || stale ? 2 : 0;
}

// After a write: the map is rebuilt when the file changed, or when a
// rebuild before failed (the map is missing or older than the file).
bool rebuildMap(const Conversion &conversion, const QString &output)
{
    const MapRebuild map(conversion.mailSystem(), output);
    if (conversion.fileLeftAsItWas() && map.staleness().isEmpty())
        return true;
    const QString failure = map.rebuild();
    if (failure.isEmpty())
        return true;
    print(stderr, QCoreApplication::translate("main", "quillet: %1; %2 is written\n").arg(failure, printable(output)));
    return false;
}

} // namespace

int runBatch(const OptionStore &store)
{
    if (store.contains(QStringLiteral("--check"))) {
        CheckReport report(tableArgument(store), outputArgument(store));
        const int status = check(store, report);
        // UTF-8, as JSON is, whatever the locale.
        if (store.contains(QStringLiteral("--json")))
            std::fputs(report.document(status).constData(), stdout);
        return status;
    }
    // Left to the end of the process (see main): freeing a large table
    // piece by piece takes longer than writing it.
    Conversion &conversion = *new Conversion;
    bool ok = true;
    if (store.contains(QStringLiteral("-r"))) {
        ok = load(conversion, store) && ok;
        printProblems(conversion.takeMessages());
    }
    if (store.contains(QStringLiteral("-w"))) {
        const bool written = conversion.makeAliases(outputArgument(store));
        ok = written && ok;
        printProblems(conversion.takeMessages());
        if (!conversion.removalRefusal().isEmpty())
            print(stderr, removalHint(conversion.removalAllowance()));
        if (written && store.contains(QStringLiteral("--rebuild")))
            ok = rebuildMap(conversion, outputArgument(store)) && ok;
    }
    return ok ? 0 : 1;
}
