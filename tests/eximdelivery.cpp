#include "maildelivery.h"
#include "maildeliverysupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace MailDeliverySupport;

namespace {

// Name number N is asked as NAME@iN.verify...: its number shows in every
// line about it, however the name is quoted.
const QString verifyDomain = QStringLiteral("verify.test.invalid");
const QString qualifyDomain = QStringLiteral("test.invalid");
// An include file's stand-in holds iN@include...
const QString includeDomain = QStringLiteral("include.test.invalid");

// The aliases file is read as Debian's system_aliases router reads
// /etc/aliases. What it gives is routed once, by an accept router, and not
// aliased again.
QByteArray eximConfig(bool debianDefault)
{
    // Left out, these options give Exim no transport for a pipe or file, and it reports a setup
    // error instead, which readReport records with the word error:.
    const QString transports = debianDefault ? QString()
                                             : QStringLiteral("  file_transport = address_file\n"
                                                              "  pipe_transport = address_pipe\n"
                                                              "  directory_transport = address_directory\n");
    // redirect_router hands what an alias yields straight to catchall, which keeps the answer to
    // one level. A name the lookup doesn't find falls through to catchall as well and is then
    // reported without a parent line.
    return QStringLiteral("exim_user = Debian-exim\nexim_group = Debian-exim\nkeep_environment =\n"
                          "spool_directory = /spool\nlog_file_path = /spool/log/%slog\n"
                          "primary_hostname = %1\nqualify_domain = %1\n"
                          "domainlist local_domains = *.%2\n"
                          "begin routers\n"
                          "system_aliases:\n  driver = redirect\n  domains = +local_domains\n  allow_fail\n  allow_defer\n"
                          "  data = ${lookup{$local_part}lsearch{/conf/aliases}}\n  redirect_router = catchall\n%3"
                          "catchall:\n  driver = accept\n  transport = t_local\n"
                          "begin transports\n"
                          "t_local:\n  driver = appendfile\n  file = /dev/null\n"
                          "address_file:\n  driver = appendfile\n"
                          "address_directory:\n  driver = appendfile\n  maildir_format\n"
                          "address_pipe:\n  driver = pipe\n")
            .arg(qualifyDomain, verifyDomain, transports)
            .toUtf8();
}

// What exim -bt said about one name.
struct Routed
{
    // The kind decides what text holds: a Pipe keeps its leading bar, an Other already carries its
    // error: or other: word, and Blackhole and NotAlias leave it empty.
    enum Kind { Child, Pipe, File, Fail, Defer, Blackhole, NotAlias, Other };
    Kind kind;
    QString text;
};

// Reads exim -bt's report: per name number, what each line said.
void readReport(const QString &report, QMap<int, QVector<Routed>> *routed)
{
    // The name's number is group 1 in each pattern built on this; a second group, where there is
    // one, is the target or the reason.
    const QString number = QStringLiteral("@i(\\d+)\\.") + QRegularExpression::escape(verifyDomain);
    const QRegularExpression top(QStringLiteral("^.*") + number + QLatin1Char('$'));
    const QRegularExpression parent(QStringLiteral("^    <-- .*") + number + QLatin1Char('$'));
    const QRegularExpression pipeOrFile(QStringLiteral("^.*") + number + QStringLiteral(" -> (.*)$"));
    const QRegularExpression fail(QStringLiteral("^.*") + number + QStringLiteral(" is undeliverable(?:: (.*))?$"));
    const QRegularExpression defer(QStringLiteral("^.*") + number + QStringLiteral(" cannot be resolved at this time(?:: (.*))?$"));
    const QRegularExpression discarded(QStringLiteral("^mail to .*") + number + QStringLiteral(" is discarded$"));
    const QString duplicate = QStringLiteral("   [duplicate, would not be delivered]");
    const QStringList lines = report.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.isEmpty())
            continue;
        // An address routed: its parents, then its router.
        int next = i + 1;
        while (next < lines.size() && lines.at(next).startsWith(QLatin1String("    <-- ")))
            ++next;
        // A router line is what tells a routed address from the one-line reports handled further
        // down.
        if (next < lines.size() && lines.at(next).startsWith(QLatin1String("  router = "))) {
            // The remark has to go before the address is stored, since childTarget's patterns are
            // anchored at the end of the address.
            if (line.endsWith(duplicate))
                line.chop(duplicate.size());
            if (next > i + 1) {
                const QRegularExpressionMatch p = parent.match(lines.at(next - 1));
                if (p.hasMatch())
                    (*routed)[p.captured(1).toInt()].append({ Routed::Child, line });
            } else {
                // Without a parent, the asked name itself was accepted by catchall, so no alias
                // replaced it.
                const QRegularExpressionMatch t = top.match(line);
                if (t.hasMatch())
                    (*routed)[t.captured(1).toInt()].append({ Routed::NotAlias, QString() });
            }
            i = next;
            continue;
        }
        QRegularExpressionMatch m = pipeOrFile.match(line);
        if (m.hasMatch()) {
            const QString target = m.captured(2);
            const int n = m.captured(1).toInt();
            // A failed pipe or file takes three lines: the target, the error heading and the
            // reason. All three are consumed here, so that the reason isn't read as a report of
            // its own.
            if (i + 2 < lines.size() && lines.at(i + 1).startsWith(QLatin1String("*** Error in setting up"))) {
                (*routed)[n].append({ Routed::Other, QStringLiteral("error:%1: %2").arg(lines.at(i + 2), target) });
                i += 2;
            } else {
                (*routed)[n].append({ target.startsWith(QLatin1Char('|')) ? Routed::Pipe : Routed::File, target });
                if (i + 1 < lines.size() && lines.at(i + 1).startsWith(QLatin1String("  transport = ")))
                    ++i;
            }
            continue;
        }
        if ((m = fail.match(line)).hasMatch()) {
            (*routed)[m.captured(1).toInt()].append({ Routed::Fail, m.captured(2) });
        } else if ((m = defer.match(line)).hasMatch()) {
            (*routed)[m.captured(1).toInt()].append({ Routed::Defer, m.captured(2) });
        } else if ((m = discarded.match(line)).hasMatch()) {
            (*routed)[m.captured(1).toInt()].append({ Routed::Blackhole, QString() });
        } else {
            // An unfamiliar line that carries a name's number is kept, so that it shows up in the
            // result; lines without a number are dropped.
            const QRegularExpressionMatch any(QRegularExpression(number).match(line));
            if (any.hasMatch())
                (*routed)[any.captured(1).toInt()].append({ Routed::Other, QStringLiteral("other:") + line });
        }
    }
}

