#include "core/conversion.h"
#include "core/timing.h"

#include <QElapsedTimer>

#include <algorithm>
#include <new>

namespace {

// Beyond these, a load only counts its warnings: a table exported with
// the wrong separator would otherwise flood a cron mail.
const int maxShownWarnings = 100;

QString counted(int n, const char *one, const char *many)
{
    return n == 1 ? Conversion::tr(one) : Conversion::tr(many).arg(n);
}

} // namespace

void Conversion::startPool(FieldPool &pool)
{
    pool.clear();
    for (const char *text : { "R", "A", "C", "B", "" })
        pool.intern(text, int(qstrlen(text)));
}

bool Conversion::load(const QString &fname)
{
    return load(nullptr, fname);
}

bool Conversion::load(QIODevice *device, const QString &name)
{
    // Each load stands alone: a second one never repeats the rows or
    // lines of an earlier one.
    table.clear();
    output.clear();
    keyRows.clear();
    writtenRules.clear();
    startPool(pool);
    aliasLineCount = 0;
    commentLineCount = 0;
    ruleRows = 0;
    warningsFound = 0;
    warnings.clear();
    rowsWithBlanks.clear();
    lastLoadFailed = false;
    loaded = true;

    QElapsedTimer timer;
    timer.start();
    csvFileName = name;
    try {
        if (device)
            readCsv(device);
        else
            readCsv(name);
        qCDebug(lcTiming, "read %d rows: %lld ms", int(table.size()), timer.restart());
        if (!lastLoadFailed) {
            checkRows();
            progressed(Stage::Expanding, 0, 0);
            expandRules();
            qCDebug(lcTiming, "expand rules: %lld ms", timer.restart());
        }
        if (!lastLoadFailed) {
            progressed(Stage::Building, 0, 0);
            makeLines();
            qCDebug(lcTiming, "build %d lines: %lld ms", int(output.size()), timer.restart());
        }
    } catch (const std::bad_alloc &) {
        // failLoad frees the table before it builds its message.
        failLoad(0, tr("Can't load %1: memory ran out.").arg(name));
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

Conversion::Table Conversion::rows() const
{
    Table rows;
    rows.reserve(table.size());
    for (int r = 0; r < table.size(); ++r) {
        const FieldRow fields = expandedRow(r);
        Row row;
        row.reserve(fields.size());
        for (const int field : fields)
            row.append(pool.string(field));
        rows.append(row);
    }
    return rows;
}

QStringList Conversion::lines() const
{
    QStringList texts;
    texts.reserve(output.size());
    for (const OutputLine &line : output)
        texts.append(lineText(line));
    return texts;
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

// A failed load leaves nothing behind that a write could take for a table,
// and gives its memory back.
void Conversion::failLoad(int csvLine, const QString &text)
{
    lastLoadFailed = true;
    FieldTable().swap(table);
    QVector<OutputLine>().swap(output);
    QVector<int>().swap(keyRows);
    writtenRules.clear();
    pool.clear();
    fieldIndex.clear();
    aliasLineCount = 0;
    reportWarnings();
    report(Message::Error, csvLine, text);
}

void Conversion::warn(int csvLine, const QString &text)
{
    if (++warningsFound <= maxShownWarnings)
        warnings.append(Message{ Message::Warning, csvLine, text });
}

// In the order of the table, whichever check found them.
void Conversion::reportWarnings()
{
    if (warnings.isEmpty())
        return;
    std::stable_sort(warnings.begin(), warnings.end(),
                     [](const Message &a, const Message &b) { return a.csvLine < b.csvLine; });
    messages += warnings;
    warnings.clear();
    if (warningsFound > maxShownWarnings)
        report(Message::Warning, 0, counted(warningsFound - maxShownWarnings, QT_TR_NOOP("1 more warning is not shown."),
                                            QT_TR_NOOP("%1 more warnings are not shown.")));
}
