#include "testsupport.h"
#include "core/rules/ruleexpansion.h"
#include "core/conversion.h"
#include "plainexpansion.h"
#include "tablegenerator.h"

#include <QtTest>

namespace {

// Tables that mix renames, longer lists and deletions over a few words given
// as keys again and again, now and then a row kind, and now and then the rule
// kind among an alias's members, where a deletion could move it first.
TextTable generateMixedRuleTable(quint32 seed)
{
    QRandomGenerator random(seed);
    static const QStringList words = { "k", "m0", "m1", "m2", "ann", "A", "C" };

    TextTable table;
    const int rows = 1 + random.bounded(14);
    for (int r = 0; r < rows; ++r) {
        QVector<QString> row;
        int fields;
        const int kind = random.bounded(10);
        if (kind < 6) {
            row = { QStringLiteral("R") };
            // A rename, a deletion or a list of two or three.
            fields = 1 + (kind < 3 ? 1 : kind == 3 ? 0 : 2 + random.bounded(2));
        } else {
            row = { kind == 9 ? QStringLiteral("C") : QStringLiteral("A"),
                    random.bounded(3) ? QStringLiteral("n%1").arg(r) : words.at(random.bounded(words.size())) };
            fields = random.bounded(4);
        }
        for (int f = 0; f < fields; ++f)
            row.append(words.at(random.bounded(words.size())));
        if (kind == 8)
            row.insert(2 + random.bounded(row.size() - 1), QStringLiteral("R"));
        table.append(row);
    }
    return table;
}

} // namespace

class TestRuleExpansion : public QObject
{
    Q_OBJECT

private slots:
    void expansionAlone_data();
    void expansionAlone();
    void expand_data();
    void expand();
    void neverSettles_data();
    void neverSettles();
    void sameAsPlainSteps_data();
    void sameAsPlainSteps();
    void manyKeysMadeByRules();
    void ruleDetails_data();
    void ruleDetails();

private:
    bool load(Conversion &conversion, const TextTable &table);
    QTemporaryDir dir;
};

bool TestRuleExpansion::load(Conversion &conversion, const TextTable &table)
{
    const QString path = dir.filePath(QStringLiteral("rules.csv"));
    if (!writeFile(path, csvOf(table)))
        return false;
    conversion.load(path);
    return true;
}

void TestRuleExpansion::expand_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("expanded");

    QTest::newRow("member list used twice in one row")
            << "R|staff|ann|bob\nA|all|staff|carl\nA|office|staff|staff"
            << "R|staff|ann|bob\nA|all|ann|bob|carl\nA|office|ann|bob|ann|bob";
    QTest::newRow("rule without replacement deletes")
            << "R|gone\nA|list|gone|dan|gone" << "R|gone\nA|list|dan";
    QTest::newRow("earlier rule rewrites a later one")
            << "R|x|a\nR|y|x|b\nA|n|y" << "R|x|a\nR|y|a|b\nA|n|a|b";
    QTest::newRow("later rule fills rows of an earlier one")
            << "R|y|x|b\nR|x|a\nA|n|y" << "R|y|a|b\nR|x|a\nA|n|a|b";
    QTest::newRow("rule rewrites the rule that uses its key")
            << "R|x|y\nR|z|x\nA|n|z" << "R|x|y\nR|z|y\nA|n|y";
    QTest::newRow("no rules: unchanged")
            << "A|n|m\nC|text\nB||" << "A|n|m\nC|text\nB||";
    QTest::newRow("whole fields, case-sensitive")
            << "R|staff|ann\nA|n|Staff|staff2|staff" << "R|staff|ann\nA|n|Staff|staff2|ann";
    QTest::newRow("key in the kind field")
            << "R|C|note\nC|Staff|lists" << "R|C|note\nnote|Staff|lists";
    QTest::newRow("same key twice: the second becomes a rule for p")
            << "R|k|p|q\nR|k|m\nA|n|k" << "R|k|q|m|q\nR|p|q|m\nA|n|q|m|q";
    QTest::newRow("deletions make a rule of an alias row")
            << "R|A\nR|x\nA|x|R|k|m\nA|n|k" << "R|A\nR|x\nR|k|m\nn|m";
    QTest::newRow("deleted key leaves a keyless rule")
            << "R|k\nR|k|m\nA|n|k" << "R|k\nR|m\nA|n";
    QTest::newRow("lone R is no rule")
            << "R\nA|n|R" << "R\nA|n|R";
    QTest::newRow("row left without fields")
            << "R|A\nA\nA|n|x" << "R|A\n\nn|x";
    QTest::newRow("blank rows never matched")
            << "R|x|y\nB||\nA|n|x" << "R|x|y\nB||\nA|n|y";
    QTest::newRow("key only in its own row")
            << "R|x|x\nA|n|m" << "R|x|x\nA|n|m";
    QTest::newRow("nothing merged")
            << "R|k|ann|bob\nA|n|ann|k" << "R|k|ann|bob\nA|n|ann|ann|bob";
}

