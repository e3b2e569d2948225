/*
 * Finds out what OpenSMTPD makes of an aliases text: whether its map builder and its configuration
 * check accept it, and what the names asked for expand to. opensmtpdDeliveries() writes the input
 * files to a temporary folder, and Instance runs smtpd on them in namespaces of its own. For a
 * name without line breaks it sends a RCPT over SMTP, then hands readTrace() the reply and the
 * part of smtpd's log written since. The log is the source of the targets, as SMTP replies don't
 * show them. The shell script reports back through files in that folder and through its exit code.
 */
#include "maildelivery.h"
#include "maildeliverysupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace MailDeliverySupport;

namespace {

// The configuration sends this domain alone to the alias action; .invalid is reserved, so it can't
// be a real domain.
const QString verifyDomain = QStringLiteral("verify.test.invalid");

// Run as the first process of fresh mount, network, PID and UTS namespaces
// (its own loopback only; /run, /var/spool and /var/lib empty; the
// OpenSMTPD users added to the passwd and group files it sees). Builds the
// map, checks the configuration and, when asked to serve, becomes smtpd:
// nothing is delivered or relayed (-P mda -P mta), the lookups and
// expansions are traced. When it ends, the kernel ends every process in
// the namespaces. Exit 101: the namespaces couldn't be set up, 102: smtpd
// refuses the configuration.
const char namespaceScript[] =
        "T=$1 X=$2\n"
        "mount --make-rprivate / && ip link set lo up"
        " && mount -t tmpfs tmpfs /run && mount -t tmpfs tmpfs /var/spool && mount -t tmpfs tmpfs /var/lib"
        " && mkdir -p /var/spool/smtpd /var/lib/opensmtpd/empty && chmod 711 /var/spool/smtpd"
        " && mount --bind \"$T/passwd\" /etc/passwd && mount --bind \"$T/group\" /etc/group || exit 101\n"
        "if [ -e /etc/mailname ]; then mount --bind \"$T/mailname\" /etc/mailname || exit 101; fi\n"
        "hostname test.invalid || exit 101\n"
        "(cd \"$T/map\" && exec setpriv --regid 4243 --clear-groups \"$X/usr/sbin/makemap\" -t aliases aliases) >\"$T/makemap.out\" 2>&1\n"
        "echo $? >\"$T/makemap.rc\"\n"
        "\"$X/usr/sbin/smtpd\" -n -f \"$T/smtpd.conf\" >\"$T/check.out\" 2>&1 || exit 102\n"
        "[ \"$3\" = serve ] || exit 0\n"
        "exec \"$X/usr/sbin/smtpd\" -d -v -T lookup -T expand -P mda -P mta -f \"$T/smtpd.conf\" >\"$T/log\" 2>&1\n";

// A missing file and an empty one both give an empty result, so the log can be polled before the
// script has made it.
QByteArray readAll(const QString &path, qint64 from = 0)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from))
        return QByteArray();
    return file.readAll();
}

// The machine's passwd or group file with the OpenSMTPD users of the
// instance in place of any there.
QByteArray withOpensmtpdUsers(const QString &path, const QByteArray &users)
{
    QByteArray text;
    for (const QByteArray &line : readAll(path).split('\n')) {
        // The colon in the prefixes limits this to the exact names: a user opensmtpd2 stays. Each
        // kept line gets its line break back, so users start on a line of their own even when the
        // file lacks a last one.
        if (!line.isEmpty() && !line.startsWith("opensmtpd:") && !line.startsWith("opensmtpq:"))
            text += line + '\n';
    }
    return text + users;
}

