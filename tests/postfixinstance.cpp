/*
 * Runs Postfix's command-line programs and ties a private Postfix instance to the life of a C++
 * object. start() has the postfix command bring up the master on dir/conf, and the destructor
 * finds that master through the pid file in dir/queue and ends it. The folder must therefore
 * outlive the object.
 */
#include "postfixinstance.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <unistd.h>

QString postfixProgram(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name, { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") });
    return found.isEmpty() ? QStandardPaths::findExecutable(name) : found;
}

bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

void dateBack(const QString &path)
{
    // Opened for reading too, as writing alone would empty the file.
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::fromSecsSinceEpoch(946684800), QFileDevice::FileModificationTime);
}

bool runPostfixProgram(const QString &name, const QStringList &args, QString *error, const QByteArray &input)
{
    QProcess process;
    process.start(postfixProgram(name), args);
    if (!input.isEmpty() && process.waitForStarted(60000)) {
        process.write(input);
    }
    // A program that reads its input to the end would otherwise wait until the time limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("%1 failed: %2 %3").arg(name, process.errorString(),
                                                        QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    return true;
}

namespace {

// A process that ended but was not yet reaped counts as ended.
bool running(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The process name stands in brackets and may hold ") " itself, so the last one counts: "7 (a)
    // b) S 1" gives S. When there is none, -1 + 2 is 1 and fails the test below.
    const int state = text.lastIndexOf(") ") + 2;
    return state > 1 && state < text.size() && text.at(state) != 'Z';
}

} // namespace

PostfixInstance::~PostfixInstance()
{
    if (!started)
        return;
    QFile pidFile(dir + QStringLiteral("/queue/pid/master.pid"));
    // An unreadable pid file gives 0, which must not reach kill(): it would signal the test's own
    // process group.
    const pid_t pid = pidFile.open(QIODevice::ReadOnly) ? pid_t(pidFile.readAll().trimmed().toInt()) : 0;
    if (pid > 0 && ::kill(pid, SIGTERM) == 0) {
        // The master ends its children; the folder goes only after.
        for (int i = 0; i < 100 && running(pid); ++i)
            QThread::msleep(50);
    }
}

bool PostfixInstance::start(QString *error)
{
    started = runPostfixProgram(QStringLiteral("postfix"), { QStringLiteral("-c"), dir + QStringLiteral("/conf"), QStringLiteral("start") }, error);
    return started;
}