void TestRuleExpansion::expand()
{
    QFETCH(QString, rows);
    Conversion conversion;
    QVERIFY(load(conversion, tableOf(rows)));
    QVERIFY(!conversion.loadFailed());
    QTEST(textOf(conversion.rows()), "expanded");
}

void TestRuleExpansion::neverSettles_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("culprit"); // the rule's key and CSV line, as a pattern

    QTest::newRow("replacement holds its key") << "A|n|x\nR|x|a|x" << "\"x\" from CSV line 2 ";
    QTest::newRow("key replaced by itself") << "R|x|x\nA|n|x" << "\"x\" from CSV line 1 ";
    QTest::newRow("two rules swap keys") << "R|x|y\nR|y|x\nA|n|x" << "\"y\" from CSV line 2 ";
    QTest::newRow("same rule twice") << "A|n|k\nR|k|a\nR|k|a" << "\"a\" from CSV line 3 ";
    QTest::newRow("through a third rule") << "R|x|y\nR|y|z\nR|z|x|w\nA|n|x" << "\"z\" from CSV line 3 ";

    // Settles in the end, but only after about 2^60 fields.
    QString doubling;
    for (int i = 0; i < 60; ++i)
        doubling += QStringLiteral("R|k%1|k%2|k%2\n").arg(i).arg(i + 1);
    QTest::newRow("exponential growth") << doubling + "A|n|k0" << "\"k\\d+\" from CSV line \\d+ ";
}

void TestRuleExpansion::neverSettles()
{
    QFETCH(QString, rows);
    QFETCH(QString, culprit);
    const QRegularExpression message(QStringLiteral("^Rule ") + culprit
                                     + QStringLiteral("(never settles|makes the table too large)"));

    QElapsedTimer timer;
    timer.start();
    Conversion conversion;
    QVERIFY(load(conversion, tableOf(rows)));
    QVERIFY(conversion.loadFailed());
    QVERIFY(conversion.lines().isEmpty());
    QVERIFY2(timer.elapsed() < 5000, "a never-settling table must be caught early");

    // The error comes last, after the warnings of the checks (a rule key
    // given twice, for one).
    const Messages messages = conversion.takeMessages();
    QVERIFY(!messages.isEmpty());
    const Message error = messages.last();
    QCOMPARE(error.kind, Message::Error);
    QVERIFY2(message.match(error.text).hasMatch(), qPrintable(error.text));
    QVERIFY(error.csvLine > 0);
    for (int i = 0; i < messages.size() - 1; ++i)
        QCOMPARE(messages.at(i).kind, Message::Warning);
}

// The indexed expansion gives exactly what the plain steps give, and fails
// exactly where they never end.
void TestRuleExpansion::sameAsPlainSteps_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("minimumEndless");

    // Fields that are row kinds and rule keys at once: mostly the steps.
    QTest::newRow("kinds as keys") << 0 << 100;
    // Keys that are no kind: mostly the direct expansion.
    QTest::newRow("nested rules") << 1 << 10;
    // Renames only, keys given again and again: the renaming of names.
    QTest::newRow("renames") << 2 << 10;
    // Renames, lists and deletions of keys given again and again: renames
    // at once, lists row by row.
    QTest::newRow("renames and lists") << 3 << 10;
}

void TestRuleExpansion::sameAsPlainSteps()
{
    QFETCH(int, shape);
    QFETCH(int, minimumEndless);
    int counts[3] = {};
    Conversion conversion;
    for (quint32 seed = 1; seed <= 3000; ++seed) {
        const TextTable table = shape == 0 ? generateTable(seed)
                : shape == 1              ? generateRuleTable(seed)
                : shape == 2              ? generateRenameTable(seed)
                                          : generateMixedRuleTable(seed);
        const PlainExpansion plain = expandPlainly(table, 500);
        ++counts[plain.outcome];
        if (plain.outcome == PlainExpansion::GaveUp)
            continue;
        const QString context = QStringLiteral("seed %1:\n%2\nplain steps:\n%3\nindexed:\n%4");
        QVERIFY(load(conversion, table));
        QVERIFY2(conversion.loadFailed() == (plain.outcome == PlainExpansion::Endless),
                 qPrintable(context.arg(seed).arg(textOf(table), textOf(plain.table), textOf(conversion.rows()))));
        if (plain.outcome == PlainExpansion::Settled) {
            QVERIFY2(conversion.rows() == plain.table,
                     qPrintable(context.arg(seed).arg(textOf(table), textOf(plain.table), textOf(conversion.rows()))));
        }
    }
    qInfo("settled %d, endless %d, too long to follow %d",
          counts[PlainExpansion::Settled], counts[PlainExpansion::Endless], counts[PlainExpansion::GaveUp]);
    QVERIFY(counts[PlainExpansion::Settled] > 1000);
    QVERIFY(counts[PlainExpansion::Endless] > minimumEndless);
    QVERIFY(counts[PlainExpansion::GaveUp] < 30);
}

