/*
 * Follows each name through a private Postfix to the places where its mail would end, and lists
 * them as strings. postfixFullExpansions lays out the instance, then works in rounds: requests go
 * in through postdrop, readLog files the log's lines by queue id, and a local address the agent
 * would forward to becomes a request of the next round. Verification sends nothing on, so the code
 * does that itself, with the headers in requestRecords that let Postfix notice a loop. The request
 * id, carried in the sender, ties a queue id to its name.
 */
#include "postfixexpansion.h"
#include "postfixinstance.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

const QString expansionDomain = QStringLiteral("expand.test.invalid");

namespace {

const QString reportDomain = QStringLiteral("report.test.invalid");
// Sent on again and again, a message is followed this many times at most.
const int generationLimit = 20;

// The local agent is chrooted (the y) and may run as two processes, whose log lines can mix;
// warnings are therefore kept apart by process.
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
        "local     unix  -       n       y       -       2       local\n"
        "anvil     unix  -       -       n       -       1       anvil\n"
        "scache    unix  -       -       n       -       1       scache\n"
        "postlog   unix-dgram n  -       n       -       1       postlogd\n";

// Postfix's defaults for local delivery; mail to anything but the local
// domain goes to the error transport, reports to the discard transport.
QByteArray mainCf(const QString &dir)
{
    // myorigin is a local domain here, so a target without a domain counts as local and is
    // expanded further. isRemote repeats the domains of mydestination and must change along with
    // it.
    return QStringLiteral("compatibility_level = 3.6\n"
                          "myhostname = %2\nmydomain = %2\nmyorigin = $myhostname\n"
                          "mydestination = $myhostname, localhost\ninet_interfaces = loopback-only\nrelayhost =\n"
                          "default_transport = error:expansion test: remote address, not delivered\n"
                          "transport_maps = texthash:%1/transport\n"
                          "queue_directory = %1/queue\ndata_directory = %1/data\n"
                          "maillog_file = %1/maillog\nmaillog_file_prefixes = %1\n"
                          "alias_maps = hash:%1/aliases\nalias_database = hash:%1/aliases\n"
                          "local_command_shell = /nonexistent/runs-no-command\nbiff = no\n"
                          "notify_classes =\ndefault_process_limit = 4\nin_flow_delay = 0s\n")
            .arg(dir, expansionDomain)
            .toUtf8();
}

// One record of a Postfix queue file: its type, its length in groups of
// seven bits, its data.
QByteArray record(char type, const QByteArray &data)
{
    // The lowest seven bits come first, and the high bit says that more follow: 300 becomes 0xac
    // 0x02. Empty data still gets its length byte, 0, since the loop runs at least once.
    QByteArray out(1, type);
    int n = data.size();
    do {
        const int low = n & 0x7f;
        n >>= 7;
        out.append(char(low | (n ? 0x80 : 0)));
    } while (n);
    return out + data;
}

// A step already taken on the way to a request: the message that was to be sent on and the
// recipient it was for.
struct Hop
{
    QString queueId;
    QString deliveredTo;
};

struct Request
{
    // Unique over all rounds, since the tables filled from the log are not cleared between them.
    int id;
    int name;          // which of the names it stands for
    QString recipient; // user@domain
    QVector<Hop> hops; // newest first
    // 0 for the names themselves, one more for each address followed.
    int generation;
    // Empty until the round is over; the next request needs it for its newest hop.
    QString queueId;
};

// The request as "sendmail -bv" hands it to postdrop, with the headers
// Postfix's forwarding prepends to a message it sends on.
QByteArray requestRecords(const Request &request)
{
    const QByteArray sender = QStringLiteral("m%1@%2").arg(request.id).arg(reportDomain).toUtf8();
    // The order counts: the envelope, M, the message's lines as N, then X and E to close.
    QByteArray out = record('A', "rewrite_context=local") + record('S', sender) + record('A', "trace_flags=512")
            + record('R', request.recipient.toUtf8()) + record('M', QByteArray());
    const QByteArray date = QDateTime::currentDateTime().toString(Qt::RFC2822Date).toUtf8();
    // The local agent refuses a message that already bears its recipient in Delivered-To, which is
    // how a loop of aliases comes to an end with an error. The newest hop goes on top, as
    // prepended headers do.
    for (const Hop &hop : request.hops) {
        out += record('N', "Received: by " + expansionDomain.toUtf8() + " (Postfix)");
        out += record('N', "\tid " + hop.queueId.toUtf8() + "; " + date);
        out += record('N', "Delivered-To: " + hop.deliveredTo.toUtf8());
    }
    return out + record('N', "From: " + sender) + record('N', "Subject: probe") + record('X', QByteArray())
            + record('E', QByteArray());
}

QString withoutDomain(QString text)
{
    // Replaces it wherever it stands, since error texts can hold an address in the middle.
    return text.replace(QLatin1Char('@') + expansionDomain, QString());
}

bool isRemote(const QString &address)
{
    // The last @ counts, as a quoted local part may hold one. No @ at all means local.
    const int at = address.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return false;
    const QString domain = address.mid(at + 1).toLower();
    return domain != expansionDomain && domain != QLatin1String("localhost");
}

// One delivery line of the log, with the warnings its process gave before it.
struct Status
{
    QString process, to, dsn, status, detail;
    QStringList warnings;
};

} // namespace

