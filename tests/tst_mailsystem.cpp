// The mail system judges: postalias reads the aliases file that a table
// gives, and the map it stores must be the alias map the table means.
#include "core/aliases/aliasnamefold.h"
#include "core/aliases/mailsystems.h"
#include "core/conversion.h"
#include "postalias.h"
#include "testsupport.h"

#include <QtTest>

// Two of the tests run postalias and are skipped where it can't be used; the last one checks our
// own code against itself and needs no mail system.
class TestMailSystem : public QObject
{
    Q_OBJECT

private slots:
    void storedAsMeant_data();
    void storedAsMeant();
    void foldsAsPostalias();
    void firstLookAgreesWithWrittenForm();
};

// Each row gives a table, the encoding to set if any, the map postalias must end up with and the
// lines we must warn about. The order of the map entries is free, that of the warnings is not.
void TestMailSystem::storedAsMeant_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QByteArray>("encoding");
    // "key => value" as the mail system stores them: keys folded.
    QTest::addColumn<QStringList>("map");
    // The CSV lines our warnings name, in order.
    QTest::addColumn<QList<int>>("warned");

    QTest::newRow("blank after a comma")
            << QByteArray("A,team,carl\nA, lead, ann@example.org\n") << QByteArray()
            << QStringList{ "team => carl", "lead => ann@example.org" } << QList<int>();
    // The blank before "staff" must not hide the rule: the member is replaced by the rule's own
    // members, ann and bob.
    QTest::newRow("rule key after a blank") << QByteArray("R,staff,ann,bob\nA,all, staff\n") << QByteArray()
                                            << QStringList{ "all => ann, bob" } << QList<int>();
    // The first line yields no alias, only a warning, and reading goes on with the next one.
    QTest::newRow("semicolons, then a good row") << QByteArray("A;bob;ann\nA,x,y\n") << QByteArray()
                                                 << QStringList{ "x => y" } << QList<int>{ 1 };
    // Most of these names are merely quoted; the "@", the "%" and the tab draw warnings, and the
    // tab is stored as a blank. The literal is split after \xa0 because the "b" of "break" would
    // otherwise be read as one more hex digit.
    QTest::newRow("odd names")
            << QByteArray("A,Mixed Case,a\nA,colon:name,b\nA,\"quoted, name\",c\nA,name@dom,d\nA,par(en),e\n"
                          "A,semi;colon,f\nA,back\\slash,g\nA,per%cent,h\nA,sq[uare],i\nA,an<gle>,j\n"
                          "A,no\xc2\xa0" "break,k\nA,tab\there,l\n")
            << QByteArray()
            << QStringList{ "mixed case => a", "colon:name => b", "quoted, name => c", "name@dom => d", "par(en) => e",
                            "semi;colon => f", "back\\slash => g", "per%cent => h", "sq[uare] => i", "an<gle> => j",
                            QString::fromUtf8("no\u00a0break => k"), "tab here => l" }
            << QList<int>{ 4, 8, 12 };
    // The first of two equal names wins and the later line is warned about. Folding is more than
    // lower case: "straße" and "STRASSE" both become "strasse".
    QTest::newRow("names equal but for letter case")
            << QByteArray("A,dup,a\nA,DUP,b\nA,stra\xc3\x9f" "e,c\nA,STRASSE,d\nA,\xc3\x89t\xc3\xa9,e\nA,\xc3\xa9t\xc3\xa9,f\n")
            << QByteArray() << QStringList{ "dup => a", "strasse => c", QString::fromUtf8("été => e") }
            << QList<int>{ 2, 4, 6 };
    QTest::newRow("aliases without members")
            << QByteArray("A,x\nR,gone\nA,y,gone\nA,z,ok\nA\n") << QByteArray() << QStringList{ "z => ok" }
            << QList<int>{ 1, 3, 5 };
    // The empty cell is passed over, so the next one becomes the name and carl the only member.
    QTest::newRow("empty name cell") << QByteArray("A,,bob@example.org,carl\n") << QByteArray()
                                     << QStringList{ "bob@example.org => carl" } << QList<int>{ 1 };
    QTest::newRow("members with a blank")
            << QByteArray("A,x,ann bob\nA,y,Jane Doe <jane@example.org>,|/bin/prog -a,/var/mail/a b\n") << QByteArray()
            << QStringList{ "x => ann bob", "y => Jane Doe <jane@example.org>, \"|/bin/prog -a\", \"/var/mail/a b\"" }
            << QList<int>{ 1 };
    // A second rule for "sales" neither replaces the first nor simply adds to it, and a rule key
    // is replaced in the place of a name too, so "staff" is stored as "ann". Both cases are warned
    // about.
    QTest::newRow("rules that surprise")
            << QByteArray("R,sales,dave,erin\nR,sales,frank\nA,s,sales\nR,staff,ann\nA,staff,bob\n") << QByteArray()
            << QStringList{ "s => erin, frank, erin", "ann => bob" } << QList<int>{ 2, 5 };
    QTest::newRow("Windows-1252 table") << QByteArray("A,caf\xe9,caf\xe9@example.org\n") << QByteArray("windows-1252")
                                        << QStringList{ QString::fromUtf8("café => café@example.org") }
                                        << QList<int>();
}

