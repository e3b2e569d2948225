/*
 * Turns a CSV table into the lines of an aliases file and writes that file. load() reads the
 * table, checks it, expands its rules and builds output from the result; a step that fails calls
 * failLoad(), which drops the table and sets lastLoadFailed, the flag tested before the next step.
 * makeAliases() hands output to an AliasWriter unless refusalReason() objects. Both add to one
 * list of messages, which takeMessages() empties, while warnings are collected apart and join that
 * list when the load ends.
 */
#include "core/conversion.h"
#include "core/printable.h"
#include "core/aliases/aliaswriter.h"
#include "core/files/safereplace.h"
#include "core/rules/ruleexpansion.h"
#include "core/aliases/tablechecks.h"
#include "core/timing.h"
#include "core/delivery/deliverychecks.h"
#include "core/delivery/deliveryview.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>

#include <new>

bool Conversion::load(const QString &fname)
{
    // A null device makes readTable() read the file by its name.
    return load(nullptr, fname);
}

// Reading, checks, expansion and lines, each on what the one before gave;
// the first that fails ends the load.
bool Conversion::load(QIODevice *device, const QString &name)
{
    // Each load stands alone: a second one never repeats the rows or
    // lines of an earlier one.
    output.reset();
    // The output goes before the key rows and forms it was built with.
    keyRows.clear();
    forms.clear();
    ruleRows = 0;
    // The warnings start afresh, but messages does not: what an earlier load or write reported
    // stays until it is taken.
    warnings.clear();
    lastLoadFailed = false;
    // Set before anything is read, so that after a failure refusalReason() tells of the failed
    // load and not of a missing one.
    loaded = true;

    QElapsedTimer timer;
    timer.start();
    csvFileName = name;
    try {
        readTable(device);
        qCDebug(lcTiming, "read %d rows: %lld ms", int(table.rows.size()), timer.restart());
        if (!lastLoadFailed) {
            forms.find(table);
            forms.warnMisread(table, warnings);
            TableChecks checks(table, warnings);
            checks.run(rowsWithBlanks);
            ruleRows = checks.ruleCount();
            progressed(Stage::Expanding, 0, 0);
            expandRules();
            qCDebug(lcTiming, "expand rules: %lld ms", timer.restart());
        }
        // Tested again because expandRules() can fail the load too; its table is released by then.
        if (!lastLoadFailed) {
            progressed(Stage::Building, 0, 0);
            makeLines();
            // makeLines() may have ended in failLoad(), which leaves output null.
            qCDebug(lcTiming, "build %d lines: %lld ms", output ? output->size() : 0, timer.restart());
        }
    } catch (const std::bad_alloc &) {
        // failLoad frees the table before it builds its message.
        failLoad(Message{ Message::Error, 0, tr("Can't load %1: memory ran out.").arg(name) });
    }
    return !lastLoadFailed;
}

void Conversion::readTable(QIODevice *device)
{
    TableReader reader;
    reader.setEncoding(encoding);
    reader.setSeparator(separator);
    reader.setLimits(limits);
    reader.setSheet(sheet);
    reader.setExpectedSize(expectedSize);
    reader.setProgress(progressOf(Stage::Reading));
    if (!(device ? reader.read(device, csvFileName, table) : reader.read(csvFileName, table))) {
        failLoad(reader.error());
        return;
    }
    rowsWithBlanks = reader.rowsWithBlanks();
    // The reader's warnings join those of the later steps, so that they are all taken out
    // together, at the end of makeLines() or in failLoad().
    for (const Message &warning : reader.warnings())
        warnings.add(warning.csvLine, warning.text, warning.check.toLatin1().constData(), warning.alias);
}

void Conversion::expandRules()
{
    RuleExpansion expansion(table);
    expansion.setRuleDetails(ruleDetails);
    expansion.setProgress(progressOf(Stage::Expanding));
    const bool expanded = expansion.expand();
    // The details are passed on before the result is looked at, so a failed expansion still shows
    // them ahead of its error.
    messages += expansion.details();
    if (!expanded) {
        failLoad(expansion.error());
        return;
    }
    keyRows = expansion.keyRows();
}

