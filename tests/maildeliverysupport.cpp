/*
 * Finds unpacked mail system packages and installed programs, runs programs with a time limit, and
 * builds small root folders in which a mail system can run apart from the machine. unavailable()
 * comes first: it tells a test whether root rights, packages, tools and namespaces are there.
 * makePrivateRoot() then copies programs with the libraries that ldd, run through runProcess(),
 * reports for them. inPrivateRoot() and privateRootEnvironment() give the arguments and variables
 * for running a command in such a root. Failures come back as text, for the caller to show.
 */
#include "maildeliverysupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <unistd.h>

namespace MailDeliverySupport {

QString packagesFolder()
{
    const QString given = qEnvironmentVariable("QUILLET_MAIL_SYSTEMS");
    return given.isEmpty() ? QStringLiteral(QUILLET_MAIL_SYSTEMS) : given;
}

QString packageFolder(const QString &package)
{
    const QString folder = packagesFolder() + QLatin1Char('/') + package;
    return QFileInfo(folder).isDir() ? folder : QString();
}

QStringList libraryFolders(const QString &package)
{
    // The package has to be there: packageFolder()'s empty answer would make this the machine's
    // own /usr/lib.
    const QString lib = packageFolder(package) + QStringLiteral("/usr/lib");
    QStringList folders;
    for (const QString &folder : QDir(lib).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        folders.append(lib + QLatin1Char('/') + folder);
    return folders;
}

QString unavailable(const QString &system, const QStringList &packages, const QStringList &tools)
{
    if (::geteuid() != 0)
        return QStringLiteral("running a private %1 needs root").arg(system);
    for (const QString &package : packages) {
        if (packageFolder(package).isEmpty())
            return QStringLiteral("%1 is not unpacked in %2 (scripts/setup.sh unpacks it)").arg(package, packagesFolder());
    }
    for (const QString &tool : tools) {
        if (program(tool).isEmpty())
            return QStringLiteral("running a private %1 needs %2").arg(system, tool);
    }
    // Containers may forbid namespaces; asked once.
    static const QString namespaces = [] {
        // Asked last, when the root and tool checks above have passed. The answer, good or bad,
        // holds until the process ends.
        const ProcessResult run = runProcess(program(QStringLiteral("unshare")), { QStringLiteral("--net"), QStringLiteral("true") }, 10000);
        return run.finished && run.exitCode == 0
                ? QString()
                : QStringLiteral("no network namespace can be made here: ") + QString::fromLocal8Bit(run.err).trimmed() + run.error;
    }();
    return namespaces;
}

QString program(const QString &name)
{
    // The system folders go before PATH, as a user's PATH often lacks the sbin folders.
    const QString found = QStandardPaths::findExecutable(name, { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                                 QStringLiteral("/usr/bin"), QStringLiteral("/bin") });
    return found.isEmpty() ? QStandardPaths::findExecutable(name) : found;
}

bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

ProcessResult runProcess(const QString &program, const QStringList &args, int timeout, const QByteArray &input,
                         const QProcessEnvironment &environment)
{
    ProcessResult result;
    QProcess process;
    // An empty environment leaves process with the one it inherits.
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(program, args);
    if (!process.waitForStarted(timeout)) {
        result.error = QStringLiteral("%1 did not start: %2").arg(program, process.errorString());
        return result;
    }
    process.write(input);
    // Gives the program its end of input; one that reads to the end would otherwise wait until the
    // timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeout)) {
        process.kill();
        process.waitForFinished(5000);
        result.error = QStringLiteral("%1 did not end within %2 s").arg(program).arg(timeout / 1000);
    } else if (process.exitStatus() != QProcess::NormalExit) {
        result.error = QStringLiteral("%1 crashed").arg(program);
    } else {
        result.finished = true;
        result.exitCode = process.exitCode();
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QString localPart(const QString &name)
{
    // a.b matches and stays bare; .a, a..b, "a b" and the empty name are quoted.
    static const QRegularExpression dotAtom(QStringLiteral("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*$"));
    if (dotAtom.match(name).hasMatch())
        return name;
    QString quoted = name;
    // Backslashes go first, or those put before the quotes would be doubled too: a"b becomes
    // "a\"b".
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("\""), QLatin1String("\\\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {

bool copyInto(const QString &from, const QString &to, QString *error)
{
    QDir().mkpath(QFileInfo(to).path());
    // A file already there is kept: programs share libraries, and QFile::copy doesn't overwrite.
    if (QFileInfo::exists(to) || QFile::copy(from, to))
        return true;
    *error = QStringLiteral("can't copy %1 into the private root").arg(from);
    return false;
}

} // namespace

bool makePrivateRoot(const QString &root, const QStringList &programs, const QStringList &libraryFolders, QString *error)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), libraryFolders.join(QLatin1Char(':')));
    // "\tlibx.so.1 => /lib/libx.so.1 (0x...)", "\t/lib64/ld-linux-x86-64.so.2 (0x...)"
    static const QRegularExpression library(QStringLiteral("^\\s*(\\S+) => (\\S+) \\(0x[0-9a-f]+\\)$"));
    // The kernel's linux-vdso.so.1 line has neither an arrow nor a leading slash, so neither
    // pattern takes it and nothing is copied for it.
    static const QRegularExpression loader(QStringLiteral("^\\s*(/\\S+) \\(0x[0-9a-f]+\\)$"));
    for (const QString &path : programs) {
        const QString copy = root + QStringLiteral("/bin/") + QFileInfo(path).fileName();
        if (!copyInto(path, copy, error))
            return false;
        // Set-id bits would make the loader ignore LD_LIBRARY_PATH.
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
        // ldd looks at the original, with libraryFolders searched before the system's folders, so
        // unpacked libraries come before installed ones of the same name.
        const ProcessResult ldd = runProcess(program(QStringLiteral("ldd")), { path }, 20000, QByteArray(), environment);
        if (!ldd.finished || ldd.exitCode != 0) {
            *error = QStringLiteral("ldd %1 failed: %2%3").arg(path, ldd.error, QString::fromLocal8Bit(ldd.err));
            return false;
        }
        for (const QString &line : QString::fromLocal8Bit(ldd.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.contains(QLatin1String("not found"))) {
                *error = QStringLiteral("%1 lacks a library: %2").arg(path, line.trimmed());
                return false;
            }
            // Stored under the name the program asks for, l.captured(1), whatever the file found
            // is called, since the loader searches /lib for that name.
            const QRegularExpressionMatch l = library.match(line);
            if (l.hasMatch() && !copyInto(l.captured(2), root + QStringLiteral("/lib/") + l.captured(1), error))
                return false;
            // Programs hold their loader's absolute path, so /lib64/ld-linux-x86-64.so.2 must keep
            // that path below root.
            const QRegularExpressionMatch m = loader.match(line);
            if (m.hasMatch() && !copyInto(m.captured(1), root + m.captured(1), error))
                return false;
        }
    }
    return true;
}

QProcessEnvironment privateRootEnvironment()
{
    // Starts empty, so nothing of the test's own environment gets in.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/bin"));
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral("/lib"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    return environment;
}

QStringList inPrivateRoot(const QString &root, const QStringList &command)
{
    // These are arguments for unshare, which the caller starts; command's paths are looked up
    // inside root.
    return QStringList{ QStringLiteral("--net"), QStringLiteral("--root=") + root } + command;
}

} // namespace MailDeliverySupport
