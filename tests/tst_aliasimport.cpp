#include "core/aliasesfile.h"
#include "core/aliasimport.h"
#include "core/conversion.h"
#include "postalias.h"

#include <QBuffer>
#include <QtTest>

namespace {

// The aliases file Quillet writes from the table text csv.
QByteArray converted(QByteArray csv)
{
    QBuffer buffer(&csv);
    buffer.open(QIODevice::ReadOnly);
    Conversion conversion;
    conversion.setEncoding(TextEncoding::utf8());
    if (!conversion.load(&buffer, QStringLiteral("table")))
        return QByteArray();
    return conversion.lines().join(QLatin1Char('\n')).toUtf8() + '\n';
}

// A map's values as their members: empty members name no one.
QMap<QString, QStringList> members(const QMap<QString, QString> &map)
{
    QMap<QString, QStringList> lists;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        AliasEntry entry;
        entry.value = *it;
        lists.insert(it.key(), entry.members());
    }
    return lists;
}

qint64 fieldCount(const Conversion::Table &table)
{
    qint64 count = 0;
    for (const Conversion::Row &row : table)
        count += row.size();
    return count;
}

QStringList errorsOf(const Messages &messages)
{
    QStringList errors;
    for (const Message &message : messages) {
        if (message.kind == Message::Error)
            errors.append(message.text);
    }
    return errors;
}

} // namespace

class TestAliasImport : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void layout();
    void factorShortens();
    void cantCarry_data();
    void cantCarry();
};

void TestAliasImport::roundTrip_data()
{
    QTest::addColumn<QByteArray>("aliases");
    QTest::addColumn<bool>("factor");

    const QList<QPair<const char *, QByteArray>> files = {
        { "continuations", "staff: ann,\n  bob,\n\tcarl\n# between\n  dora\nsolo: x\n" },
        { "quoted names", "\"Mixed Case\": ann\n\"a b, c\": bob\n\"tab\there\": carl\nStraße: dora\n" },
        { "comments between aliases", "# head, with a comma\n\na: b\n\n\n# middle \"quoted\"\n##### banner\nc: d\n" },
        { "include, commands, files",
          "lists: :include:/etc/mail/lists\nprog: |/usr/bin/vacation ann, /var/mail/archive\n"
          "mixed: ann@example.org, |/bin/true, bob\n" },
        { "case-different duplicates", "Root: ann\nroot: bob\nROOT: carl\nother: dora\n" },
        { "rejected lines and odd spacing",
          "no colon here\n: no name\nname:\n   a  :   b   ,c,,d  \nphrase: Ann Smith <ann@example.org>, (note) bob\n" },
        { "shared lists",
          "a1: m1, m2, m3, m4\na2: m1, m2, m3, m4\na3: m1, m2, m3, m4, x\na4: m1, m2, m3, m4, y\n"
          "b1: y, m5, m6, m7\nb2: z, m5, m6, m7\nb3: w, m5, m6, m7\nlist:a1+3more: key-like name\n" },
        { "crlf", "a: b,\r\n c\r\n# note\r\n\r\nd: e\r\n" },
    };
    for (const auto &file : files) {
        QTest::addRow("%s", file.first) << file.second << false;
        QTest::addRow("%s, factored", file.first) << file.second << true;
    }
}

// The mail system's map from the original equals the one from the table
// converted again.
void TestAliasImport::roundTrip()
{
    QFETCH(QByteArray, aliases);
    QFETCH(bool, factor);
    AliasImport import;
    import.setFactor(factor);
    QVERIFY2(import.import(aliases, QStringLiteral("aliases")), qPrintable(errorsOf(import.takeMessages()).join('\n')));
    const QByteArray again = converted(import.csv());
    QVERIFY(!again.isEmpty());

    AliasesFile original;
    original.parse(aliases);
    AliasesFile reread;
    reread.parse(again);
    QCOMPARE(members(reread.map()), members(original.map()));

    SKIP_WITHOUT_POSTALIAS();
    const PostaliasResult before = runPostalias(aliases);
    const PostaliasResult after = runPostalias(again);
    QVERIFY2(before.ok && after.ok, qPrintable(before.error + after.error));
    QCOMPARE(members(after.map), members(before.map));
}