// One smtpd in its namespaces: ended, with everything in them, when it
// goes, on every path.
class Instance
{
public:
    explicit Instance(const QString &dir) : dir(dir) { }
    ~Instance()
    {
        if (socket >= 0)
            ::close(socket);
        if (process.state() == QProcess::NotRunning)
            return;
        // unshare's child, the namespace's first process, gets SIGKILL
        // when unshare dies, and the kernel ends the namespace's other
        // processes; the folder goes only after the last.
        const QByteArray namespaceId = link(QStringLiteral("/proc/%1/ns/pid_for_children").arg(process.processId()));
        // The namespace's id was read first, since unshare's /proc entry is gone once it has been
        // collected.
        process.kill();
        process.waitForFinished(10000);
        QElapsedTimer waited;
        waited.start();
        while (!namespaceId.isEmpty() && anyProcessIn(namespaceId) && waited.elapsed() < 10000)
            QThread::msleep(20);
    }
    void start(bool serve)
    {
        // The package's folder, which the script takes as $2. The words after the script's text
        // are $0 to $3: sh, dir, this folder and the mode.
        const QString smtpd = packageFolder(QStringLiteral("opensmtpd"));
        // timeout ends everything even when the test itself is killed.
        process.start(program(QStringLiteral("unshare")),
                      { QStringLiteral("--mount"), QStringLiteral("--net"), QStringLiteral("--pid"), QStringLiteral("--uts"),
                        QStringLiteral("--kill-child"), QStringLiteral("--"), program(QStringLiteral("timeout")),
                        QStringLiteral("-s"), QStringLiteral("KILL"), QStringLiteral("60"), program(QStringLiteral("sh")),
                        QStringLiteral("-c"), QString::fromLatin1(namespaceScript), QStringLiteral("sh"), dir, smtpd,
                        serve ? QStringLiteral("serve") : QStringLiteral("check") });
        // processId() is unshare's own from here on. unshare has itself entered the new network
        // namespace, while the PID namespace holds just its children, hence ns/net in
        // connectSmtp() and ns/pid_for_children in the destructor.
        process.waitForStarted(10000);
    }
    bool wait(int timeout) { return process.waitForFinished(timeout); }
    bool running() const { return process.state() == QProcess::Running; }
    int exitCode() const { return process.exitCode(); }
    QString errors() { return QString::fromLocal8Bit(process.readAllStandardError()); }
    // Connects to smtpd's port 25 in the instance's network namespace:
    // the socket is made there and used here.
    bool connectSmtp(QString *error);
    QByteArray reply(QString *error);
    bool send(const QByteArray &command, QString *error);
    void disconnect()
    {
        ::close(socket);
        socket = -1;
        buffer.clear();
    }
    bool connected() const { return socket >= 0; }

private:
    static QByteArray link(const QString &path)
    {
        char target[256];
        const ssize_t size = ::readlink(path.toLocal8Bit().constData(), target, sizeof target);
        return size > 0 ? QByteArray(target, int(size)) : QByteArray();
    }
    static bool anyProcessIn(const QByteArray &namespaceId)
    {
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            if (pid.at(0).isDigit() && link(QStringLiteral("/proc/%1/ns/pid").arg(pid)) == namespaceId)
                return true;
        }
        return false;
    }

    QString dir;
    QProcess process;
    int socket = -1;
    QByteArray buffer;
};

bool Instance::connectSmtp(QString *error)
{
    const int own = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    const int theirs = ::open(QStringLiteral("/proc/%1/ns/net").arg(process.processId()).toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    struct stat ownStat = {}, theirStat = {};
    bool ok = own >= 0 && theirs >= 0 && ::fstat(own, &ownStat) == 0 && ::fstat(theirs, &theirStat) == 0
            && ownStat.st_ino != theirStat.st_ino; // never the machine's own port 25
    if (ok && ::setns(theirs, CLONE_NEWNET) == 0) {
        // A socket stays in the namespace it was made in, so the thread can go back at once and
        // still reach smtpd's loopback.
        socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // setns() stands first so that the thread returns even when no socket could be made.
        ok = ::setns(own, CLONE_NEWNET) == 0 && socket >= 0;
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(25);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A silent smtpd makes recv() fail after 20 s, which reply() treats as a broken
        // connection.
        const timeval limit{ 20, 0 };
        ok = ok && ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) == 0
                && ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) == 0
                && ::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    } else {
        ok = false;
    }
    if (own >= 0)
        ::close(own);
    if (theirs >= 0)
        ::close(theirs);
    if (!ok) {
        *error = QStringLiteral("can't connect to smtpd in its namespace: %1").arg(QString::fromLocal8Bit(::strerror(errno)));
        if (socket >= 0)
            disconnect();
        return false;
    }
    buffer.clear();
    // Takes in the greeting; left unread, it would pass for the reply to the first command.
    return !reply(error).isEmpty();
}

