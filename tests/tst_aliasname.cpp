// Alias names as the mail system reads them: quoted where it would cut or
// drop them, compared with letters folded.
#include "core/aliases/aliasname.h"

#include <QtTest>

class TestAliasName : public QObject
{
    Q_OBJECT

private slots:
    void quoting_data();
    void quoting();
    void keys_data();
    void keys();
};

void TestAliasName::quoting_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");

    QTest::newRow("plain") << "postmaster" << "postmaster";
    QTest::newRow("dots, dashes, plus, upper case") << "Ann.Lee-Smith_2+x" << "Ann.Lee-Smith_2+x";
    QTest::newRow("accents") << QString::fromUtf8("büro") << QString::fromUtf8("büro");
    QTest::newRow("hash and slash") << "a#b/c" << "a#b/c";
    // From here on the names need quotes. Blanks and controls count beyond ASCII too, such as
    // U+00A0 and U+0085, though accented letters don't.
    QTest::newRow("blank") << "Mixed Case" << "\"Mixed Case\"";
    QTest::newRow("tab") << "a\tb" << "\"a\tb\"";
    QTest::newRow("no-break space") << QString::fromUtf8("a\u00a0b") << QString::fromUtf8("\"a\u00a0b\"");
    QTest::newRow("control character") << QString::fromUtf8("a\u0085b") << QString::fromUtf8("\"a\u0085b\"");
    for (const char c : "()<>[]@%,;:") {
        // The loop runs over the whole array of the literal, its closing zero included, which is
        // no character to test.
        if (c)
            QTest::newRow(qPrintable(QStringLiteral("'%1'").arg(QLatin1Char(c))))
                    << QStringLiteral("a%1b").arg(QLatin1Char(c)) << QStringLiteral("\"a%1b\"").arg(QLatin1Char(c));
    }
    QTest::newRow("backslash escaped") << "a\\b" << "\"a\\\\b\"";
    QTest::newRow("quote escaped") << "a\"b" << "\"a\\\"b\"";
}

void TestAliasName::quoting()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    QCOMPARE(quotedAliasName(name), written);
    // A name needs quotes exactly when its written form differs, so the flag and quotedAliasName()
    // can't drift apart. For a@b both NeedsQuotes and HoldsAt are set.
    QCOMPARE(bool(aliasNameTraits(name) & NeedsQuotes), written != name);
    QCOMPARE(bool(aliasNameTraits(name) & HoldsAt), name.contains(QLatin1Char('@')));
    QCOMPARE(bool(aliasNameTraits(name) & HoldsTab), name.contains(QLatin1Char('\t')));
}

void TestAliasName::keys_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");

    QTest::newRow("lower case") << "dup" << "dup";
    QTest::newRow("upper case") << "DUP" << "dup";
    QTest::newRow("accented capital") << QString::fromUtf8("ÉTÉ") << QString::fromUtf8("été");
    QTest::newRow("sharp s folds to ss") << QString::fromUtf8("Straße") << "strasse";
    QTest::newRow("capital I with dot") << QString::fromUtf8("İx") << QString::fromUtf8("i\u0307x");
    // So two names that differ only in a tab against a space share one key and count as equal.
    QTest::newRow("tab read as a space") << "A\tb" << "a b";
}

void TestAliasName::keys()
{
    QFETCH(QString, name);
    QFETCH(QString, key);
    QCOMPARE(aliasNameKey(name), key);
    // A name that is its own key is handed back without a copy.
    if (name == key)
        QVERIFY(aliasNameKey(name).isSharedWith(name));
}

QTEST_GUILESS_MAIN(TestAliasName)
#include "tst_aliasname.moc"
