#include "maildelivery.h"

#include <QtTest>

// What Exim, Sendmail and OpenSMTPD, each run by itself, do with the
// aliases of one file holding the shapes they read differently.
class TestMailSystems : public QObject
{
    Q_OBJECT

private slots:
    void exim_data();
    void exim();
    void eximDebianDefault();
    void sendmail_data();
    void sendmail();
    void sendmailWarnings();
    void opensmtpd_data();
    void opensmtpd();
    void opensmtpdRefusesTheFile();
    void opensmtpdTable_data();
    void opensmtpdTable();
    void leavesNothingRunning();

private:
    const DeliveryResult &judged(const QString &system);

    QMap<QString, DeliveryResult> results;
};

namespace {

struct Entry
{
    QString name;
    QByteArray lines;
};

// A member list of at least size bytes.
QByteArray longList(int size)
{
    QByteArray list;
    for (int i = 0; list.size() < size; ++i)
        list += (i ? ", m" : "m") + QByteArray::number(i).rightJustified(4, '0') + "@example.org";
    return list;
}

// A member list of exactly size bytes (at least 60).
QByteArray listOfSize(int size)
{
    const QByteArray list = longList(size - 60);
    return list + ", " + QByteArray(size - list.size() - 14, 'x') + "@example.org";
}

QStringList addressTargets(const QByteArray &list)
{
    QStringList targets;
    for (const QByteArray &member : list.split(','))
        targets.append(QStringLiteral("address:") + QString::fromUtf8(member.trimmed()));
    targets.sort();
    return targets;
}

// The duplicates come first: makemap names only the first line it refuses.
QList<Entry> entries()
{
    return {
        { "sales", "sales: alice\n" },
        { "Sales", "Sales: bob\n" },
        { "plain", "plain: alice, bob\n" },
        { "command", "command: \"|/usr/bin/procmail -a b\"\n" },
        { "quotedfile", "quotedfile: \"/var/mail/a b\"\n" },
        { "file", "file: /var/mail/c d\n" },
        { "include", "include: :include:/etc/lists/inc\n" },
        { "phrase", "phrase: John Doe <jd@example.org>\n" },
        { "quotedphrase", "quotedphrase: \"Smith, John\" <js@example.org>\n" },
        { "comment", "comment: jd@example.org (John)\n" },
        { "ÉQUIPE", "ÉQUIPE: alice\n" },
        { "straße", "straße: bob\n" },
        { "gone", "gone: :fail: gone away\n" },
        { "long9000", "long9000: " + longList(9000) + '\n' },
        { "long2100", "long2100: " + longList(2100) + '\n' },
        { "long2047", "long2047: " + listOfSize(2047) + '\n' },
        { "long2048", "long2048: " + listOfSize(2048) + '\n' },
        { "local", "local: \\carol\n" },
        { "trailing", "trailing: alice # the admin\n" },
        { "continued", "continued: alice,\n  bob\n" },
        { "broken", "broken: alice,\n# a comment inside the entry\n  bob\n" },
        { "last", "last: carol\n" },
    };
}

QByteArray fixture(bool continuations = true)
{
    QByteArray text = "# Shapes the mail systems read differently\n";
    for (const Entry &e : entries()) {
        if (continuations || e.lines.count('\n') == 1)
            text += e.lines;
    }
    return text;
}

// The fixture's line number of a line that starts with start.
int lineOf(const QByteArray &start)
{
    const QList<QByteArray> lines = fixture().split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(start))
            return i + 1;
    }
    return 0;
}

// Every name of the fixture, a name that folds to one past ASCII, and a
// name that is no alias.
QStringList askedNames()
{
    QStringList names;
    for (const Entry &e : entries())
        names.append(e.name);
    return names << QStringLiteral("équipe") << QStringLiteral("nobody");
}

void row(const QString &name, const QStringList &targets)
{
    QTest::newRow(name.toUtf8().constData()) << name << targets;
}

void columns()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("targets");
}

} // namespace

const DeliveryResult &TestMailSystems::judged(const QString &system)
{
    // All names in one run a system; OpenSMTPD's file table takes no
    // continuation lines at all.
    if (!results.contains(system))
        results.insert(system, deliveries(system, fixture(system != QLatin1String("opensmtpd")), askedNames()));
    return results[system];
}

// Exim takes the first of two names alike but for their case, folds ASCII
// letters only, and reads phrases, comments and paths with blanks quoted or
// not. A "#" after a member is no comment to it, and it stops reading an
// entry at a comment line.
void TestMailSystems::exim_data()
{
    columns();
    row("sales", { "address:alice" });
    row("Sales", { "address:alice" });
    row("plain", { "address:alice", "address:bob" });
    row("command", { "command:/usr/bin/procmail -a b" });
    row("quotedfile", { "file:/var/mail/a b" });
    row("file", { "file:/var/mail/c d" });
    row("include", { "include:/etc/lists/inc" });
    row("phrase", { "address:jd@example.org" });
    row("quotedphrase", { "address:js@example.org" });
    row("comment", { "address:jd@example.org" });
    row("ÉQUIPE", { "address:alice" });
    row("équipe", {});
    row("straße", { "address:bob" });
    row("gone", { "fail:gone away" });
    row("long9000", addressTargets(longList(9000)));
    row("long2100", addressTargets(longList(2100)));
    row("long2047", addressTargets(listOfSize(2047)));
    row("long2048", addressTargets(listOfSize(2048)));
    row("local", { "local:carol" });
    row("trailing", { "error:error in redirect data: missing or malformed local part (expected word or \"<\") "
                      "in \"alice # the admin\"" });
    row("continued", { "address:alice", "address:bob" });
    row("broken", { "address:alice" });
    row("last", { "address:carol" });
    row("nobody", {});
}