// Rules that rewrite the keys of later rules make keys that were not in the
// table when it was read; past a few of them the index follows every value.
void TestRuleExpansion::manyKeysMadeByRules()
{
    TextTable table;
    for (int i = 0; i < 40; ++i) {
        const QString n = QString::number(i);
        const QString next = QString::number(i + 1);
        table.append({ "R", "a" + n, "b" + n });
        table.append({ "R", "a" + n, "c" + n, "a" + next });
        table.append({ "A", "list" + n, "a" + n, "b" + next, "b" + n });
    }
    const PlainExpansion plain = expandPlainly(table, 1000000);
    QCOMPARE(plain.outcome, PlainExpansion::Settled);
    Conversion conversion;
    QVERIFY(load(conversion, table));
    QVERIFY(!conversion.loadFailed());
    QCOMPARE(textOf(conversion.rows()), textOf(plain.table));
}

// Each way of expanding counts the fields each rule replaced as the steps
// do, pass after pass.
void TestRuleExpansion::ruleDetails_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QStringList>("details");

    QTest::newRow("keys given once")
            << "R|team|ann|bob\nA|all|team|carl\nA|x|team"
            << QStringList{ "Rule \"team\" from CSV line 1 replaced 2 fields." };
    QTest::newRow("renames of one key")
            << "R|k|m0\nR|k|m1\nA|a|k|x"
            << QStringList{ "Rule \"k\" from CSV line 1 replaced 2 fields.",
                            "Rule \"m0\" from CSV line 2 replaced 2 fields." };
    QTest::newRow("one key, longer lists")
            << "R|k|p|q\nR|k|m\nA|n|k"
            << QStringList{ "Rule \"k\" from CSV line 1 replaced 2 fields.",
                            "Rule \"p\" from CSV line 2 replaced 2 fields." };
    // The steps replace k where the earlier rule has just put it too.
    QTest::newRow("key that an earlier rule brings in")
            << "R|x|k\nR|k|m\nA|n|x"
            << QStringList{ "Rule \"x\" from CSV line 1 replaced 1 field.",
                            "Rule \"k\" from CSV line 2 replaced 2 fields." };
}

void TestRuleExpansion::ruleDetails()
{
    QFETCH(QString, rows);
    Conversion conversion;
    conversion.setRuleDetails(true);
    QVERIFY(load(conversion, tableOf(rows)));
    QVERIFY(!conversion.loadFailed());
    QStringList details;
    for (const Message &message : conversion.takeMessages()) {
        if (message.kind == Message::Detail)
            details.append(message.text);
    }
    QTEST(details, "details");
}

// The expansion on its own, on a table built here: the rows it leaves,
// or the rule it stops at. Alias rows that the direct way leaves as read
// are compared as the lines read them (keyRows).
void TestRuleExpansion::expansionAlone_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("expanded"); // empty: the expansion fails
    QTest::addColumn<int>("failedAt");

    QTest::newRow("chain") << "R|x|a\nR|y|x|b\nA|n|y" << "R|x|a\nR|y|a|b\nA|n|a|b" << 0;
    QTest::newRow("renames") << "R|a|b\nR|b|c\nA|n|a|b" << "R|a|c\nR|b|c\nA|n|c|c" << 0;
    QTest::newRow("key given twice, in steps") << "R|k|a\nR|k|b\nA|n|k" << "R|k|b\nR|a|b\nA|n|b" << 0;
    QTest::newRow("brings back its own key") << "R|k|k|x\nA|n|k" << QString() << 1;
    QTest::newRow("a final rename that never settles") << "R|a|b\nR|c|c\nA|n|c" << QString() << 2;
    QTest::newRow("renames in a circle") << "R|a|b\nR|b|a\nA|n|a" << QString() << 2;
}

void TestRuleExpansion::expansionAlone()
{
    QFETCH(QString, table);
    QFETCH(QString, expanded);
    QFETCH(int, failedAt);
    Table rows = numbered(tableOf(table));
    RuleExpansion expansion(rows);
    const bool ok = expansion.expand();
    if (expanded.isEmpty()) {
        QVERIFY(!ok);
        QCOMPARE(expansion.error().kind, Message::Error);
        QCOMPARE(expansion.error().csvLine, failedAt);
        return;
    }
    QVERIFY2(ok, qPrintable(expansion.error().text));
    // Rows left as read expand through the keys, as the lines read them.
    const QVector<int> &keyRows = expansion.keyRows();
    for (FieldRow &row : rows.rows) {
        if (keyRows.isEmpty() || row.size() < 2 || row.at(0) != AliasKind)
            continue;
        FieldRow full = row.mid(0, 2);
        for (int i = 2; i < row.size(); ++i) {
            const int rule = keyRows.at(row.at(i));
            if (rule < 0)
                full.append(row.at(i));
            else
                full += rows.rows.at(rule).mid(2);
        }
        row = full;
    }
    QCOMPARE(textOf(rows), expanded);
}

QTEST_GUILESS_MAIN(TestRuleExpansion)
#include "tst_ruleexpansion.moc"
