#include "core/aliases/aliasesfile.h"
#include "core/import/aliasimport.h"
#include "core/aliases/deliverytargets.h"
#include "core/conversion.h"
#include "conversionsupport.h"
#include "postalias.h"

#include <QBuffer>
#include <QtTest>

namespace {

// A map's values as their members: empty members name no one.
// What the mail system delivers each alias of map to.
QMap<QString, QStringList> deliveries(const QMap<QString, QString> &map)
{
    QMap<QString, QStringList> targets;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        targets.insert(it.key(), deliveryTargets(*it));
    return targets;
}

qint64 fieldCount(const Conversion::Table &table)
{
    qint64 count = 0;
    for (const Conversion::Row &row : table)
        count += row.size();
    return count;
}

bool writeFileOf(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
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
    void hostileFiles();
    void importsAs_data();
    void importsAs();
    void oneRefusalPerAlias();
    void roundTrip_data();
    void roundTrip();
    void layout();
    void factorReusesRules();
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
          "b1: y, m5, m6, m7\nb2: z, m5, m6, m7\nb3: w, m5, m6, m7\nlist:a1: key-like name\n" },
        { "crlf", "a: b,\r\n c\r\n# note\r\n\r\nd: e\r\n" },
    };
    for (const auto &file : files) {
        QTest::addRow("%s", file.first) << file.second << false;
        QTest::addRow("%s, factored", file.first) << file.second << true;
    }
}

void TestAliasImport::importsAs_data()
{
    QTest::addColumn<QByteArray>("aliases");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("quoted commands") << QByteArray("a: \"|/usr/bin/x a b\", |\"exit 67\", \"| /bin/msgs -s\", \"|/bin/uu\"\n")
                                     << QByteArray() << "A,a,|/usr/bin/x a b,|exit 67,| /bin/msgs -s,|/bin/uu\n"
                                     << QStringList();
    QTest::newRow("phrases") << QByteArray("p: \"John Doe\" <jd@x.org>, \"Smith, John\" <js@x.org>\n") << QByteArray()
                             << "A,p,John Doe <jd@x.org>,\"Smith, John <js@x.org>\"\n" << QStringList();
    QTest::newRow("trailing and double commas") << QByteArray("o: owner,\nr: admin,,bob\n") << QByteArray()
                                                << "A,o,owner\nA,r,admin,bob\n" << QStringList();
    QTest::newRow("header Quillet wrote")
            << QByteArray("#\n#aliases made by quillet\n#   from t.csv\n#   on   2026/01/02 03:04:05\n#\n# own\na: b\n")
            << QByteArray() << "C,own\nA,a,b\n" << QStringList();
    QTest::newRow("Latin-1 comment") << QByteArray("a: b\n# caf\xe9\n") << QByteArray() << QString::fromUtf8("A,a,b\nC,café\n")
                                     << QStringList{ "aliases, line 2: the comment is not UTF-8" };
    QTest::newRow("--encoding latin1") << QByteArray("caf\xe9: b\n# \xe9t\xe9\n") << QByteArray("latin1")
                                       << QString::fromUtf8("A,café,b\nC,été\n") << QStringList();
    QTest::newRow("inline #") << QByteArray("r: admin # the admin\n") << QByteArray() << "A,r,admin # the admin\n"
                              << QStringList{ "aliases, line 1: \"#\" starts no comment within an alias" };
    QTest::newRow("addresses without a comma") << QByteArray("root: {{ admin }}\n") << QByteArray()
                                               << "A,root,{{,admin,}}\n"
                                               << QStringList{ "aliases, line 1: the mail system delivers "
                                                               "\"{{ admin }}\" of \"root\" to \"{{\", \"admin\", \"}}\"; "
                                                               "the table takes these as separate members" };
    QTest::newRow("command read as several targets")
            << QByteArray("v: bob,\n  |/usr/bin/vacation ann\n") << QByteArray() << "A,v,bob,|/usr/bin/vacation,ann\n"
            << QStringList{ "aliases, line 2: the mail system delivers \"|/usr/bin/vacation ann\" of \"v\" to "
                            "\"|/usr/bin/vacation\", \"ann\"" };
}

// Each shape of member comes in as the text the mail system acts on, and
// converts back to the same deliveries (roundTrip and tst_delivery check
// those).
void TestAliasImport::importsAs()
{
    QFETCH(QByteArray, aliases);
    QFETCH(QByteArray, encoding);
    QFETCH(QString, csv);
    QFETCH(QStringList, warnings);
    AliasImport import;
    if (!encoding.isEmpty())
        import.setEncoding(TextEncoding::named(encoding));
    const bool imported = import.import(aliases, QStringLiteral("aliases"));
    const Messages messages = import.takeMessages();
    QVERIFY2(imported, qPrintable(errorsOf(messages).join('\n')));
    QCOMPARE(QString::fromUtf8(import.csv()), csv);
    QStringList warned;
    for (const Message &message : messages)
        warned.append(message.text);
    QCOMPARE(warned.size(), warnings.size());
    for (int i = 0; i < warnings.size(); ++i)
        QVERIFY2(warned.at(i).startsWith(warnings.at(i)), qPrintable(warned.at(i)));
}

