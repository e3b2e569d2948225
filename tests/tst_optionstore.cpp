/*
 * Checks how OptionStore splits a command line into option names and the words after them, and how
 * an option is looked up afterwards. The table-driven cases pass through parsed(), which builds
 * the argument array that parse() expects; two more call parse() directly, with no array and with
 * a null inside one. The expected lists run in parallel, so that entry i of values and rests
 * belongs to entry i of names. One set of lists keeps the first of each exact spelling, a second
 * the first of each upper-cased spelling, a third every occurrence.
 */
#include "app/optionstore.h"

#include <QtTest>

#include <vector>

class TestOptionStore : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void lookup_data();
    void lookup();
    void parseNothing();
    void nullArgument();
};

// bytes owns the text that argv points into and must live until parse() returns. The store
// outlives both, so the tests also depend on its lists holding text of their own.
static OptionStore parsed(const QStringList &args)
{
    QByteArrayList bytes;
    for (const QString &arg : args)
        bytes.append(arg.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    // The closing null follows the convention of main() and isn't counted in the number passed on.
    argv.push_back(nullptr);
    OptionStore store;
    store.parse(int(bytes.size()), argv.data());
    return store;
}

void TestOptionStore::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("rests");
    QTest::addColumn<QStringList>("upperNames");
    QTest::addColumn<QStringList>("upperValues");
    QTest::addColumn<QStringList>("allNames");

    QTest::newRow("program path only")
            << QStringList{ "quillet" } << QStringList() << QStringList() << QStringList()
            << QStringList() << QStringList() << QStringList();
    QTest::newRow("option last")
            << QStringList{ "quillet", "-x" } << QStringList{ "-x" } << QStringList{ "" }
            << QStringList{ "" } << QStringList{ "-X" } << QStringList{ "" } << QStringList{ "-x" };
    QTest::newRow("option then option and word")
            << QStringList{ "quillet", "-w", "-r", "a.csv" } << QStringList{ "-w", "-r" }
            << QStringList{ "", "a.csv" } << QStringList{ "", "a.csv" }
            << QStringList{ "-W", "-R" } << QStringList{ "", "a.csv" } << QStringList{ "-w", "-r" };
    QTest::newRow("two words then option")
            << QStringList{ "quillet", "-r", "a.csv", "b", "-x" } << QStringList{ "-r", "-x" }
            << QStringList{ "a.csv", "" } << QStringList{ "a.csv b", "" }
            << QStringList{ "-R", "-X" } << QStringList{ "a.csv", "" } << QStringList{ "-r", "-x" };
    QTest::newRow("word before first option")
            << QStringList{ "quillet", "stray", "-w" } << QStringList{ "-w" } << QStringList{ "" }
            << QStringList{ "" } << QStringList{ "-W" } << QStringList{ "" } << QStringList{ "-w" };
    // An empty word still counts as the value. The rest joins the words with a space, so an empty
    // word and b give " b".
    QTest::newRow("empty argument then word")
            << QStringList{ "quillet", "-r", "", "b" } << QStringList{ "-r" } << QStringList{ "" }
            << QStringList{ " b" } << QStringList{ "-R" } << QStringList{ "" } << QStringList{ "-r" };
    QTest::newRow("lone dash")
            << QStringList{ "quillet", "-" } << QStringList{ "-" } << QStringList{ "" }
            << QStringList{ "" } << QStringList{ "-" } << QStringList{ "" } << QStringList{ "-" };
    // A word that begins with a dash is taken as an option of its own, so -r stays without a value
    // here.
    QTest::newRow("value beginning with a dash")
            << QStringList{ "quillet", "-r", "-data.csv" } << QStringList{ "-r", "-data.csv" }
            << QStringList{ "", "" } << QStringList{ "", "" } << QStringList{ "-R", "-DATA.CSV" }
            << QStringList{ "", "" } << QStringList{ "-r", "-data.csv" };
    QTest::newRow("name and value in one argument")
            << QStringList{ "quillet", "-ra.csv" } << QStringList{ "-ra.csv" } << QStringList{ "" }
            << QStringList{ "" } << QStringList{ "-RA.CSV" } << QStringList{ "" } << QStringList{ "-ra.csv" };
    // names and values keep the first -r with its a, while allNames lists both; the later b is in
    // neither values nor rests.
    QTest::newRow("repeated option keeps first")
            << QStringList{ "quillet", "-r", "a", "-r", "b" } << QStringList{ "-r" } << QStringList{ "a" }
            << QStringList{ "a" } << QStringList{ "-R" } << QStringList{ "a" } << QStringList{ "-r", "-r" };
    // Differing by case, both stay in names, but upper-cased they are one option, and the first
    // value, a, wins.
    QTest::newRow("small then capital")
            << QStringList{ "quillet", "-r", "a", "-R", "b" } << QStringList{ "-r", "-R" }
            << QStringList{ "a", "b" } << QStringList{ "a", "b" } << QStringList{ "-R" }
            << QStringList{ "a" } << QStringList{ "-r", "-R" };
    // The first argument isn't skipped: quillet is passed over in the other rows because it has no
    // dash and stands before the first option.
    QTest::newRow("program path is examined too")
            << QStringList{ "-odd", "x" } << QStringList{ "-odd" } << QStringList{ "x" }
            << QStringList{ "x" } << QStringList{ "-ODD" } << QStringList{ "x" } << QStringList{ "-odd" };
    // Upper-casing may lengthen a name: ß becomes SS, so 7 characters turn into 8.
    QTest::newRow("non-ASCII upper-cased")
            << QStringList{ "quillet", "-straße", "v" } << QStringList{ "-straße" } << QStringList{ "v" }
            << QStringList{ "v" } << QStringList{ "-STRASSE" } << QStringList{ "v" } << QStringList{ "-straße" };
}