void Conversion::makeLines()
{
    output.reset(new AliasLines(table, keyRows, forms, warnings));
    output->setSeparator(separator);
    output->setProgress(progressOf(Stage::Building));
    output->build();
    // A line is made whole in memory when it is written.
    const qint64 lineLimit = qMin(limits.aliasesBytes, qint64(1) << 30);
    // Sizes equal to a limit pass. With a limit of 4 GiB for the file, a line may have 1 GiB at
    // most; with 100 MiB for the file, a line has the same 100 MiB. When both are exceeded, the
    // message is about the file.
    if (output->byteCount() > limits.aliasesBytes || output->longestLine() > lineLimit) {
        const bool file = output->byteCount() > limits.aliasesBytes;
        const QString size = QLocale::c().formattedDataSize(file ? output->byteCount() : output->longestLine(), 1);
        const QString limit = QLocale::c().formattedDataSize(file ? limits.aliasesBytes : lineLimit, 0);
        failLoad(Message{ Message::Error, 0,
                          file ? tr("Can't load %1: its aliases file would be %2, larger than %3, the limit for an "
                                    "aliases file. Do its rules repeat long member lists in many aliases?")
                                         .arg(csvFileName, size, limit)
                               : tr("Can't load %1: one of its alias lines would be %2, longer than %3, the limit "
                                    "for a line. Do its rules repeat long member lists?")
                                         .arg(csvFileName, size, limit) });
        return;
    }
    // A log shows only its last lines; a large table's others would only
    // take memory as text.
    const int first = lineMessages < 0 ? 0 : qMax(0, output->size() - lineMessages);
    // With 5000 lines and lineMessages at 1000, first is 4000 and the last 1000 lines are told. A
    // negative value tells all of them, 0 tells none, and a value above the line count is held at
    // the first line by qMax().
    messages.reserve(messages.size() + output->size() - first);
    for (int i = first; i < output->size(); ++i)
        messages.append(Message{ Message::Line, 0, output->text(i) });
    // This has to come before warnings.take(), since it adds its problems to the same warnings. It
    // also needs the finished output, because its view reads the lines of this conversion.
    checkDelivery();
    messages += warnings.take();
}

void Conversion::checkDelivery()
{
    // Without a site to check against, the load ends with the warnings it has.
    if (!deliverySite)
        return;
    DeliveryView view;
    view.readLines(*this);
    const PostfixExpansion expansion(view.graph(), *deliverySite);
    // Each problem is traced back through the view to the CSV line and origin of its alias, so
    // that the warning points into the table and not into the aliases file.
    for (const DeliveryProblem &problem : DeliveryChecks(view.graph(), expansion, *deliverySite).run())
        warnings.add(view.csvLine(problem.alias), view.origin(problem.alias) + QLatin1String(": ") + problem.text);
}

bool Conversion::makeAliases(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    report(Message::Info, 0, QString());
    report(Message::Info, 0, QStringLiteral("**"));
    report(Message::Info, 0, QStringLiteral("** aliases"));

    // Cleared here because a refusal below skips the writer, and the answers of an earlier write
    // would otherwise still stand.
    lastRemovalRefusal.clear();
    lastRemovalAllowance.clear();
    QString error = refusalReason();
    AliasDiff changes;
    QString note;
    bool replaced = false;
    lastWriteLeft = false;
    if (error.isEmpty()) {
        // No refusal means that the last load ran to the end of makeLines(), so output is set and
        // can be dereferenced.
        AliasWriter writer(*output, csvFileName, sheet);
        writer.setRemovalGuard(removalGuard);
        // Every step of the writer other than Writing is shown as comparing.
        writer.setProgress([this](AliasWriter::Step step, qint64 done, qint64 total) {
            progressed(step == AliasWriter::Step::Writing ? Stage::Writing : Stage::Comparing, done, total);
        });
        if (writer.write(path))
            changes = writer.changes();
        else
            error = writer.errorString();
        // These are read whether or not the write succeeded, as the messages below and later
        // callers need to know how far it came.
        lastRemovalRefusal = writer.removalRefusal();
        lastRemovalAllowance = writer.allowance();
        note = writer.note();
        replaced = writer.replaced();
        lastWriteLeft = writer.leftAsItWas();
    }

    lastWriteFailed = !error.isEmpty();
    // The note is left out when the write failed and the old file still stands.
    if (!note.isEmpty() && (!lastWriteFailed || replaced))
        report(Message::Warning, 0, printable(note));
    // An error doesn't prove that the old file is still there: when the writer had already
    // replaced it, the message must not say "unchanged". The method returns false in both cases.
    if (lastWriteFailed && replaced) {
        report(Message::Error, 0, printable(tr("\"%1\" was written, but %2.").arg(QDir::toNativeSeparators(path), error)));
    } else if (lastWriteFailed) {
        report(Message::Error, 0, printable(tr("\"%1\" was not written: %2. The old file is unchanged.")
                                                    .arg(QDir::toNativeSeparators(path), error)));
    } else {
        messages += changes.messages();
        if (lastWriteLeft)
            report(Message::Info, 0, printable(tr("\"%1\" already holds these aliases; it was left as it was.")
                                                       .arg(QDir::toNativeSeparators(path))));
        report(Message::Info, 0, QStringLiteral("** Finished"));
    }
    report(Message::Info, 0, QStringLiteral("**"));
    report(Message::Info, 0, QString());
    qCDebug(lcTiming, "write aliases: %lld ms", timer.elapsed());
    return !lastWriteFailed;
}

