// Each mail system, asked how it delivers the file Quillet writes for it,
// must deliver what the table means, or Quillet must have warned about the
// row that no spelling carries for it.
#include "core/aliases/mailsystems.h"
#include "core/conversion.h"
#include "maildelivery.h"

#include <QBuffer>
#include <QtTest>

// Runs once per mail system. The table below is converted for that system, the written lines go to
// deliveries(), and the targets it reports are compared with meant(). An alias whose CSV row drew
// a name-not-carried or refused-member warning is left out of the comparison; another warning
// excuses nothing.
class TestMailSystemWriting : public QObject
{
    Q_OBJECT

private slots:
    void deliveredAsMeant_data();
    void deliveredAsMeant();
};

namespace {

// The table, and what each alias means: its targets in the judges' words.
const QByteArray table = [] {
    QByteArray csv = "A,plain,ann,bob@example.org\n"
                     "A,vacation,|/usr/bin/vacation -a ann ann\n"
                     "A,file,/var/mail/a b\n"
                     "A,incl,:include:/etc/lists/a b\n"
                     "A,phrase,John Doe <jd@example.org>\n"
                     "A,quoted,\"\"\"Smith, John\"\" <js@example.org>\"\n"
                     "A,comment,jd@example.org (John)\n"
                     "A,sales,ann\n"
                     "A,Sales,bob\n"
                     "A,\xc3\x89QUIPE,ann\n"
                     "A,gone,:fail: no longer here\n"
                     "R,everyone";
    for (int i = 0; i < 400; ++i)
        csv += ",member" + QByteArray::number(i) + "@example.org";
    return csv + "\nA,long,everyone\n";
}();

// Keys are spelled as in the table, and each target is a kind, a colon and the bare value, so
// phrases and comments are gone. Sales has no entry: what that row delivers isn't compared.
QMap<QString, QStringList> meant()
{
    QStringList everyone;
    for (int i = 0; i < 400; ++i)
        everyone.append(QStringLiteral("address:member%1@example.org").arg(i));
    return {
        { "plain", { "address:ann", "address:bob@example.org" } },
        { "vacation", { "command:/usr/bin/vacation -a ann ann" } },
        { "file", { "file:/var/mail/a b" } },
        { "incl", { "include:/etc/lists/a b" } },
        { "phrase", { "address:jd@example.org" } },
        { "quoted", { "address:js@example.org" } },
        { "comment", { "address:jd@example.org" } },
        { "sales", { "address:ann" } },
        { "\xc3\x89QUIPE", { "address:ann" } },
        { "gone", { "fail:no longer here" } },
        { "long", everyone },
    };
}

// The CSV line of each alias above.
int lineOf(const QString &name)
{
    const QList<QByteArray> lines = table.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        // The comma after the name and the match by case keep sales apart from Sales. Lines count
        // from 1, so the 0 below can't be a row's number.
        if (lines.at(i).startsWith("A," + name.toUtf8() + ','))
            return i + 1;
    }
    return 0;
}

// A name at the start of a written line, its quotes resolved.
QString nameOf(const QString &line)
{
    // In a quoted name a colon may stand inside the quotes, so the end is sought as quote and
    // colon: for "a:b": x the match is at 4, and left(5) gives "a:b" with its quotes. A line with
    // neither quotes nor colon comes back whole.
    const int colon = line.startsWith(QLatin1Char('"')) ? line.indexOf(QLatin1String("\":")) + 1 : line.indexOf(':');
    QString name = line.left(colon);
    if (name.startsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    return name;
}

} // namespace

void TestMailSystemWriting::deliveredAsMeant_data()
{
    QTest::addColumn<QString>("system");
    for (const QString &system : MailSystems::ids())
        QTest::newRow(qPrintable(system)) << system;
}

void TestMailSystemWriting::deliveredAsMeant()
{
    QFETCH(QString, system);
    SKIP_WHEN_UNAVAILABLE(deliveryUnavailable(system));

    QByteArray csv = table;
    QBuffer buffer(&csv);
    buffer.open(QIODevice::ReadOnly);
    Conversion conversion;
    conversion.setEncoding(TextEncoding::utf8());
    conversion.setMailSystem(*MailSystems::named(system));
    QVERIFY(conversion.load(&buffer, QStringLiteral("table.csv")));
    QSet<int> warned;
    for (const Message &message : conversion.takeMessages()) {
        if (message.kind == Message::Warning && (message.check == QLatin1String("name-not-carried")
                                                 || message.check == QLatin1String("refused-member")))
            warned.insert(message.csvLine);
    }
    const QString text = conversion.lines().join(QLatin1Char('\n')) + QLatin1Char('\n');
    QStringList names;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names.append(nameOf(line));
    const DeliveryResult delivered = deliveries(system, text.toUtf8(), names);
    QVERIFY2(delivered.ok, qPrintable(delivered.error));
    QVERIFY2(delivered.tableLoaded(), qPrintable(delivered.tableError));

    const QMap<QString, QStringList> expected = meant();
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        if (warned.contains(lineOf(it.key())))
            continue;
        QVERIFY2(names.contains(it.key()), qPrintable(it.key() + QLatin1String(" is not written")));
        // A long list's sub-aliases deliver the rest of its members.
        QStringList got;
        // A worklist: a target that begins with address:long-part is followed as another alias,
        // and what it delivers counts for long itself. A part that delivers nothing leaves its
        // members missing from got.
        QStringList parts{ it.key() };
        while (!parts.isEmpty()) {
            const QString part = parts.takeFirst();
            for (const QString &target : delivered.targets.value(part)) {
                const QString name = target.mid(target.indexOf(QLatin1Char(':')) + 1);
                if (target.startsWith(QLatin1String("address:")) && name.startsWith(it.key() + QLatin1String("-part")))
                    parts.append(name);
                else
                    got.append(target);
            }
        }
        // Both sides are sorted, as the order of delivery doesn't matter; a member delivered twice
        // still makes them differ.
        got.sort();
        QStringList want = *it;
        want.sort();
        QVERIFY2(got == want, qPrintable(QStringLiteral("%1: %2 delivers %3").arg(it.key(), system, got.join(' ').left(300))));
    }
}

QTEST_GUILESS_MAIN(TestMailSystemWriting)
#include "tst_mailsystemwriting.moc"
