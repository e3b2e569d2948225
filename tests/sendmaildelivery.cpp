/*
 * Finds out where Sendmail would deliver mail to each name of an aliases file, by asking the real
 * program in a private root. sendmailDeliveries() fills that root with system files, makes two
 * configurations with m4, builds the alias map with one and then runs sendmail -bv with the other,
 * once for each name it can ask about. readVerification() turns each report into prefixed words
 * such as "command:" or "address:". The order matters: the map must exist before the first
 * verification, and the root must stay until the last process has ended.
 */
#include "maildelivery.h"
#include "maildeliverysupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>

using namespace MailDeliverySupport;

namespace {

// The names asked about are addressed in this domain, which sends them to the alocal mailer by the
// rules in mcText(). Members that the aliases lead to are not put in it, and so go to the usual
// mailers.
const QString verifyDomain = QStringLiteral("verify.test.invalid");
const QString ownDomain = QStringLiteral("test.invalid");

// The configuration newaliases builds the map with: the aliases file and
// the queue in the private root, hosts and aliases from files only.
// Mail to the names goes to a mailer of its own that aliases them; the
// verifying configuration's local mailer doesn't alias (no A) or look up
// users (no w), so the members are shown as Sendmail reads them and not
// aliased again.
QByteArray mcText(bool verifying)
{
    // The numbered places take the root's own domain (%1), the domain of the names asked about
    // (%2) and, for verifying only, the changed flags of the local mailer (%3). The two rules at
    // the end differ only in the dot after the domain, so that the address is caught with or
    // without it. The tab between a rule's sides is part of its syntax: blanks won't do.
    return QStringLiteral("divert(0)dnl\n"
                          "OSTYPE(`linux')dnl\n"
                          "define(`confSERVICE_SWITCH_FILE', `/etc/mail/service.switch')dnl\n"
                          "define(`confHOSTS_FILE', `/etc/hosts')dnl\n"
                          "define(`confDOMAIN_NAME', `%1')dnl\n"
                          "FEATURE(`nocanonify')dnl\n"
                          "define(`ALIAS_FILE', `/conf/aliases')dnl\n"
                          "define(`QUEUE_DIR', `/q')dnl\n"
                          "define(`STATUS_FILE', `/q/statistics')dnl\n"
                          "define(`confDONT_PROBE_INTERFACES', `True')dnl\n"
                          "define(`confDONT_BLAME_SENDMAIL', `MapInUnsafeDirPath,IncludeFileInUnsafeDirPath')dnl\n"
                          "%3"
                          "MAILER(`local')dnl\n"
                          "MAILER(`smtp')dnl\n"
                          "LOCAL_CONFIG\n"
                          "Cw %2\n"
                          "MAILER_DEFINITIONS\n"
                          "Malocal, P=/nonexistent, F=lsDFMAw:/|@q, S=EnvFromL/HdrFromL, R=EnvToL/HdrToL, T=DNS/RFC822/X-Unix, A=alocal $u\n"
                          "LOCAL_RULE_0\n"
                          "R$+ < @ %2 . >\t$#alocal $: $1\n"
                          "R$+ < @ %2 >\t$#alocal $: $1\n")
            .arg(ownDomain, verifyDomain, verifying ? QStringLiteral("MODIFY_MAILER_FLAGS(`LOCAL', `-Aw')dnl\n") : QString())
            .toUtf8();
}

// A -bv user as the mailer gets it: quotes gone, escapes undone.
QString unquoted(const QString &text)
{
    // A backslash keeps the character after it, also a quote: "|a \"b\"" becomes |a "b". A
    // backslash at the very end has nothing to escape and stays.
    QString plain;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size())
            plain += text.at(++i);
        else if (text.at(i) != QLatin1Char('"'))
            plain += text.at(i);
    }
    return plain;
}