// The words of DeliveryResult for one child address.
QString childTarget(const QString &address, const QStringList &includes)
{
    static const QRegularExpression included(QStringLiteral("^i(\\d+)@") + QRegularExpression::escape(includeDomain) + QLatin1Char('$'));
    static const QRegularExpression local(QStringLiteral("^(.*)@i\\d+\\.") + QRegularExpression::escape(verifyDomain) + QLatin1Char('$'));
    const QRegularExpressionMatch i = included.match(address);
    if (i.hasMatch() && i.captured(1).toInt() < includes.size())
        return QStringLiteral("include:") + includes.at(i.captured(1).toInt());
    const QString qualified = QLatin1Char('@') + qualifyDomain;
    if (address.endsWith(qualified, Qt::CaseInsensitive))
        return QStringLiteral("address:") + address.left(address.size() - qualified.size());
    const QRegularExpressionMatch l = local.match(address);
    if (l.hasMatch())
        return QStringLiteral("local:") + l.captured(1);
    return QStringLiteral("address:") + address;
}

// Exim must open an include file: a stand-in holding one marker address
// is made for it inside the private root only.
bool makeStandIn(const QString &root, const QString &path, int number)
{
    // The path is appended to root as it stands, so a relative path or one with parent steps could
    // name a place outside it. Paths that cleanPath would change, such as one with a doubled
    // slash, are refused too.
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path || path.contains(QLatin1String("/..")))
        return false;
    const QString standIn = root + path;
    // An existing file is left alone, so an alias that includes /conf/aliases, say, can't have
    // Exim's own input overwritten.
    return QDir().mkpath(QFileInfo(standIn).path()) && !QFileInfo::exists(standIn)
            && writeText(standIn, QStringLiteral("i%1@%2\n").arg(number).arg(includeDomain).toUtf8());
}

} // namespace

QString eximDeliveryUnavailable()
{
    // These are the two packages eximDeliveries takes files from, and unshare is the program it
    // starts; whatever else it comes to need belongs in these lists too.
    return unavailable(QStringLiteral("Exim"), { QStringLiteral("exim4-daemon-light"), QStringLiteral("libidn12") },
                       { QStringLiteral("unshare"), QStringLiteral("ldd") });
}