void TestMailSystems::exim()
{
    SKIP_WITHOUT_EXIM_DELIVERY();
    QFETCH(QString, name);
    QFETCH(QStringList, targets);
    const DeliveryResult &result = judged(QStringLiteral("exim"));
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.targets.value(name), targets);
}

// Debian's own configuration runs no command and writes no file named in
// the aliases file: mail to such an alias waits.
void TestMailSystems::eximDebianDefault()
{
    SKIP_WITHOUT_EXIM_DELIVERY();
    const DeliveryResult result = eximDeliveries("command: \"|/usr/bin/procmail -a b\"\nfile: /var/mail/c d\n"
                                                 "both: alice, /var/mail/c\n",
                                                 { "command", "file", "both" }, true);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.targets.value("command"),
             QStringList{ "error:pipe_transport unset in system_aliases router: |/usr/bin/procmail -a b" });
    QCOMPARE(result.targets.value("file"), QStringList{ "error:file_transport unset in system_aliases router: /var/mail/c d" });
    QCOMPARE(result.targets.value("both"),
             QStringList({ "address:alice", "error:file_transport unset in system_aliases router: /var/mail/c" }));
}

// Sendmail takes the last of two names alike, refuses names past ASCII,
// drops a line of 8192 bytes or more, keeps :fail: as an address and turns
// blanks outside quotes into dots.
void TestMailSystems::sendmail_data()
{
    columns();
    row("sales", { "address:bob" });
    row("Sales", { "address:bob" });
    row("plain", { "address:alice", "address:bob" });
    row("command", { "command:/usr/bin/procmail -a b" });
    row("quotedfile", { "file:/var/mail/a b" });
    row("file", { "file:/var/mail/c.d" });
    row("include", { "include:/etc/lists/inc" });
    row("phrase", { "address:jd@example.org" });
    row("quotedphrase", { "address:js@example.org" });
    row("comment", { "address:jd@example.org" });
    row("ÉQUIPE", { "unreachable:8-bit character in mailbox address \"\"C?QUIPE\"@verify.test.invalid\"" });
    row("équipe", {});
    row("straße", { "unreachable:8-bit character in mailbox address \"\"straC?e\"@verify.test.invalid\"" });
    row("gone", { "address:fail:gone.away" });
    row("long9000", {});
    row("long2100", addressTargets(longList(2100)));
    row("long2047", addressTargets(listOfSize(2047)));
    row("long2048", addressTargets(listOfSize(2048)));
    row("local", { "local:carol" });
    row("trailing", { "address:alice.#.the.admin" });
    row("continued", { "address:alice", "address:bob" });
    row("broken", { "address:alice" });
    row("last", { "address:carol" });
    row("nobody", {});
}

void TestMailSystems::sendmail()
{
    SKIP_WITHOUT_SENDMAIL_DELIVERY();
    QFETCH(QString, name);
    QFETCH(QStringList, targets);
    const DeliveryResult &result = judged(QStringLiteral("sendmail"));
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.targets.value(name), targets);
}

// newaliases says what it dropped, and where.
void TestMailSystems::sendmailWarnings()
{
    SKIP_WITHOUT_SENDMAIL_DELIVERY();
    const DeliveryResult &result = judged(QStringLiteral("sendmail"));
    QVERIFY2(result.ok, qPrintable(result.error));
    const QStringList expected{
        QStringLiteral("aliases: line %1: Sales... Warning: duplicate alias name sales").arg(lineOf("Sales:")),
        QStringLiteral("aliases: line %1: C?QUIPE: alice... illegal alias name").arg(lineOf("ÉQUIPE:")),
        QStringLiteral("aliases: line %1: straC?e: bob... illegal alias name").arg(lineOf("straße:")),
        QStringLiteral("aliases: line %1: alias line too long").arg(lineOf("long9000:")),
    };
    for (const QString &warning : expected)
        QVERIFY2(result.warnings.contains(warning), qPrintable(result.warnings.join(QLatin1Char('\n'))));
}

