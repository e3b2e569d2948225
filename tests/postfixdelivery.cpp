/*
 * Finds out where an aliases file sends each name by letting a throwaway Postfix expand it and
 * reading the answers from its log. postfixDeliveries sends a single request with one numbered
 * address a name, and the recipients map turns number i into the name at position i. It polls the
 * log until that request has left the queue, then assigns the status lines by the number in their
 * original recipient. Targets come out as a kind and a value, such as "address:joe".
 */
#include "postfixdelivery.h"
#include "postfixinstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

namespace {

const QString indexDomain = QStringLiteral("idx.test.invalid");
const QString localDomain = QStringLiteral("verify.test.invalid");
// Postfix adds this to a target without a domain. It is not in mydestination, so a bare target joe
// counts as not local, is reported as a forward and isn't expanded further; stripOrigin takes the
// domain off again.
const QString origin = QStringLiteral("test.invalid");
const QString reportDomain = QStringLiteral("report.test.invalid");

// The local agent runs chrooted (the y) in a single process. No smtp service is listed, so there
// is neither a listener nor a client for remote mail.
const char masterCf[] =
        "pickup    unix  n       -       n       60      1       pickup\n"
        "cleanup   unix  n       -       n       -       0       cleanup\n"
        "qmgr      unix  n       -       n       300     1       qmgr\n"
        "rewrite   unix  -       -       n       -       -       trivial-rewrite\n"
        "bounce    unix  -       -       n       -       0       bounce\n"
        "defer     unix  -       -       n       -       0       bounce\n"
        "trace     unix  -       -       n       -       0       bounce\n"
        "verify    unix  -       -       n       -       1       verify\n"
        "flush     unix  n       -       n       1000?   0       flush\n"
        "proxymap  unix  -       -       n       -       -       proxymap\n"
        "showq     unix  n       -       n       -       -       showq\n"
        "error     unix  -       -       n       -       -       error\n"
        "retry     unix  -       -       n       -       -       error\n"
        "discard   unix  -       -       n       -       -       discard\n"
        "local     unix  -       n       y       -       1       local\n"
        "virtual   unix  -       n       n       -       -       virtual\n"
        "anvil     unix  -       -       n       -       1       anvil\n"
        "scache    unix  -       -       n       -       1       scache\n"
        "postlog   unix-dgram n  -       n       -       1       postlogd\n";

// The instance's main.cf: mail to the names goes to the local delivery
// agent only, anything else to the error transport; reports of the
// verification go to a mailbox in the folder.
QByteArray mainCf(const QString &dir)
{
    // The values go in with one arg call, which doesn't look for markers in text it has just put
    // in. virtual_alias_maps is what leads from the numbered addresses to the names.
    return QStringLiteral("compatibility_level = 3.6\n"
                          "myhostname = %2\nmydomain = %2\nmyorigin = $myhostname\n"
                          "mydestination = %3\ninet_interfaces = loopback-only\nrelayhost =\n"
                          "default_transport = error:test: not delivered\n"
                          "queue_directory = %1/queue\ndata_directory = %1/data\n"
                          "maillog_file = %1/maillog\nmaillog_file_prefixes = %1\n"
                          "alias_maps = hash:%1/aliases\nalias_database = hash:%1/aliases\n"
                          "allow_mail_to_commands = alias, forward, include\n"
                          "allow_mail_to_files = alias, forward, include\n"
                          "owner_request_special = no\n"
                          "local_command_shell = /nonexistent/runs-no-command\nbiff = no\n"
                          "virtual_alias_maps = texthash:%1/recipients\n"
                          "virtual_mailbox_domains = %4\nvirtual_mailbox_base = %1/reports\n"
                          "virtual_mailbox_maps = static:inbox/\n"
                          "virtual_uid_maps = static:65534\nvirtual_gid_maps = static:65534\n"
                          "notify_classes =\ndefault_process_limit = 3\nin_flow_delay = 0s\n")
            .arg(dir, origin, localDomain, reportDomain)
            .toUtf8();
}

QString quotedLocalPart(const QString &name)
{
    // Backslashes go first, or those added before quotes would be doubled: a"b becomes "a\"b",
    // where the other order would give "a\\"b" and end the string early.
    QString quoted = name;
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("\""), QLatin1String("\\\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString stripOrigin(const QString &address)
{
    const QString suffix = QLatin1Char('@') + origin;
    return address.endsWith(suffix) ? address.left(address.size() - suffix.size()) : address;
}

} // namespace

QString postfixDeliveryUnavailable()
{
    if (::geteuid() != 0)
        return QStringLiteral("starting a private Postfix needs root");
    for (const char *name : { "postfix", "postalias", "sendmail" }) {
        if (postfixProgram(QLatin1String(name)).isEmpty())
            return QStringLiteral("Postfix is not installed (scripts/setup.sh installs it)");
    }
    return QString();
}

// ok is set only when every name has at least one target; the returns before that leave it alone,
// though targets may be partly filled by then.
DeliveryResult postfixDeliveries(const QByteArray &aliases, const QStringList &names)
{
    DeliveryResult result;
    // main.cf takes no blanks in its paths.
    QTemporaryDir temporary(QStringLiteral("/tmp/quillet-delivery-XXXXXX"));
    const QString dir = temporary.path();
    // QTemporaryDir opens the folder to its owner alone, but Postfix's processes run under other
    // users too and must be able to pass through it.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                       | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                       | QFileDevice::ExeOther);
    QDir(dir).mkpath(QStringLiteral("conf"));
    QDir(dir).mkpath(QStringLiteral("queue"));
    QDir(dir).mkpath(QStringLiteral("data"));
    QDir(dir).mkpath(QStringLiteral("reports"));
    // The data folder has to belong to Postfix's own user; 65534 is the user and group that mainCf
    // sets for writing the reports.
    if (QProcess::execute(QStringLiteral("chown"), { QStringLiteral("postfix"), dir + QStringLiteral("/data") }) != 0
        || QProcess::execute(QStringLiteral("chown"), { QStringLiteral("65534:65534"), dir + QStringLiteral("/reports") }) != 0) {
        result.error = QStringLiteral("can't hand the folders to Postfix's users");
        return result;
    }
    // Each name is reached through an address of its own, which the log
    // shows as the original recipient of each target.
    QByteArray recipients;
    for (int i = 0; i < names.size(); ++i)
        recipients += QStringLiteral("i%1@%2 %3@%4\n").arg(i).arg(indexDomain, quotedLocalPart(names.at(i)), localDomain).toUtf8();
    const QString conf = dir + QStringLiteral("/conf");
    if (!writeText(conf + QStringLiteral("/master.cf"), masterCf) || !writeText(conf + QStringLiteral("/main.cf"), mainCf(dir))
        || !writeText(dir + QStringLiteral("/aliases"), aliases) || !writeText(dir + QStringLiteral("/recipients"), recipients)) {
        result.error = QStringLiteral("can't write the instance's files");
        return result;
    }
    dateBack(conf + QStringLiteral("/master.cf"));
    dateBack(conf + QStringLiteral("/main.cf"));
    if (!runPostfixProgram(QStringLiteral("postalias"), { QStringLiteral("-c"), conf, QStringLiteral("hash:") + dir + QStringLiteral("/aliases") }, &result.error))
        return result;
    for (const char *file : { "/aliases", "/aliases.db", "/recipients" })
        dateBack(dir + QLatin1String(file));

    // Declared after the temporary folder and so destroyed before it, while the files are still
    // there.
    PostfixInstance instance(dir);
    if (!instance.start(&result.error))
        return result;
    // The sender marks the request in the log, where pickedUp looks for c0, and its domain leads
    // the report to the reports folder.
    QStringList args{ QStringLiteral("-C"), conf, QStringLiteral("-f"), QStringLiteral("c0@") + reportDomain, QStringLiteral("-bv") };
    for (int i = 0; i < names.size(); ++i)
        args.append(QStringLiteral("i%1@%2").arg(i).arg(indexDomain));
    if (!runPostfixProgram(QStringLiteral("sendmail"), args, &result.error))
        return result;

    // Done when the request, picked up, has been removed from the queue.
    const QRegularExpression pickedUp(QStringLiteral(" postfix/pickup\\[\\d+\\]: ([0-9A-Za-z]+): uid=\\d+ from=<c0@"));
    QStringList log;
    QElapsedTimer waited;
    waited.start();
    // The log is read from its start each time, so a line caught half written is read again whole
    // in a later round.
    for (;;) {
        QFile file(dir + QStringLiteral("/maillog"));
        log = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')) : QStringList();
        QString queueId;
        for (const QString &line : qAsConst(log)) {
            const QRegularExpressionMatch m = pickedUp.match(line);
            if (m.hasMatch())
                queueId = m.captured(1);
        }
        // Without the first test an empty id would match the removal of any message. The queue
        // manager removes the request once no recipient is left to try.
        if (!queueId.isEmpty() && log.filter(queueId + QStringLiteral(": removed")).size() > 0)
            break;
        if (waited.elapsed() > 60000) {
            result.error = QStringLiteral("Postfix did not finish:\n") + log.join(QLatin1Char('\n'));
            return result;
        }
        QThread::msleep(100);
    }

    // Captures the process, its number, the target, the original recipient if the line has one,
    // the status and the text in the closing brackets.
    const QRegularExpression status(QStringLiteral("postfix/([^\\[\\s]+)\\[(\\d+)\\]: [0-9A-Za-z]+: to=<(.*?)>, "
                                                   "(?:orig_to=<(.*?)>, )?relay=[^,]*, .*status=(\\S+) \\((.*)\\)$"));
    const QRegularExpression warning(QStringLiteral("postfix/local\\[(\\d+)\\]: warning: (.*)$"));
    // The path runs to the last colon, so it may hold colons itself: "cannot open include file
    // /etc/a: b: No such file or directory" gives "/etc/a: b".
    const QRegularExpression include(QStringLiteral("^(?:unable to lookup :include: file|cannot open include file) "
                                                    "(.*): [^:]*$"));
    const QRegularExpression index(QStringLiteral("^i(\\d+)@") + QRegularExpression::escape(indexDomain) + QLatin1Char('$'));
    QMap<QString, QStringList> pending; // a local process's warnings before its status
    for (const QString &line : qAsConst(log)) {
        const QRegularExpressionMatch w = warning.match(line);
        if (w.hasMatch()) {
            pending[w.captured(1)].append(w.captured(2));
            continue;
        }
        const QRegularExpressionMatch s = status.match(line);
        if (!s.hasMatch())
            continue;
        // Taken out even if the line proves to belong to another message, so that old warnings
        // can't pass to the process's next status.
        const QStringList warnings = pending.take(s.captured(2));
        // Postfix leaves orig_to out when it equals the target. The delivery of a report has no
        // numbered address and is skipped here.
        const QRegularExpressionMatch i = index.match(s.captured(4).isNull() ? s.captured(3) : s.captured(4));
        if (!i.hasMatch())
            continue;
        const int n = i.captured(1).toInt();
        if (n >= names.size())
            continue;
        // A name given twice gathers the targets of both its numbers in one list.
        QStringList &targets = result.targets[names.at(n)];
        const QString to = s.captured(3), detail = s.captured(6);
        // A line from another agent, such as error, means the recipient didn't go to the local
        // one.
        if (s.captured(1) != QLatin1String("local")) {
            targets.append(QStringLiteral("unreachable:") + to);
        } else if (s.captured(5) == QLatin1String("deliverable")) {
            if (detail.startsWith(QLatin1String("delivers to command: ")))
                targets.append(QStringLiteral("command:") + detail.mid(21));
            else if (detail.startsWith(QLatin1String("delivers to file: ")))
                targets.append(QStringLiteral("file:") + detail.mid(18));
            else if (detail.startsWith(QLatin1String("forwards to ")))
                targets.append(QStringLiteral("address:") + stripOrigin(to));
            else
                targets.append(QStringLiteral("unreachable:") + to);
        } else {
            // When an include can't be opened, its path is taken from the warning. One status may
            // bring several; its own text is used only if there was none.
            bool included = false;
            for (const QString &text : warnings) {
                const QRegularExpressionMatch m = include.match(text);
                if (m.hasMatch()) {
                    targets.append(QStringLiteral("include:") + m.captured(1));
                    included = true;
                }
            }
            if (!included)
                targets.append(QStringLiteral("error:") + detail);
        }
    }
    // The order in the log depends on timing, so the targets are sorted to make them comparable. A
    // single name without a target fails the whole call.
    for (const QString &name : names) {
        if (!result.targets.contains(name)) {
            result.error = QStringLiteral("Postfix reported nothing for %1").arg(name);
            return result;
        }
        result.targets[name].sort();
    }
    result.ok = true;
    return result;
}
