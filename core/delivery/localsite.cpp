/*
 * Collects the local users and domains in lower case, from a users file, the system's passwd
 * database or the installed Postfix's configuration. The readers add to what is there and clear
 * nothing, so sources can be combined. Domains asked about are folded the same way before they are
 * compared.
 */
#include "core/delivery/localsite.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <sys/types.h>
#endif

bool LocalSite::isLocalDomain(const QByteArray &domain) const
{
    const QString folded = QString::fromUtf8(domain).toLower();
    return folded == QLatin1String("localhost") || domains.contains(folded);
}

bool LocalSite::readUsers(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = tr("can't read the users file %1: %2").arg(path, file.errorString());
        return false;
    }
    while (!file.atEnd()) {
        QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const int colon = line.indexOf(':');
        // "ann:x:1000" leaves "ann"; a line that starts with the colon leaves nothing and is
        // skipped.
        if (colon >= 0)
            line.truncate(colon);
        if (!line.isEmpty())
            users.insert(line.toLower());
    }
    // The mail system's own user is always there.
    users.insert("root");
    // Set even for a file without names: root is then the one known user.
    usersKnown = true;
    return true;
}

bool LocalSite::readSystemUsers()
{
#ifdef Q_OS_UNIX
    ::setpwent();
    // getpwent() may reuse its storage at the next call, so the name is copied at once.
    while (const passwd *entry = ::getpwent())
        users.insert(QByteArray(entry->pw_name).toLower());
    ::endpwent();
    // Names read earlier from a file count here as well.
    usersKnown = !users.isEmpty();
    return usersKnown;
#else
    return false;
#endif
}

void LocalSite::readConfiguredDomains()
{
    const QString postconf = QStandardPaths::findExecutable(QStringLiteral("postconf"),
                                                            { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") });
    // Without its configuration postconf fails, and only after a pause.
    const QString configuration = qEnvironmentVariableIsSet("MAIL_CONFIG") ? qEnvironmentVariable("MAIL_CONFIG")
                                                                          : QStringLiteral("/etc/postfix");
    if (postconf.isEmpty() || !QFile::exists(configuration + QStringLiteral("/main.cf")))
        return;
    QProcess process;
    // -x expands references such as $myhostname in the value, and -h leaves out the parameter's
    // name.
    process.start(postconf, { QStringLiteral("-x"), QStringLiteral("-h"), QStringLiteral("mydestination") });
    // A postconf that can't start, fails or takes over ten seconds leaves the domains as they
    // were.
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return;
    const QString value = QString::fromLocal8Bit(process.readAllStandardOutput());
    // "example.org, hash:/etc/postfix/local" adds example.org alone.
    for (const QString &domain : value.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts)) {
        // Lookup tables ("hash:/etc/...") are no domain.
        if (!domain.contains(QLatin1Char(':')) && !domain.contains(QLatin1Char('/')))
            addDomain(domain);
    }
}

void LocalSite::addDomain(const QString &domain)
{
    const QString folded = domain.toLower();
    if (!folded.isEmpty() && !domains.contains(folded))
        domains.append(folded);
}
