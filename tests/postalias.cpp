#include "postalias.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Runs postalias with args, adding to its output and warnings; false
// (and why) when it did not run to a clean end.
bool postalias(const QStringList &args, QByteArray *output, QByteArray *warnings, QString *error)
{
    QProcess process;
    process.start(postaliasProgram(), args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        *error = QStringLiteral("postalias did not finish: %1").arg(process.errorString());
        return false;
    }
    *warnings += process.readAllStandardError();
    if (process.exitCode() != 0) {
        *error = QStringLiteral("postalias failed: %1").arg(QString::fromLocal8Bit(*warnings));
        return false;
    }
    *output += process.readAllStandardOutput();
    return true;
}

// Keeps a byte-order mark at the start, as the mail system does.
QString utf8(const QByteArray &text)
{
    if (text.startsWith("\xef\xbb\xbf"))
        return QChar(0xfeff) + QString::fromUtf8(text.mid(3));
    return QString::fromUtf8(text);
}

} // namespace

QString postaliasProgram()
{
    static const QString program = [] {
        const QString found = QStandardPaths::findExecutable(QStringLiteral("postalias"));
        if (!found.isEmpty())
            return found;
        // Not on the path of a user who isn't root.
        return QStandardPaths::findExecutable(QStringLiteral("postalias"),
                                              { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") });
    }();
    return program;
}

PostaliasResult runPostalias(const QByteArray &aliases, bool smtputf8)
{
    PostaliasResult result;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        result.error = dir.errorString();
        return result;
    }
    QByteArray mainCf = "compatibility_level = 3.6\n";
    if (!smtputf8)
        mainCf += "smtputf8_enable = no\n";
    const QString source = dir.filePath(QStringLiteral("aliases"));
    for (const auto &file : { qMakePair(dir.filePath(QStringLiteral("main.cf")), mainCf),
                              qMakePair(source, aliases) }) {
        QFile f(file.first);
        // Postfix waits, 0.3 s a time, until main.cf is older than the
        // current second: make it an hour old.
        if (!f.open(QIODevice::WriteOnly) || f.write(file.second) != file.second.size() || !f.flush()
            || !f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime)) {
            result.error = f.errorString();
            return result;
        }
    }

    const QString map = QStringLiteral("hash:") + source;
    QByteArray stored, standardError;
    if (!postalias({ QStringLiteral("-c"), dir.path(), map }, &stored, &standardError, &result.error)
        || !postalias({ QStringLiteral("-c"), dir.path(), QStringLiteral("-s"), map }, &stored, &standardError,
                      &result.error))
        return result;

    // "name:<TAB>value" a line; a name can't hold a line break, and holds
    // ":<TAB>" only inside a comment.
    for (const QByteArray &line : stored.split('\n')) {
        const int tab = line.indexOf(":\t");
        if (tab < 0)
            continue;
        const QByteArray name = line.left(tab);
        const QByteArray value = line.mid(tab + 2);
        if (name == "YP_LAST_MODIFIED" || name == "YP_MASTER_NAME" || (name == "@" && value == "@"))
            continue;
        if (smtputf8)
            result.map.insert(utf8(name), utf8(value));
        else
            result.map.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    }
    const QString prefix = QStringLiteral("postalias: warning: ");
    for (QString warning : QString::fromLocal8Bit(standardError).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (warning.startsWith(prefix))
            warning.remove(0, prefix.size());
        warning.replace(dir.path() + QLatin1Char('/'), QString());
        result.warnings.append(warning);
    }
    result.ok = true;
    return result;
}
