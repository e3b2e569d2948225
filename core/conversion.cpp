#include "core/conversion.h"
#include "core/timing.h"

#include <QElapsedTimer>

bool Conversion::load(const QString &fname)
{
    return load(nullptr, fname);
}

bool Conversion::load(QIODevice *device, const QString &name)
{
    // Each load stands alone: a second one never repeats the rows or
    // lines of an earlier one.
    table.clear();
    aliasLines.clear();
    aliasLineCount = 0;
    lastLoadFailed = false;
    loaded = true;

    QElapsedTimer timer;
    timer.start();
    csvFileName = name;
    if (device)
        readCsv(device);
    else
        readCsv(name);
    qCDebug(lcTiming, "read %d rows: %lld ms", table.size(), timer.restart());
    if (!lastLoadFailed) {
        progressed(Stage::Expanding, 0, 0);
        expandRules();
        qCDebug(lcTiming, "expand rules: %lld ms", timer.restart());
    }
    if (!lastLoadFailed) {
        progressed(Stage::Building, 0, 0);
        makeLines();
        qCDebug(lcTiming, "build %d lines: %lld ms", aliasLines.size(), timer.restart());
    }
    return !lastLoadFailed;
}

bool Conversion::canWrite() const
{
    return refusalReason().isEmpty();
}

// An aliases file replaced by less than a table means loses mail: no load,
// a failed one, or a table that gave no alias at all (another separator,
// unknown row kinds, not a table) is never written.
QString Conversion::refusalReason() const
{
    if (!loaded)
        return tr("no table has been loaded");
    if (lastLoadFailed)
        return tr("the last load failed");
    if (aliasLineCount == 0)
        return tr("the table %1 gave no alias line").arg(csvFileName);
    return QString();
}

Messages Conversion::takeMessages()
{
    Messages taken;
    taken.swap(messages);
    return taken;
}

void Conversion::report(Message::Kind kind, int csvLine, const QString &text)
{
    messages.append(Message{ kind, csvLine, text });
}

// A failed load leaves nothing behind that a write could take for a table.
void Conversion::failLoad(int csvLine, const QString &text)
{
    lastLoadFailed = true;
    table.clear();
    aliasLines.clear();
    aliasLineCount = 0;
    report(Message::Error, csvLine, text);
}