// One reply, its lines joined; empty when the connection broke.
QByteArray Instance::reply(QString *error)
{
    QByteArray text;
    for (;;) {
        int end;
        // One recv() can bring half a line or several lines; what follows the first line break
        // waits in buffer for the next round or call.
        while ((end = buffer.indexOf("\r\n")) < 0) {
            char chunk[4096];
            const ssize_t got = ::recv(socket, chunk, sizeof chunk, 0);
            if (got <= 0) {
                *error = QStringLiteral("smtpd closed the connection");
                disconnect();
                return QByteArray();
            }
            buffer.append(chunk, int(got));
        }
        const QByteArray line = buffer.left(end);
        buffer.remove(0, end + 2);
        // The lines "250-a" and "250 b" become "250 a b": the code is kept from the first line and
        // cut from the others.
        text += (text.isEmpty() ? line.left(3) + ' ' : QByteArray(" ")) + line.mid(4);
        // A hyphen after the code announces another line. A line too short to have a fourth
        // character ends the reply.
        if (line.size() < 4 || line.at(3) != '-')
            return text;
    }
}

bool Instance::send(const QByteArray &command, QString *error)
{
    const QByteArray line = command + "\r\n";
    // MSG_NOSIGNAL turns a closed connection into an error; the SIGPIPE it would raise otherwise
    // ends the test program by default. A partly sent line counts as failed too.
    if (::send(socket, line.constData(), size_t(line.size()), MSG_NOSIGNAL) == line.size())
        return true;
    *error = QStringLiteral("can't send to smtpd");
    disconnect();
    return false;
}

// The words of DeliveryResult for smtpd's trace of one RCPT and its reply.
QStringList readTrace(const QString &trace, const QString &reply)
{
    static const QRegularExpression lookup(QStringLiteral("^lookup: lookup \".*\" as ALIAS in table "));
    static const QRegularExpression node(QStringLiteral("^expand: (0x[0-9a-f]+): expand_insert\\(\\) called for (.*)$"));
    const QString topNode = QStringLiteral("[parent=(nil), rule=(nil)]");
    const QStringList lines = trace.split(QLatin1Char('\n'));
    int at = 0;
    while (at < lines.size() && !lookup.match(lines.at(at)).hasMatch())
        ++at;
    // Refused before any lookup: the name itself.
    if (at == lines.size())
        return { QStringLiteral("unreachable:") + reply };
    // An empty list means that the aliases have no entry for the name.
    if (lines.at(at).endsWith(QLatin1String(" -> none")))
        return {};
    // The address at the end of the reply is cut, so that the same error reads the same whatever
    // the name: "550 x: <a@b>" gives "error:550 x".
    if (lines.filter(QStringLiteral("lka_expand: error in alias lookup")).size() > 0)
        return { QStringLiteral("error:") + QString(reply).remove(QRegularExpression(QStringLiteral(": <[^>]*>$"))) };
    // The nodes of the value's own expansion tree, up to the first of the
    // alias's own tree.
    QStringList targets;
    // The pointer smtpd prints for the tree of the first node found; a node with another one
    // belongs to a different tree and ends the walk.
    QString tree;
    for (++at; at < lines.size(); ++at) {
        const QString &line = lines.at(at);
        if (line.startsWith(QLatin1String("debug: aliases_get")) || line.contains(QLatin1String("lka_expand:")))
            break;
        const QRegularExpressionMatch m = node.match(line);
        if (!m.hasMatch())
            continue;
        if (!tree.isEmpty() && m.captured(1) != tree)
            break;
        tree = m.captured(1);
        const QString text = m.captured(2);
        // A node with a parent or a rule isn't taken apart but kept whole, so an unexpected trace
        // shows up in the result.
        if (!text.endsWith(topNode)) {
            targets.append(QStringLiteral("other:") + text);
            continue;
        }
        const QString item = text.left(text.size() - topNode.size());
        // Split at the first colon only: filter:a:b gives the kind filter and the value a:b,
        // reported as command:a:b.
        const QString kind = item.section(QLatin1Char(':'), 0, 0), value = item.section(QLatin1Char(':'), 1);
        if (kind == QLatin1String("filter"))
            targets.append(QStringLiteral("command:") + value);
        else if (kind == QLatin1String("filename"))
            targets.append(QStringLiteral("file:") + value);
        else if (kind == QLatin1String("include"))
            targets.append(QStringLiteral("include:") + value);
        else if (kind == QLatin1String("username") || kind == QLatin1String("address"))
            targets.append(QStringLiteral("address:") + value);
        else if (kind == QLatin1String("error"))
            targets.append(QStringLiteral("error:") + value);
        else
            targets.append(QStringLiteral("other:") + item);
    }
    // With duplicates gone and the rest sorted, the order of smtpd's expansion doesn't matter to a
    // comparison.
    targets.removeDuplicates();
    targets.sort();
    return targets;
}