// Comments, blank runs and aliases keep the file's order; names keep
// their spelling; the problems are warnings with their lines.
void TestAliasImport::layout()
{
    AliasImport import;
    QVERIFY(import.import("# Staff, all\n\n\nStaff: ann,\n# inside\n  bob\nbroken\n\n# \"end\"\nstaff: dup\n",
                          QStringLiteral("old")));
    QCOMPARE(QString::fromUtf8(import.csv()),
             QStringLiteral("C,\"Staff, all\"\n\nA,Staff,ann,bob\nC,inside\n\nC,end\nA,staff,dup\n"));
    QStringList warnings;
    for (const Message &message : import.takeMessages())
        warnings.append(message.text.section(QLatin1Char(':'), 0, 0));
    QCOMPARE(warnings, QStringList({ "old, line 7", "old, line 10", "old" }));
}

void TestAliasImport::factorShortens()
{
    QByteArray aliases;
    for (int i = 0; i < 300; ++i) {
        const int list = i % 7;
        aliases += "alias" + QByteArray::number(i) + ": ";
        if (i % 3 == 0)
            aliases += "first" + QByteArray::number(i) + ", ";
        for (int m = 0; m < 5 + list; ++m)
            aliases += "member" + QByteArray::number(list * 10 + m) + ", ";
        aliases += i % 5 == 0 ? "last" + QByteArray::number(i) + "\n" : "tail\n";
    }
    AliasImport plain;
    QVERIFY(plain.import(aliases, QStringLiteral("aliases")));
    AliasImport factored;
    factored.setFactor(true);
    QVERIFY(factored.import(aliases, QStringLiteral("aliases")));
    QVERIFY(factored.factorSummary().contains(QLatin1String("member field")));
    QVERIFY2(fieldCount(factored.rows()) * 2 < fieldCount(plain.rows()),
             qPrintable(QString::number(fieldCount(factored.rows()))));

    SKIP_WITHOUT_POSTALIAS();
    const PostaliasResult before = runPostalias(aliases);
    const PostaliasResult after = runPostalias(converted(factored.csv()));
    QVERIFY(before.ok && after.ok);
    QCOMPARE(after.map.size(), 300);
    QCOMPARE(after.map, before.map);
}

void TestAliasImport::cantCarry_data()
{
    QTest::addColumn<QByteArray>("aliases");
    QTest::addColumn<QString>("error");

    QTest::newRow("quoted member") << QByteArray("a: b\nc: \"|/bin/x a,b\", d\n") << "line 2: the member";
    QTest::newRow("member starting with #") << QByteArray("a: b\n\nc: d, #e\n") << "line 3: the member";
    QTest::newRow("name with a quote") << QByteArray("\"a\\\"b\": c\n") << "line 1: the name";
    QTest::newRow("name with a blank at its end") << QByteArray("\"a \": c\n") << "line 1: the name";
    QTest::newRow("empty name") << QByteArray("x: y\n\"\": c\n") << "line 2: the name";
    QTest::newRow("no member") << QByteArray("a: ,\n") << "line 1: \"a\" lists no member";
}

// The import fails, naming the line, and gives no table.
void TestAliasImport::cantCarry()
{
    QFETCH(QByteArray, aliases);
    QFETCH(QString, error);
    AliasImport import;
    QVERIFY(!import.import(aliases, QStringLiteral("aliases")));
    QVERIFY(import.csv().isEmpty());
    const QStringList errors = errorsOf(import.takeMessages());
    QVERIFY2(!errors.isEmpty() && errors.first().contains(error), qPrintable(errors.join('\n')));
    QVERIFY(errors.last().contains(QLatin1String("not imported")));
}

QTEST_GUILESS_MAIN(TestAliasImport)
#include "tst_aliasimport.moc"