AliasDiff Conversion::changesTo(const SafeReplace &target) const
{
    const QString old = target.oldFile();
    // No old file and no problem gives an empty difference; a problem with the old file is passed
    // on as the reason why the comparison was skipped.
    if (old.isEmpty())
        return target.oldFileProblem().isEmpty() ? AliasDiff() : AliasDiff::skipped(target.oldFileProblem());
    // Without output the old file is compared with an empty list of lines.
    if (!output)
        return AliasDiff::compare(old, QStringList());
    AliasWriter writer(*output, csvFileName, sheet);
    writer.setProgress([this](AliasWriter::Step, qint64 done, qint64 total) {
        progressed(Stage::Comparing, done, total);
    });
    return writer.changesTo(old);
}

// Asks the same question as makeAliases() does before it writes, so the two can't disagree about
// the same load.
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
    // loaded stays true after a failed load, so the failure needs a test of its own.
    if (lastLoadFailed)
        return tr("the last load failed");
    if (aliasCount() == 0)
        return tr("the table %1 gave no alias line").arg(printable(csvFileName));
    return QString();
}

Conversion::Table Conversion::rows() const
{
    Table rows;
    rows.reserve(table.rows.size());
    for (int r = 0; r < table.rows.size(); ++r) {
        // Once lines are built, the rows are given as the rules left them, otherwise as the table
        // holds them. Each row keeps its index, and its fields are numbers that the table's pool
        // turns into text.
        const FieldRow fields = output ? output->expandedRow(r) : table.rows.at(r);
        Row row;
        row.reserve(fields.size());
        for (const int field : fields)
            row.append(table.pool.string(field));
        rows.append(row);
    }
    return rows;
}

QStringList Conversion::lines() const
{
    QStringList texts;
    // The loop uses output without a test, and so relies on a count of 0 while there is none.
    const int count = lineCount();
    texts.reserve(count);
    for (int i = 0; i < count; ++i)
        texts.append(output->text(i));
    return texts;
}

AliasDiff::Pieces Conversion::linePieces() const
{
    // The first piece is already empty, so a caller gets no text.
    if (!output)
        return [] { return QByteArray(); };
    return output->pieces();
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

void Conversion::failLoad(const Message &error)
{
    lastLoadFailed = true;
    output.reset();
    // A swap with an empty vector gives the memory back, where clear() may keep the room.
    QVector<int>().swap(keyRows);
    forms.clear();
    table.release();
    // What was warned about before the failure is told ahead of the error, since it may explain
    // it.
    messages += warnings.take();
    // A file name may hold control characters.
    messages.append(Message{ error.kind, error.csvLine, printable(error.text) });
}

std::function<void(qint64, qint64)> Conversion::progressOf(Stage stage) const
{
    // An empty function tells the reader, the expansion and the output that no one listens. The
    // other one holds this, so it must not be called after the conversion is gone.
    if (!progress)
        return {};
    return [this, stage](qint64 done, qint64 total) { progress(stage, done, total); };
}