// The verdict's lines with the instance's folder left out.
QString verdict(const QByteArray &text, const QString &dir)
{
    // The folder's name differs from run to run. Trimming comes before the joining, so a last line
    // break leaves no "; " behind: "a\nb\n" gives "a; b".
    return QString::fromUtf8(text).replace(dir + QLatin1Char('/'), QString()).trimmed().replace(QLatin1Char('\n'), QLatin1String("; "));
}

} // namespace

QString opensmtpdDeliveryUnavailable()
{
    return unavailable(QStringLiteral("OpenSMTPD"), { QStringLiteral("opensmtpd") },
                       { QStringLiteral("unshare"), QStringLiteral("timeout"), QStringLiteral("setpriv"), QStringLiteral("mount"),
                         QStringLiteral("ip"), QStringLiteral("hostname"), QStringLiteral("sh") });
}

DeliveryResult opensmtpdDeliveries(const QByteArray &aliases, const QStringList &names)
{
    DeliveryResult result;
    // Seen from the namespaces, which hide /run, /var/spool and /var/lib;
    // smtpd takes no blanks in a table's path.
    QTemporaryDir temporary(QStringLiteral("/tmp/quillet-opensmtpd-XXXXXX"));
    const QString dir = temporary.path();
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // QTemporaryDir gives the folder to its owner alone; processes in the namespaces that run as
    // other users have to pass through it.
    QFile::setPermissions(dir, readable | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    // makemap works in a folder of its own, on a second copy, so that what it writes stays apart
    // from the text table smtpd reads.
    QDir(dir).mkpath(QStringLiteral("map"));
    // The first matching rule wins, so the verify domain's has to come before the one for any
    // domain. The second gives outside addresses named by an alias a rule to match; -P mta keeps
    // mail from leaving.
    const QByteArray config = QStringLiteral("table aliases file:%1/aliases\n"
                                             "listen on lo\n"
                                             "action \"aliased\" mbox alias <aliases>\n"
                                             "action \"relayed\" relay\n"
                                             "match from any for domain \"%2\" action \"aliased\"\n"
                                             "match from any for any action \"relayed\"\n")
                                      .arg(dir, verifyDomain)
                                      .toUtf8();
    if (!writeText(dir + QStringLiteral("/aliases"), aliases) || !writeText(dir + QStringLiteral("/map/aliases"), aliases)
        || !writeText(dir + QStringLiteral("/smtpd.conf"), config) || !writeText(dir + QStringLiteral("/mailname"), "test.invalid\n")
        || !writeText(dir + QStringLiteral("/passwd"), withOpensmtpdUsers(QStringLiteral("/etc/passwd"),
                                                                           "opensmtpd:x:4244:4244::/nonexistent:/usr/sbin/nologin\n"
                                                                           "opensmtpq:x:4243:4243::/nonexistent:/usr/sbin/nologin\n"))
        || !writeText(dir + QStringLiteral("/group"), withOpensmtpdUsers(QStringLiteral("/etc/group"), "opensmtpd:x:4244:\nopensmtpq:x:4243:\n"))) {
        result.error = QStringLiteral("can't write OpenSMTPD's files");
        return result;
    }
    QFile::setPermissions(dir + QStringLiteral("/aliases"), readable);
    QFile::setPermissions(dir + QStringLiteral("/map/aliases"), readable);

    // Declared after temporary and so destroyed before it: the processes are ended before their
    // folder is removed.
    Instance instance(dir);
    instance.start(!names.isEmpty());
    // Up when smtpd has loaded its queue and listens.
    const QString log = dir + QStringLiteral("/log");
    QElapsedTimer waited;
    waited.start();
    while (instance.running() && !readAll(log).contains("offline scanning done")) {
        if (waited.elapsed() > 30000) {
            result.error = QStringLiteral("smtpd did not start: ") + QString::fromUtf8(readAll(log).right(2000));
            return result;
        }
        // Also lets QProcess notice an end; without it running() would stay true, as no event loop
        // runs here.
        instance.wait(50);
    }
    // Exit 102 when smtpd refuses the configuration: the table.
    const int ended = instance.running() ? -1 : instance.exitCode();
    // No makemap.rc means that the script stopped before makemap. A map failure doesn't stop the
    // script, so mapError can stand beside a table verdict or targets.
    if (QFileInfo::exists(dir + QStringLiteral("/makemap.rc"))) {
        if (readAll(dir + QStringLiteral("/makemap.rc")).trimmed() != "0")
            result.mapError = verdict(readAll(dir + QStringLiteral("/makemap.out")), dir);
    }
    // A refused table is an answer, not a failure: ok is set and the names go unasked.
    if (ended == 102) {
        result.tableError = verdict(readAll(dir + QStringLiteral("/check.out")), dir);
        result.ok = true;
        return result;
    }
    if (names.isEmpty() && ended == 0) {
        result.ok = true;
        return result;
    }
    if (ended >= 0 || !QFileInfo::exists(dir + QStringLiteral("/makemap.rc"))) {
        result.error = QStringLiteral("OpenSMTPD's namespace ended (%1): %2%3")
                               .arg(ended)
                               .arg(instance.errors(), QString::fromUtf8(readAll(log).right(2000)));
        return result;
    }

    int asked = 0;
    for (const QString &name : names) {
        // A line break would end the RCPT command early and turn the rest of the name into another
        // command.
        if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r'))) {
            result.targets.insert(name, { QStringLiteral("unreachable:(the name holds a line break)") });
            continue;
        }
        // A fresh session every 50 names, as smtpd counts a session's
        // refused recipients.
        if (asked == 50 && instance.connected()) {
            // QUIT's reply isn't waited for; the session is dropped at once. The 51st name sent
            // opens the next one.
            instance.send("QUIT", &result.error);
            instance.disconnect();
        }
        if (!instance.connected()) {
            asked = 0;
            // The session stops at RCPT: no DATA follows, so there's no message to deliver.
            if (!instance.connectSmtp(&result.error) || !instance.send("EHLO test.invalid", &result.error)
                || instance.reply(&result.error).isEmpty() || !instance.send("MAIL FROM:<>", &result.error)
                || !instance.reply(&result.error).startsWith("250"))
                return result;
        }
        const qint64 before = QFileInfo(log).size();
        QByteArray reply;
        if (instance.send("RCPT TO:<" + name.toUtf8() + '@' + verifyDomain.toUtf8() + '>', &result.error))
            reply = instance.reply(&result.error);
        if (reply.isEmpty()) {
            result.error += QStringLiteral(" at %1").arg(name);
            return result;
        }
        ++asked;
        // smtpd traces a lookup before it replies.
        result.targets.insert(name, readTrace(QString::fromUtf8(readAll(log, before)), QString::fromUtf8(reply)));
    }
    if (instance.connected())
        instance.send("QUIT", &result.error);
    // A QUIT that couldn't be sent has left its text here, though the answers are complete.
    result.error.clear();
    result.ok = true;
    return result;
}