// A refused file says so once an alias, at the line holding the member,
// and ends with a count and what to do.
void TestAliasImport::oneRefusalPerAlias()
{
    QByteArray aliases = "a: \"x y\"@z.org, \"p q\"@r.org\nb: c,\n  d,\n  \"e f\"@g.org\n";
    for (int i = 0; i < 30; ++i)
        aliases += "n" + QByteArray::number(i) + ": \"s t\"@u.org\n";
    AliasImport import;
    QVERIFY(!import.import(aliases, QStringLiteral("aliases")));
    const QStringList errors = errorsOf(import.takeMessages());
    QCOMPARE(errors.size(), 20 + 2);
    QVERIFY2(errors.at(0).startsWith(QLatin1String("aliases, line 1: the member \"x y\"@z.org of \"a\"")),
             qPrintable(errors.at(0)));
    QVERIFY2(errors.at(1).startsWith(QLatin1String("aliases, line 4: the member \"e f\"@g.org of \"b\"")),
             qPrintable(errors.at(1)));
    QVERIFY2(errors.at(20).startsWith(QLatin1String("aliases: 32 alias(es) can't be carried by a table (the first 20")),
             qPrintable(errors.at(20)));
    QVERIFY(errors.at(21).contains(QLatin1String("not imported")));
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
    QCOMPARE(deliveries(reread.map()), deliveries(original.map()));

    SKIP_WITHOUT_POSTALIAS();
    const PostaliasResult before = runPostalias(aliases);
    const PostaliasResult after = runPostalias(again);
    QVERIFY2(before.ok && after.ok, qPrintable(before.error + after.error));
    QCOMPARE(deliveries(after.map), deliveries(before.map));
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

// A rule once made stands for its run wherever a list holds it, and its
// key names the first alias using it.
void TestAliasImport::factorReusesRules()
{
    const QByteArray aliases = "a: x, y, z\nb: x, y, z\nc: x, y, z\nd: x, y, z, w\ne: q, x, y, z\nf: p, x, y, z, r\n";
    AliasImport import;
    import.setFactor(true);
    QVERIFY(import.import(aliases, QStringLiteral("aliases")));
    QCOMPARE(QString::fromUtf8(import.csv()), QStringLiteral("R,list:a,x,y,z\nA,a,list:a\nA,b,list:a\nA,c,list:a\n"
                                                            "A,d,list:a,w\nA,e,q,list:a\nA,f,p,list:a,r\n"));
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

    QTest::newRow("quoted local part") << QByteArray("a: b\nc: \"john smith\"@example.org, d\n") << "line 2: the member";
    QTest::newRow("member starting with #") << QByteArray("a: b\n\nc: d, #e\n") << "line 3: the member";
    QTest::newRow("name with a quote") << QByteArray("\"a\\\"b\": c\n") << "line 1: the name";
    QTest::newRow("name with a blank at its end") << QByteArray("\"a \": c\n") << "line 1: the name";
    QTest::newRow("empty name") << QByteArray("x: y\n\"\": c\n") << "line 2: the name";
    QTest::newRow("no member") << QByteArray("a: ,\n") << "line 1: \"a\" lists no member";
    QTest::newRow("no alias") << QByteArray("# only\nno colon\n") << "aliases: the mail system takes no alias";
    QTest::newRow("a blank address") << QByteArray("a: b, \\\n \"| /bin/x -a\"\n")
                                     << "line 1: the member \" \" \"| /bin/x -a\" of \"a\" can't be carried by a table: "
                                        "the mail system reads it as \" \", \"| /bin/x -a\"";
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

// A file of one endless line fails at the line limit, a flood of
// problems is counted, not listed, and no message runs on for pages.
void TestAliasImport::hostileFiles()
{
    QTemporaryDir dir;
    const QString endless = dir.filePath(QStringLiteral("endless"));
    QVERIFY(writeFileOf(endless, QByteArray((1 << 24) + (1 << 21), 'a')));
    AliasImport tooLong;
    QVERIFY(!tooLong.read(endless));
    QStringList errors = errorsOf(tooLong.takeMessages());
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QLatin1String("line 1 is longer than 16 MiB")), qPrintable(errors.first()));

    QByteArray flood;
    for (int i = 0; i < 1000; ++i)
        flood += "no colon " + QByteArray::number(i) + "\n";
    flood += "a: \"" + QByteArray(5000, 'x') + " y\"@z.org\n";
    AliasImport import;
    QVERIFY(!import.import(flood, QStringLiteral("flood")));
    const Messages messages = import.takeMessages();
    QCOMPARE(messages.size(), 100 + 1 + 3);
    QVERIFY(messages.at(100).text.contains(QLatin1String("900 more problems")));
    for (const Message &message : messages)
        QVERIFY2(message.text.size() <= 420, qPrintable(message.text.left(100)));
}

QTEST_GUILESS_MAIN(TestAliasImport)
#include "tst_aliasimport.moc"