DeliveryResult eximDeliveries(const QByteArray &aliases, const QStringList &names, bool debianDefault)
{
    DeliveryResult result;
    // The folder is deleted when the function returns, so everything wanted from it, the panic log
    // included, must be read before then.
    QTemporaryDir temporary;
    const QString root = temporary.path();
    const QString exim = packageFolder(QStringLiteral("exim4-daemon-light")) + QStringLiteral("/usr/sbin/exim4");
    if (!makePrivateRoot(root, { exim }, libraryFolders(QStringLiteral("libidn12")), &result.error))
        return result;
    QDir(root).mkpath(QStringLiteral("conf"));
    QDir(root).mkpath(QStringLiteral("etc"));
    QDir(root).mkpath(QStringLiteral("spool/log"));
    // The configuration names Debian-exim as user and group, and inside the private root these two
    // files are where the names are looked up.
    if (!writeText(root + QStringLiteral("/etc/passwd"), "root:x:0:0:root:/root:/nonexistent\n"
                                                         "Debian-exim:x:65534:65534::/nonexistent:/nonexistent\n")
        || !writeText(root + QStringLiteral("/etc/group"), "root:x:0:\nDebian-exim:x:65534:\n")
        || !writeText(root + QStringLiteral("/conf/exim.conf"), eximConfig(debianDefault))
        || !writeText(root + QStringLiteral("/conf/aliases"), aliases)) {
        result.error = QStringLiteral("can't write Exim's files");
        return result;
    }

    QMap<int, QVector<Routed>> routed;
    QStringList includes;
    // Holds indexes into names, so a name asked again keeps its number and its report still lands
    // in the same place.
    QVector<int> asked(names.size());
    for (int i = 0; i < names.size(); ++i)
        asked[i] = i;
    // A missing include file defers the whole alias: such names are asked
    // again once their include files have stand-ins.
    static const QRegularExpression missing(QStringLiteral("^error in redirect data: failed to open included file (.*): "
                                                           "No such file or directory$"));
    // An alias may name several include files that are reported missing one after another, each
    // costing a round. The limit ends the loop in any case; a name still deferred then keeps its
    // last report.
    for (int round = 0; !asked.isEmpty() && round < 10; ++round) {
        QStringList command{ QStringLiteral("/bin/exim4"), QStringLiteral("-C"), QStringLiteral("/conf/exim.conf"), QStringLiteral("-bt") };
        for (int i : qAsConst(asked))
            command.append(QStringLiteral("%1@i%2.%3").arg(localPart(names.at(i))).arg(i).arg(verifyDomain));
        const ProcessResult run = runProcess(program(QStringLiteral("unshare")), inPrivateRoot(root, command), 20000, QByteArray(),
                                             privateRootEnvironment());
        // 1: some name fails, 2: some name is deferred.
        if (!run.finished || run.exitCode > 2) {
            result.error = QStringLiteral("exim -bt failed (%1): %2%3").arg(run.exitCode).arg(run.error, QString::fromUtf8(run.err));
            return result;
        }
        QMap<int, QVector<Routed>> now;
        readReport(QString::fromUtf8(run.out), &now);
        QVector<int> again;
        for (int i : qAsConst(asked)) {
            bool standIns = false;
            for (const Routed &r : now.value(i)) {
                const QRegularExpressionMatch m = missing.match(r.text);
                if (r.kind == Routed::Defer && m.hasMatch() && !includes.contains(m.captured(1))) {
                    includes.append(m.captured(1));
                    standIns = makeStandIn(root, m.captured(1), includes.size() - 1) || standIns;
                }
            }
            if (standIns)
                again.append(i);
            // The newest report replaces the older one; otherwise the missing-file error of an
            // earlier round would stay among the targets.
            routed[i] = now.value(i);
        }
        asked = again;
    }

    for (int i = 0; i < names.size(); ++i) {
        // Silence is an error, because an empty target list already has a meaning: no alias of
        // that name.
        if (!routed.contains(i) || routed.value(i).isEmpty()) {
            result.error = QStringLiteral("Exim reported nothing for %1").arg(names.at(i));
            return result;
        }
        // Exim routes an address once, whatever its letters' case.
        QStringList targets;
        QStringList seen;
        // The first spelling met is the one kept: with Bob before bob, both share the key
        // address:bob and the result holds address:Bob.
        const auto add = [&](const QString &target, const QString &key) {
            if (!seen.contains(key)) {
                seen.append(key);
                targets.append(target);
            }
        };
        for (const Routed &r : routed.value(i)) {
            QString target;
            switch (r.kind) {
            case Routed::Child:
                target = childTarget(r.text, includes);
                add(target, target.toLower());
                continue;
            case Routed::Pipe:
                // Drops the bar: |/usr/bin/x a becomes command:/usr/bin/x a.
                target = QStringLiteral("command:") + r.text.mid(1);
                break;
            case Routed::File:
                target = QStringLiteral("file:") + r.text;
                break;
            case Routed::Fail:
                target = QStringLiteral("fail:") + r.text;
                break;
            case Routed::Defer:
                // Exim defers both for a value it can't use and for a :defer: item; the prefix of
                // the text tells the two apart.
                target = r.text.startsWith(QLatin1String("error in redirect data: ")) ? QStringLiteral("error:") + r.text
                                                                                      : QStringLiteral("defer:") + r.text;
                break;
            case Routed::Blackhole:
                target = QStringLiteral("blackhole:");
                break;
            // Adds nothing, which leaves the list empty for a name without an alias.
            case Routed::NotAlias:
                continue;
            case Routed::Other:
                target = r.text;
                break;
            }
            // Commands, paths and messages are compared exactly, unlike the addresses above.
            add(target, target);
        }
        targets.sort();
        result.targets.insert(names.at(i), targets);
    }
    // log_file_path puts the panic log here. When it can't be opened, warnings simply stays empty.
    QFile panic(root + QStringLiteral("/spool/log/paniclog"));
    if (panic.open(QIODevice::ReadOnly))
        result.warnings = QString::fromUtf8(panic.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    result.ok = true;
    return result;
}