// The words of DeliveryResult for sendmail -bv's report on one name.
QStringList readVerification(const QString &report)
{
    // The host is optional: "ann... deliverable: mailer local, user ann" gives the mailer local
    // and the user ann. A line of this form also matches the looser pattern below, so this one has
    // to be tried first.
    static const QRegularExpression deliverable(QStringLiteral("^(.*?)\\.\\.\\. deliverable: mailer (\\S+), (?:host (\\S*), )?user (.*)$"));
    static const QRegularExpression other(QStringLiteral("^(.*?)\\.\\.\\. (.*)$"));
    static const QRegularExpression cantOpen(QStringLiteral("^Cannot open (.*): No such file or directory$"));
    QStringList targets;
    for (const QString &line : report.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QRegularExpressionMatch m = deliverable.match(line);
        if (m.hasMatch()) {
            const QString mailer = m.captured(2), user = m.captured(4);
            // Nothing is added here, so a name that leads only to itself ends with an empty list.
            // That is still an entry in the targets, unlike a name without a report.
            if (mailer == QLatin1String("alocal")) {
                // the name itself: no alias
            } else if (mailer == QLatin1String("prog")) {
                // The bar that marks a command is dropped, as the prefix already says so:
                // "|/bin/cat" becomes command:/bin/cat.
                const QString command = unquoted(user);
                targets.append(QStringLiteral("command:") + (command.startsWith(QLatin1Char('|')) ? command.mid(1) : command));
            } else if (mailer == QLatin1String("*file*")) {
                targets.append(QStringLiteral("file:") + unquoted(user));
            } else if (mailer == QLatin1String("*include*")) {
                targets.append(QStringLiteral("include:") + user);
            } else if (user.startsWith(QLatin1Char('\\'))) {
                // A member written with a leading backslash is kept apart from a plain one: \ann
                // gives local:ann, while ann gives address:ann.
                targets.append(QStringLiteral("local:") + user.mid(1));
            } else {
                targets.append(QStringLiteral("address:") + user);
            }
        } else if ((m = other.match(line)).hasMatch()) {
            const QString text = m.captured(2);
            const QRegularExpressionMatch include = cantOpen.match(text);
            // Only the name is looked up among the users: it is no alias.
            if (text.startsWith(QLatin1String("User unknown")))
                continue;
            // A missing include file is reported by its path alone, in the same form as one that
            // Sendmail hands to the *include* mailer. Other complaints keep the whole line, with
            // the address they are about.
            targets.append(include.hasMatch() ? QStringLiteral("include:") + include.captured(1) : QStringLiteral("error:") + line);
        } else if (line.startsWith(QLatin1String("8-bit character in mailbox address"))) {
            targets.append(QStringLiteral("unreachable:") + line);
        } else {
            targets.append(QStringLiteral("other:") + line);
        }
    }
    // Sorted and without repeats, the list doesn't depend on the order in which Sendmail reports
    // the members, nor on how often it names one.
    targets.removeDuplicates();
    targets.sort();
    return targets;
}

QStringList sendmailCommand(const QString &root, const QString &config, const QStringList &args)
{
    // These are arguments for unshare, not a command to start directly. The configuration's path
    // is the one seen inside the root, such as /conf/verify.cf.
    return inPrivateRoot(root, QStringList{ QStringLiteral("/bin/sendmail"), QStringLiteral("-C"), config } + args);
}

} // namespace

QString sendmailDeliveryUnavailable()
{
    const QString why = unavailable(QStringLiteral("Sendmail"), { QStringLiteral("sendmail-bin"), QStringLiteral("sendmail-cf"), QStringLiteral("libwrap0") },
                                    { QStringLiteral("unshare"), QStringLiteral("ldd") });
    // m4 may come from the unpacked package or from the machine, so it is missed only when both
    // lack it. An earlier reason is kept and told first.
    if (why.isEmpty() && packageFolder(QStringLiteral("m4")).isEmpty() && program(QStringLiteral("m4")).isEmpty())
        return QStringLiteral("Sendmail's configuration needs m4 (scripts/setup.sh unpacks it)");
    return why;
}