void TestMailSystem::storedAsMeant()
{
    SKIP_WITHOUT_POSTALIAS();
    QFETCH(QByteArray, csv);
    QFETCH(QByteArray, encoding);
    QFETCH(QStringList, map);
    QFETCH(QList<int>, warned);

    QBuffer table(&csv);
    QVERIFY(table.open(QIODevice::ReadOnly));
    Conversion conversion;
    // Rows without an encoding leave the choice to Conversion.
    if (!encoding.isEmpty())
        conversion.setEncoding(TextEncoding::named(encoding));
    QVERIFY(conversion.load(&table, QStringLiteral("table.csv")));
    QList<int> lines;
    for (const Message &message : conversion.takeMessages()) {
        if (message.kind == Message::Warning)
            lines.append(message.csvLine);
    }
    QCOMPARE(lines, warned);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("aliases"));
    QVERIFY(conversion.makeAliases(path));
    const PostaliasResult stored = runPostalias(readFile(path));
    QVERIFY2(stored.ok, qPrintable(stored.error));
    QStringList storedMap;
    for (auto it = stored.map.cbegin(); it != stored.map.cend(); ++it)
        storedMap.append(it.key() + QStringLiteral(" => ") + it.value());
    // The stored entries are walked in key order, so the row's list is sorted to match.
    map.sort();
    QCOMPARE(storedMap, map);

    // It rejects no line; it drops the later of two equal names, which we
    // warned about.
    for (const QString &warning : stored.warnings)
        QVERIFY2(warning.startsWith(QStringLiteral("aliases.db: duplicate entry:")), qPrintable(warning));
}

// Names are compared as the mail system folds them, for every character
// that has a letter case in Qt's Unicode tables or that the folding changes.
void TestMailSystem::foldsAsPostalias()
{
    SKIP_WITHOUT_POSTALIAS();
    QByteArray aliases;
    QMap<QString, QString> folded;
    // One alias per character goes into a single file, so one run of postalias judges them all.
    // Surrogates are left out, as they can't stand alone in UTF-8.
    for (char32_t c = 0x80; c <= 0x10ffff; ++c) {
        if (QChar::category(c) == QChar::Other_Surrogate)
            continue;
        const QString letter = QString::fromUcs4(&c, 1);
        if (QChar::toLower(c) == c && QChar::toUpper(c) == c && QChar::toCaseFolded(c) == c
            && foldAliasName(letter) == letter)
            continue;
        // An ASCII prefix keeps every name apart: "u00c9-É".
        const QString code = QString::number(uint(c), 16);
        // For "É" the name is "Uc9-É" and its value "c9". Without the code in front, "É" and "é"
        // would fold to one name and the second would be dropped as a duplicate.
        const QString name = QLatin1Char('U') + code + QLatin1Char('-') + letter;
        aliases += name.toUtf8() + ": " + code.toUtf8() + '\n';
        folded.insert(foldAliasName(name), code);
    }
    // Guards against a filter above that skips too much and leaves little to compare.
    QVERIFY(folded.size() > 2000);
    const PostaliasResult judged = runPostalias(aliases);
    QVERIFY2(judged.ok, qPrintable(judged.error));
    QVERIFY2(judged.warnings.isEmpty(), qPrintable(judged.warnings.join(QLatin1Char('\n'))));
    // A name we fold differently isn't found in folded, and value() then gives an empty string
    // that can't match.
    for (auto it = judged.map.cbegin(); it != judged.map.cend(); ++it)
        QVERIFY2(folded.value(it.key()) == it.value(),
                 qPrintable(QStringLiteral("U+%1: the mail system stores %2").arg(it.value().toUpper(), it.key())));
    // The loop sees only what was stored; equal sizes show that no name is missing.
    QCOMPARE(judged.map.size(), folded.size());
}

// Every text of a table gets a first look; a member it passes must be one
// that the full look writes as it is.
void TestMailSystem::firstLookAgreesWithWrittenForm()
{
    const MailSystem &system = MailSystems::standard();
    // Characters that matter in an aliases file are mixed with plain ones; "é" is one piece of two
    // bytes, so a member is always valid UTF-8.
    const QList<QByteArray> pieces{ "a", "B", ".", "@", "|", "/", ":include:", "%", ",", ";", " ", "\t", "\"",
                                    "\\", "(", ")", "<", ">", "[", "]", "-", "\xc3\xa9" };
    // The fixed seed gives the same members in each run, so a failure can be repeated.
    QRandomGenerator random(11);
    int passed = 0;
    for (int i = 0; i < 20000; ++i) {
        QByteArray member;
        // bounded(8) gives 0 to 7, so a member has one to eight pieces and is never empty.
        const int length = 1 + random.bounded(8);
        for (int k = 0; k < length; ++k)
            member += pieces.at(random.bounded(pieces.size()));
        // Only one direction is checked: the first look may flag a member that turns out fine,
        // which merely costs a full look, but it must not pass one that needs changing.
        if (system.mayNeedWrittenForm(member.constData(), member.size()))
            continue;
        ++passed;
        QVERIFY2(system.writtenMember(QString::fromUtf8(member)).verdict == WrittenMember::AsIs, member.constData());
    }
    // The first look must let plenty through, or it tests nothing.
    QVERIFY(passed > 1000);
}

// No widgets here, so a main function without a GUI will do and the test runs without a display.
QTEST_GUILESS_MAIN(TestMailSystem)
#include "tst_mailsystem.moc"