// OpenSMTPD's file table takes the last of two names alike, silently.
// Quotes, phrases, a "#", an item of another system or a value of 2048
// bytes or more make it defer the whole alias; a comment sends mail to the
// local part; names past ASCII are refused.
void TestMailSystems::opensmtpd_data()
{
    columns();
    const QString deferred = QStringLiteral("error:424 4.2.4 Mailing list expansion problem");
    const QString refused = QStringLiteral("unreachable:501 5.1.3 Recipient address syntax error");
    row("sales", { "address:bob" });
    row("Sales", { "address:bob" });
    row("plain", { "address:alice", "address:bob" });
    row("command", { "command:/usr/bin/procmail -a b" });
    row("quotedfile", { deferred });
    row("file", { "file:/var/mail/c d" });
    row("include", { "include:/etc/lists/inc" });
    row("phrase", { deferred });
    row("quotedphrase", { deferred });
    row("comment", { "address:jd" });
    row("ÉQUIPE", { refused });
    row("équipe", { refused });
    row("straße", { refused });
    row("gone", { deferred });
    row("long9000", { deferred });
    row("long2100", { deferred });
    row("long2047", addressTargets(listOfSize(2047)));
    row("long2048", { deferred });
    row("local", { "address:carol" });
    row("trailing", { deferred });
    row("last", { "address:carol" });
    row("nobody", {});
}

void TestMailSystems::opensmtpd()
{
    SKIP_WITHOUT_OPENSMTPD_DELIVERY();
    QFETCH(QString, name);
    QFETCH(QStringList, targets);
    const DeliveryResult &result = judged(QStringLiteral("opensmtpd"));
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY2(result.tableLoaded(), qPrintable(result.tableError));
    QCOMPARE(result.targets.value(name), targets);
}

// One continued entry and smtpd refuses the whole file; makemap refuses a
// file with two names alike.
void TestMailSystems::opensmtpdRefusesTheFile()
{
    SKIP_WITHOUT_OPENSMTPD_DELIVERY();
    const DeliveryResult result = opensmtpdDeliveries(fixture(), askedNames());
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(!result.tableLoaded());
    QVERIFY2(result.tableError.startsWith(QStringLiteral("aliases: invalid map entry line %1").arg(lineOf("  bob"))),
             qPrintable(result.tableError));
    QVERIFY(result.targets.isEmpty());
    QCOMPARE(result.mapError, QStringLiteral("makemap: aliases:%1: duplicate entry for sales").arg(lineOf("Sales:")));
}

// What makemap and smtpd's file table take, shape by shape.
void TestMailSystems::opensmtpdTable_data()
{
    QTest::addColumn<QByteArray>("aliases");
    QTest::addColumn<QString>("mapError");
    QTest::addColumn<QString>("tableError");
    const QString invalid = QStringLiteral("makemap: aliases:1: invalid entry");
    QTest::newRow("plain") << QByteArray("a: alice, bob\n") << QString() << QString();
    QTest::newRow("duplicates") << QByteArray("sales: alice\nSales: bob\n") << "makemap: aliases:2: duplicate entry for sales" << QString();
    QTest::newRow("quoted command") << QByteArray("a: \"|/usr/bin/x a b\"\n") << QString() << QString();
    QTest::newRow("quoted path") << QByteArray("a: \"/var/mail/a b\"\n") << invalid << QString();
    QTest::newRow("path with a blank") << QByteArray("a: /var/mail/a b\n") << QString() << QString();
    QTest::newRow("phrase") << QByteArray("a: John Doe <jd@example.org>\n") << invalid << QString();
    QTest::newRow("comment") << QByteArray("a: jd@example.org (John)\n") << QString() << QString();
    QTest::newRow("fail") << QByteArray("a: :fail: gone away\n") << invalid << QString();
    QTest::newRow("error item") << QByteArray("a: error:550 gone away\n") << QString() << QString();
    QTest::newRow("8-bit name") << QByteArray("ÉQUIPE: alice\n") << QString() << QString();
    // Deferred at delivery all the same.
    QTest::newRow("2100 bytes") << "a: " + longList(2100) + '\n' << QString() << QString();
    QTest::newRow("continued") << QByteArray("a: alice,\n  bob\n") << invalid << "aliases: invalid map entry line 2";
}

void TestMailSystems::opensmtpdTable()
{
    SKIP_WITHOUT_OPENSMTPD_DELIVERY();
    QFETCH(QByteArray, aliases);
    QFETCH(QString, mapError);
    QFETCH(QString, tableError);
    const DeliveryResult result = opensmtpdDeliveries(aliases, {});
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.mapError, mapError);
    QCOMPARE(result.tableError.section(QLatin1String("; "), 0, 0), tableError);
}

// Every private instance has ended with its run.
void TestMailSystems::leavesNothingRunning()
{
    const QString temporary = QDir::tempPath() + QLatin1Char('/');
    QStringList running;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QString program = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
        if (program.endsWith(QLatin1String("/opensmtpd/usr/sbin/smtpd"))
            || (program.startsWith(temporary) && (program.contains(QLatin1String("/bin/exim4")) || program.contains(QLatin1String("/bin/sendmail")))))
            running.append(program);
    }
    QVERIFY2(running.isEmpty(), qPrintable(running.join(QLatin1Char(' '))));
}

QTEST_GUILESS_MAIN(TestMailSystems)
#include "tst_mailsystems.moc"