QString postfixExpansionUnavailable()
{
    if (::geteuid() != 0)
        return QStringLiteral("starting a private Postfix needs root");
    for (const char *name : { "postfix", "postalias", "postdrop" }) {
        if (postfixProgram(QLatin1String(name)).isEmpty())
            return QStringLiteral("Postfix is not installed (scripts/setup.sh installs it)");
    }
    return QString();
}

// ok is set only when every name has a target. With no names the instance is still started, but no
// round runs and the result is ok and empty.
FullExpansion postfixFullExpansions(const QByteArray &aliases, const QStringList &names, const QStringList &users,
                                    const QString &includeTree)
{
    FullExpansion result;
    // main.cf takes no blanks in its paths.
    QTemporaryDir temporary(QStringLiteral("/tmp/quillet-expansion-XXXXXX"));
    const QString dir = temporary.path();
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                       | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                       | QFileDevice::ExeOther);
    for (const char *sub : { "conf", "queue", "data" })
        QDir(dir).mkpath(QLatin1String(sub));
    const QString root = dir + QStringLiteral("/queue"); // what the delivery agent sees as "/"
    if (QProcess::execute(QStringLiteral("chown"), { QStringLiteral("postfix"), dir + QStringLiteral("/data") }) != 0) {
        result.error = QStringLiteral("can't hand the data folder to Postfix");
        return result;
    }
    // The "/." copies the tree's contents, hidden files too. Modes and links stay as they are, and
    // -h gives root the links themselves, not what they point to. This has to precede the homes
    // and Postfix's start: a later chown -R would take the homes from their users and the queue
    // folders from Postfix.
    if (!includeTree.isEmpty()
        && (QProcess::execute(QStringLiteral("cp"), { QStringLiteral("-R"), QStringLiteral("--preserve=mode,links"),
                                                      QStringLiteral("--no-dereference"), includeTree + QStringLiteral("/."), root })
                    != 0
            || QProcess::execute(QStringLiteral("chown"), { QStringLiteral("-R"), QStringLiteral("-h"), QStringLiteral("0:0"), root }) != 0)) {
        result.error = QStringLiteral("can't copy the include files in");
        return result;
    }
    // The chroot's passwd: root and the users, their homes empty (no .forward).
    QDir(root).mkpath(QStringLiteral("etc"));
    QDir(root).mkpath(QStringLiteral("root"));
    QByteArray passwd = "root:x:0:0:root:/root:/bin/sh\n";
    int uid = 1000;
    for (const QString &user : users) {
        // The first user gets 1001 as both user and group id, and the home is handed to the same
        // number.
        ++uid;
        passwd += QStringLiteral("%1:x:%2:%2::/home/%1:/bin/sh\n").arg(user).arg(uid).toUtf8();
        QDir(root).mkpath(QStringLiteral("home/") + user);
        QProcess::execute(QStringLiteral("chown"), { QStringLiteral("%1:%1").arg(uid), root + QStringLiteral("/home/") + user });
    }
    const QString conf = dir + QStringLiteral("/conf");
    if (!writeText(root + QStringLiteral("/etc/passwd"), passwd) || !writeText(conf + QStringLiteral("/master.cf"), masterCf)
        || !writeText(conf + QStringLiteral("/main.cf"), mainCf(dir)) || !writeText(dir + QStringLiteral("/aliases"), aliases)
        || !writeText(dir + QStringLiteral("/transport"), (reportDomain + QStringLiteral(" discard:\n")).toUtf8())) {
        result.error = QStringLiteral("can't write the instance's files");
        return result;
    }
    for (const char *file : { "/conf/master.cf", "/conf/main.cf", "/transport" })
        dateBack(dir + QLatin1String(file));
    if (!runPostfixProgram(QStringLiteral("postalias"), { QStringLiteral("-c"), conf, QStringLiteral("hash:") + dir + QStringLiteral("/aliases") }, &result.error))
        return result;
    for (const char *file : { "/aliases", "/aliases.db" })
        dateBack(dir + QLatin1String(file));
    // Destroyed before the temporary folder, being declared after it.
    PostfixInstance instance(dir);
    if (!instance.start(&result.error))
        return result;

    const QRegularExpression line(QStringLiteral("^.*? postfix/([^\\[\\s]+)\\[(\\d+)\\]: (.*)$"));
    const QRegularExpression pickup(QStringLiteral("^([0-9A-Za-z]+): uid=\\d+ from=<m(\\d+)@")
                                    + QRegularExpression::escape(reportDomain) + QLatin1Char('>'));
    const QRegularExpression removed(QStringLiteral("^([0-9A-Za-z]+): removed$"));
    const QRegularExpression status(QStringLiteral("^([0-9A-Za-z]+): to=<(.*?)>, (?:orig_to=<.*?>, )?relay=[^,]*, "
                                                   "(?:conn_use=\\d+, )?delay=[^,]*, delays=[^,]*, dsn=([^,]*), "
                                                   "status=(\\S+) \\((.*)\\)$"));
    // queueIdOf leads from request id to queue id, done holds the queue ids already removed, and
    // statuses the delivery lines by queue id. They grow over all rounds.
    QMap<int, QString> queueIdOf;
    QSet<QString> done;
    QMap<QString, QVector<Status>> statuses;
    QMap<QString, QStringList> pending; // a process's warnings before its status line
    // The byte position reached in the log; partial holds the start of a line whose end had not
    // been written by then.
    qint64 logRead = 0;
    QByteArray partial;
    const auto readLog = [&] {
        QFile file(dir + QStringLiteral("/maillog"));
        // No log yet is no error: the next poll tries again.
        if (!file.open(QIODevice::ReadOnly) || !file.seek(logRead))
            return;
        const QByteArray more = file.readAll();
        logRead += more.size();
        partial += more;
        // Work stops at the last line break, so that neither a line nor a UTF-8 character is
        // decoded in halves: of "ab\ncd", "cd" waits in partial.
        const int end = partial.lastIndexOf('\n');
        if (end < 0)
            return;
        const QList<QByteArray> lines = partial.left(end).split('\n');
        partial.remove(0, end + 1);
        for (const QByteArray &bytes : lines) {
            const QRegularExpressionMatch m = line.match(QString::fromUtf8(bytes));
            if (!m.hasMatch())
                continue;
            const QString process = m.captured(1), key = process + m.captured(2), text = m.captured(3);
            if (text.startsWith(QLatin1String("warning: "))) {
                pending[key].append(text.mid(9));
                continue;
            }
            QRegularExpressionMatch p = pickup.match(text);
            if (process == QLatin1String("pickup") && p.hasMatch()) {
                queueIdOf.insert(p.captured(2).toInt(), p.captured(1));
                continue;
            }
            p = removed.match(text);
            if (process == QLatin1String("qmgr") && p.hasMatch()) {
                done.insert(p.captured(1));
                continue;
            }
            p = status.match(text);
            // take empties the process's warnings, so its next status starts with none.
            if (p.hasMatch())
                statuses[p.captured(1)].append(Status{ process, p.captured(2), p.captured(3), p.captured(4), p.captured(5), pending.take(key) });
        }
    };

    int lastId = 0;
    QVector<Request> requests;
    for (int i = 0; i < names.size(); ++i)
        requests.append(Request{ ++lastId, i, names.at(i) + QLatin1Char('@') + expansionDomain, {}, 0, QString() });
    // One round a forwarding step. It ends when no request has led to a further local address,
    // which generationLimit makes certain.
    while (!requests.isEmpty()) {
        for (const Request &request : qAsConst(requests)) {
            // Each request is a message of its own, with its own queue id and removal line.
            if (!runPostfixProgram(QStringLiteral("postdrop"), { QStringLiteral("-c"), conf, QStringLiteral("-r") }, &result.error,
                                   requestRecords(request)))
                return result;
        }
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            readLog();
            // A request not yet picked up has an empty id here, and done can't hold one, as the
            // removed pattern wants at least one character.
            const bool all = std::all_of(requests.cbegin(), requests.cend(), [&](const Request &r) {
                return done.contains(queueIdOf.value(r.id));
            });
            if (all)
                break;
            if (waited.elapsed() > 120000) {
                result.error = QStringLiteral("Postfix did not finish");
                return result;
            }
            QThread::msleep(50);
        }
        QVector<Request> next;
        for (Request &request : requests) {
            request.queueId = queueIdOf.value(request.id);
            QStringList &targets = result.targets[names.at(request.name)];
            for (const Status &s : statuses.value(request.queueId)) {
                // A line from another agent means the recipient did not go to the local one, so
                // the address is where following stops.
                if (s.process != QLatin1String("local")) {
                    targets.append(QStringLiteral("address:") + s.to);
                } else if (s.status == QLatin1String("deliverable")) {
                    if (s.detail.startsWith(QLatin1String("delivers to command: "))) {
                        targets.append(QStringLiteral("command:") + s.detail.mid(21));
                    } else if (s.detail.startsWith(QLatin1String("delivers to file: "))) {
                        targets.append(QStringLiteral("file:") + s.detail.mid(18));
                    } else if (s.detail.startsWith(QLatin1String("delivers to mailbox"))) {
                        targets.append(QStringLiteral("mailbox:") + withoutDomain(s.to).toLower());
                    } else if (s.detail == QLatin1String("discarded")) {
                        targets.append(QStringLiteral("discarded:") + withoutDomain(s.to));
                    } else if (s.detail.startsWith(QLatin1String("forwards to "))) {
                        if (isRemote(s.to)) {
                            targets.append(QStringLiteral("address:") + s.to);
                        } else if (request.generation + 1 >= generationLimit) {
                            // Reached by generation 19, the twentieth message of a chain: 19 + 1
                            // is no longer below 20.
                            targets.append(QStringLiteral("error:not followed: ") + s.to);
                        } else {
                            // The message just read becomes the newest hop, in front of those it
                            // came with. The name's number goes on too, so later targets land in
                            // the same list.
                            QVector<Hop> hops{ Hop{ request.queueId, request.recipient.toLower() } };
                            hops += request.hops;
                            next.append(Request{ ++lastId, request.name, s.to, hops, request.generation + 1, QString() });
                        }
                    } else {
                        targets.append(QStringLiteral("other:") + s.detail);
                    }
                } else {
                    QString error = QStringLiteral("error:%1 %2").arg(s.dsn, withoutDomain(s.detail));
                    QStringList warnings = s.warnings;
                    // A warning that only repeats the status text adds nothing; the others follow
                    // in brackets, as in "error:5.1.1 text [warning]".
                    warnings.removeAll(s.detail);
                    if (!warnings.isEmpty())
                        error += QStringLiteral(" [") + withoutDomain(warnings.join(QStringLiteral("; "))) + QLatin1Char(']');
                    targets.append(error);
                }
            }
        }
        requests = next;
    }
    // Checked after the last round, since a name may yield nothing but followed addresses at
    // first. Sorting makes the result independent of the order in which the processes logged.
    for (const QString &name : names) {
        if (result.targets.value(name).isEmpty()) {
            result.error = QStringLiteral("Postfix reported nothing for %1").arg(name);
            return result;
        }
        result.targets[name].sort();
    }
    result.ok = true;
    return result;
}
