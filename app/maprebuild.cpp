/*
 * Keeps watch over the map a mail system reads in place of the aliases file. The mail system names
 * the map's files and its tools; run() starts a tool and reports trouble through an error string.
 * A rebuild stops at the first trouble of three steps: the tool runs, the file times are compared,
 * and the map is asked for the aliases read back from the file. Problems travel as text, an empty
 * string meaning none.
 */
#include "app/maprebuild.h"

#include "core/aliases/aliasesfile.h"
#include "core/aliases/mailsystem.h"
#include "core/printable.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QProcess>

namespace {

// A mail system's own tool, started without a shell, its output taken
// whole. Empty error when it ran and exited 0.
QByteArray run(const QStringList &command, const QByteArray &input, QString *error)
{
    // error is written on failure only, so a caller passes an empty string and tests it
    // afterwards.
    QProcess process;
    process.start(command.first(), command.mid(1));
    if (!process.waitForStarted()) {
        *error = MapRebuild::tr("%1 could not be started: %2").arg(command.first(), process.errorString());
        return QByteArray();
    }
    process.write(input);
    // Tells the tool that its input is over. One that reads keys to the end would otherwise wait
    // for more, and the wait below has no time limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) {
        *error = MapRebuild::tr("%1 failed: %2").arg(command.join(QLatin1Char(' ')), process.errorString());
        return QByteArray();
    }
    const QByteArray out = process.readAllStandardOutput();
    // A query for keys the map lacks exits 1; the answers tell.
    if (process.exitCode() != 0 && (input.isEmpty() || process.exitCode() != 1)) {
        *error = MapRebuild::tr("%1 failed: %2")
                         .arg(command.join(QLatin1Char(' ')),
                              printable(QString::fromLocal8Bit(process.readAllStandardError().trimmed())));
    }
    return out;
}

} // namespace

// The mail system is held by reference and must outlive this object.
MapRebuild::MapRebuild(const MailSystem &system, const QString &aliasesFile) : system(system), path(aliasesFile) { }

QString MapRebuild::mapFile() const
{
    // The first file that exists counts. When none does, the first candidate still gives the
    // messages a name to show.
    const QStringList files = system.mapTools(path).files;
    for (const QString &file : files) {
        if (QFileInfo::exists(file))
            return file;
    }
    return files.value(0);
}

bool MapRebuild::mapExists() const
{
    return !system.readsFileItself() && QFileInfo::exists(mapFile());
}

QString MapRebuild::staleness() const
{
    if (system.readsFileItself())
        return QString();
    const QFileInfo map(mapFile());
    if (!map.exists())
        return tr("the map %1 of %2 is missing").arg(printable(map.filePath()), printable(path));
    // Equal times count as current.
    if (map.lastModified() < QFileInfo(path).lastModified())
        return tr("the map %1 is older than %2").arg(printable(map.filePath()), printable(path));
    return QString();
}

QString MapRebuild::rebuild() const
{
    if (system.readsFileItself())
        return QString();
    const MailSystem::MapTools tools = system.mapTools(path);
    QString error;
    run(tools.rebuild, QByteArray(), &error);
    if (!error.isEmpty())
        return tr("the map of %1 was not rebuilt: %2").arg(printable(path), error);
    // A tool may exit 0 and still leave an old map or none; the times tell before any key is
    // asked.
    const QString stale = staleness();
    if (!stale.isEmpty())
        return stale;
    return checkAnswers();
}

// Every alias of the file, asked of the map: its members must be there, and
// deliver alike.
QString MapRebuild::checkAnswers() const
{
    AliasesFile file;
    if (!file.read(path))
        return tr("%1 could not be read back: %2").arg(printable(path), file.errorString());
    // Each key is taken out once its answer agrees, so what remains at the end was never answered.
    QHash<QByteArray, QByteArray> expected;
    QByteArray keys;
    for (const AliasEntry &entry : file.entries()) {
        if (entry.duplicate)
            continue;
        expected.insert(entry.key, entry.valueBytes);
        keys += entry.key + '\n';
    }
    QString error;
    const QByteArray answers = run(system.mapTools(path).query, keys, &error);
    if (!error.isEmpty())
        return tr("the map of %1 could not be asked: %2").arg(printable(path), error);
    for (const QByteArray &line : answers.split('\n')) {
        // A key holds no tab: the mail system stores it as a space.
        const int tab = line.indexOf(":\t");
        if (tab < 0)
            continue;
        // In "root:\tadmin" tab is 4: the key is the first 4 bytes, the value starts at byte 6.
        const auto it = expected.constFind(line.left(tab));
        if (it == expected.constEnd())
            continue;
        if (!system.sameDeliveryTargets(*it, line.mid(tab + 2)))
            return tr("the map %1 does not hold the alias %2 as %3 says").arg(printable(mapFile()),
                                                                            printable(QString::fromUtf8(it.key())),
                                                                            printable(path));
        // A second answer for the same key is then passed over as unknown.
        expected.erase(it);
    }
    if (!expected.isEmpty())
        return tr("the map %1 lacks the alias %2 of %3")
                .arg(printable(mapFile()), printable(QString::fromUtf8(expected.constBegin().key())), printable(path));
    return QString();
}