void TestOptionStore::parse()
{
    QFETCH(QStringList, args);
    const OptionStore store = parsed(args);

    QTEST(store.names, "names");
    QTEST(store.values, "values");
    QTEST(store.rests, "rests");
    QTEST(store.upperNames, "upperNames");
    QTEST(store.upperValues, "upperValues");
    QTEST(store.allNames, "allNames");

    QCOMPARE(store.extras.size(), store.names.size());
    for (const QString &extra : store.allExtras)
        QVERIFY(extra.isEmpty());
    QCOMPARE(store.upperRests.size(), store.upperNames.size());
    QCOMPARE(store.upperExtras.size(), store.upperNames.size());
    QCOMPARE(store.allValues.size(), store.allNames.size());
    QCOMPARE(store.allRests.size(), store.allNames.size());
    QCOMPARE(store.allExtras.size(), store.allNames.size());
    for (int i = 0; i < store.allNames.size(); ++i)
        QCOMPARE(store.allUpperNames.at(i), store.allNames.at(i).toUpper());
}

void TestOptionStore::lookup_data()
{
    // contains() goes by the exact spelling, value() by the upper-cased one, so the two can
    // disagree: with -R alone, -r isn't contained and yet has a value.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("contained");
    QTest::addColumn<QString>("value");

    QTest::newRow("small letters")
            << QStringList{ "q", "-r", "a.csv" } << "-r" << true << "a.csv";
    QTest::newRow("absent gives default")
            << QStringList{ "q", "-r", "a.csv" } << "-w" << false << "default";
    QTest::newRow("capital only: not contained, value found")
            << QStringList{ "q", "-R", "a.csv" } << "-r" << false << "a.csv";
    QTest::newRow("capital first wins the value")
            << QStringList{ "q", "-R", "one", "-r", "two" } << "-r" << true << "one";
    QTest::newRow("small first wins for the capital form")
            << QStringList{ "q", "-r", "one", "-R", "two" } << "-R" << true << "one";
    QTest::newRow("repeated keeps first")
            << QStringList{ "q", "-r", "one", "-r", "two" } << "-r" << true << "one";
    // An option given without a word yields an empty value, not the default, which is for absent
    // options.
    QTest::newRow("no value")
            << QStringList{ "q", "-r", "-w" } << "-r" << true << "";
}

void TestOptionStore::lookup()
{
    QFETCH(QStringList, args);
    QFETCH(QString, name);
    const OptionStore store = parsed(args);
    QTEST(store.contains(name), "contained");
    QTEST(store.value(name, QStringLiteral("default")), "value");
}

void TestOptionStore::parseNothing()
{
    OptionStore store;
    store.parse(0, nullptr);
    QVERIFY(store.allNames.isEmpty());
    QVERIFY(!store.contains(QStringLiteral("-r")));
    QCOMPARE(store.value(QStringLiteral("-r"), QStringLiteral("d")), QStringLiteral("d"));
}

void TestOptionStore::nullArgument()
{
    char name[] = "-r";
    char word[] = "w";
    // A null among the counted arguments is read as an empty one: the value is empty, and the rest
    // is that, a space and w. The last null lies beyond the count of 3.
    char *argv[] = { name, nullptr, word, nullptr };
    OptionStore store;
    store.parse(3, argv);
    QCOMPARE(store.values, QStringList{ "" });
    QCOMPARE(store.rests, QStringList{ " w" });
}

QTEST_MAIN(TestOptionStore)
#include "tst_optionstore.moc"