DeliveryResult sendmailDeliveries(const QByteArray &aliases, const QStringList &names)
{
    // ok stays false until the very end, so each early return below is a failure, with its reason
    // in error.
    DeliveryResult result;
    QTemporaryDir temporary;
    const QString root = temporary.path() + QStringLiteral("/root");
    const QString bin = packageFolder(QStringLiteral("sendmail-bin"));
    if (!makePrivateRoot(root, { bin + QStringLiteral("/usr/libexec/sendmail/sendmail") }, libraryFolders(QStringLiteral("libwrap0")),
                         &result.error))
        return result;
    for (const char *folder : { "conf", "etc/mail", "q" })
        QDir(root).mkpath(QLatin1String(folder));
    QFile::setPermissions(root + QStringLiteral("/q"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The machine's own name is found in the root's hosts file: Sendmail
    // neither waits for a name server nor leaves the root.
    const QByteArray hosts = "127.0.0.1 " + ownDomain.toUtf8() + " localhost " + QSysInfo::machineHostName().toUtf8() + '\n';
    // These few system users are the only ones in the root's files. Names and members therefore
    // don't depend on the accounts of the machine that runs the test.
    if (!writeText(root + QStringLiteral("/etc/passwd"), "root:x:0:0:root:/root:/bin/sh\ndaemon:x:1:1::/:/nonexistent\n"
                                                         "mail:x:8:8::/:/nonexistent\nnobody:x:65534:65534::/nonexistent:/nonexistent\n")
        || !writeText(root + QStringLiteral("/etc/group"), "root:x:0:\ndaemon:x:1:\nmail:x:8:\nsmmsp:x:8:\nnogroup:x:65534:\n")
        || !writeText(root + QStringLiteral("/etc/hosts"), hosts)
        || !writeText(root + QStringLiteral("/etc/nsswitch.conf"), "passwd: files\ngroup: files\nhosts: files\n")
        || !writeText(root + QStringLiteral("/etc/mail/service.switch"), "hosts files\naliases files\n")
        || !writeText(root + QStringLiteral("/conf/aliases"), aliases)) {
        result.error = QStringLiteral("can't write Sendmail's files");
        return result;
    }

    // Without an unpacked package this is plain /usr/bin/m4. If that can't be run either, m4 is
    // looked up once more by name.
    QString m4 = packageFolder(QStringLiteral("m4")) + QStringLiteral("/usr/bin/m4");
    if (!QFileInfo(m4).isExecutable())
        m4 = program(QStringLiteral("m4"));
    const QString cf = packageFolder(QStringLiteral("sendmail-cf")) + QStringLiteral("/usr/share/sendmail/cf/");
    for (const bool verifying : { false, true }) {
        const QString mc = temporary.path() + (verifying ? QStringLiteral("/verify.mc") : QStringLiteral("/build.mc"));
        writeText(mc, mcText(verifying));
        // cf.m4 holds the macros that the .mc file uses and has to be read before it. It finds its
        // other files by putting _CF_DIR_ straight before their names, hence the slash at the end
        // of cf.
        const ProcessResult made = runProcess(m4, { QStringLiteral("-D_CF_DIR_=") + cf, cf + QStringLiteral("m4/cf.m4"), mc }, 20000);
        if (!made.finished || made.exitCode != 0
            || !writeText(root + (verifying ? QStringLiteral("/conf/verify.cf") : QStringLiteral("/conf/build.cf")), made.out)) {
            result.error = QStringLiteral("m4 failed: %1%2").arg(made.error, QString::fromLocal8Bit(made.err));
            return result;
        }
    }

    // -bi is what newaliases does: it compiles /conf/aliases into the aliases.db that the
    // verifications below read.
    const ProcessResult built = runProcess(program(QStringLiteral("unshare")), sendmailCommand(root, QStringLiteral("/conf/build.cf"), { QStringLiteral("-bi") }),
                                           20000, QByteArray(), privateRootEnvironment());
    for (const QString &line : QString::fromUtf8(built.out + built.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1String("WARNING: World writable directory")))
            result.warnings.append(QString(line).replace(QLatin1String("/conf/aliases"), QLatin1String("aliases")));
    }
    // The exit code alone doesn't decide. Sendmail can complain about single lines and still write
    // a map, and then the complaints are passed on as warnings.
    if (!built.finished || !QFileInfo::exists(root + QStringLiteral("/conf/aliases.db"))) {
        result.error = QStringLiteral("newaliases built no map (%1): %2%3").arg(built.exitCode).arg(built.error, result.warnings.join(QLatin1Char('\n')));
        return result;
    }

    // One verification a name, two at a time.
    QVector<QProcess *> running;
    // Gives each process the index of its name, so that finish() can file the report under it.
    QMap<QProcess *, int> numbers;
    int next = 0;
    // Waits for one process, files its report and deletes it. A failure only sets error and the
    // loop goes on, so that the other processes are still waited for and freed; the whole result
    // is given up after the loop. With several failures, the last one is told.
    const auto finish = [&](QProcess *process) {
        const int n = numbers.take(process);
        if (!process->waitForFinished(20000)) {
            process->kill();
            process->waitForFinished(5000);
            result.error = QStringLiteral("sendmail -bv did not end for %1").arg(names.at(n));
        }
        const QByteArray report = process->readAllStandardOutput();
        if (report.trimmed().isEmpty())
            result.error = QStringLiteral("sendmail -bv said nothing about %1: %2").arg(names.at(n), QString::fromUtf8(process->readAllStandardError()));
        else
            result.targets.insert(names.at(n), readVerification(QString::fromUtf8(report)));
        delete process;
    };
    // The inner loop fills the free places and then the oldest process is waited for. With names
    // a, b and c: a and b start, a is finished, c starts, then b and c are finished. The loop runs
    // on while a process is left, even when no name is.
    while (next < names.size() || !running.isEmpty()) {
        while (next < names.size() && running.size() < 2) {
            const QString &name = names.at(next);
            // Such a name can't be asked about: the report is read line by line, and a NUL would
            // end the argument early. It gets its entry at once and takes no place among the
            // running processes.
            if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')) || name.contains(QChar(0))) {
                result.targets.insert(name, { QStringLiteral("unreachable:(the name holds a line break)") });
                ++next;
                continue;
            }
            auto *process = new QProcess;
            process->setProcessEnvironment(privateRootEnvironment());
            process->start(program(QStringLiteral("unshare")),
                           sendmailCommand(root, QStringLiteral("/conf/verify.cf"),
                                           { QStringLiteral("-bv"), localPart(name) + QLatin1Char('@') + verifyDomain }));
            numbers.insert(process, next++);
            running.append(process);
        }
        // Nothing is running when the last names were all answered without a process.
        if (!running.isEmpty())
            finish(running.takeFirst());
    }
    if (!result.error.isEmpty())
        return result;
    // Callers may count on an entry for every name once ok is true, if only an empty one.
    for (const QString &name : names) {
        if (!result.targets.contains(name)) {
            result.error = QStringLiteral("Sendmail reported nothing for %1").arg(name);
            return result;
        }
    }
    result.ok = true;
    return result;
}
