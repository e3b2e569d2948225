#include "maildelivery.h"

#include <QtTest>

class TestMailSystems : public QObject
{
    Q_OBJECT

private slots:
    void dump();
};

namespace {

struct Entry
{
    const char *name;
    QByteArray lines;
};

QList<Entry> entries()
{
    QByteArray long9000, long2100;
    for (int i = 0; long9000.size() < 9000; ++i)
        long9000 += (i ? ", " : "") + QByteArray("member") + QByteArray::number(i).rightJustified(4, '0') + "@example.org";
    for (int i = 0; long2100.size() < 2100; ++i)
        long2100 += (i ? ", " : "") + QByteArray("m") + QByteArray::number(i).rightJustified(3, '0') + "@example.org";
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
        { "long9000", "long9000: " + long9000 + '\n' },
        { "long2100", "long2100: " + long2100 + '\n' },
        { "local", "local: \\carol\n" },
        { "trailing", "trailing: alice # the admin\n" },
        { "continued", "continued: alice,\n  bob\n" },
        { "broken", "broken: alice,\n# a comment in the entry\n  bob\n" },
        { "last", "last: carol\n" },
    };
}

QByteArray fixture()
{
    QByteArray text = "# Shapes the mail systems read differently\n";
    for (const Entry &e : entries())
        text += e.lines;
    return text;
}

} // namespace

void TestMailSystems::dump()
{
    QStringList names;
    for (const Entry &e : entries())
        names.append(QString::fromUtf8(e.name));
    names << QStringLiteral("équipe") << QStringLiteral("nobody");
    for (const QString &system : { QStringLiteral("exim"), QStringLiteral("sendmail"), QStringLiteral("opensmtpd") }) {
        const QString why = deliveryUnavailable(system);
        if (!why.isEmpty()) {
            qWarning() << system << why;
            continue;
        }
        QElapsedTimer timer;
        timer.start();
        DeliveryResult r = deliveries(system, fixture(), names);
        qWarning().noquote() << "==" << system << timer.elapsed() << "ms ok" << r.ok << r.error << "table" << r.tableError << "map" << r.mapError;
        for (const QString &w : r.warnings)
            qWarning().noquote() << "  warning" << w;
        for (const QString &n : names)
            qWarning().noquote() << "  " << n << r.targets.value(n).join(QLatin1String(" | ")).left(200);
    }
    QByteArray loadable;
    for (const Entry &e : entries())
        if (e.lines.count('\n') == 1)
            loadable += e.lines;
    QElapsedTimer timer;
    timer.start();
    DeliveryResult r = opensmtpdDeliveries(loadable, names);
    qWarning().noquote() << "== opensmtpd loadable" << timer.elapsed() << "ms ok" << r.ok << r.error << "table" << r.tableError << "map" << r.mapError;
    for (const QString &n : names)
        qWarning().noquote() << "  " << n << r.targets.value(n).join(QLatin1String(" | ")).left(200);
}

QTEST_GUILESS_MAIN(TestMailSystems)
#include "tst_mailsystems.moc"
