#include "core/import/aliasimport.h"
#include "core/conversion.h"
#include "conversionsupport.h"
#include "core/aliases/deliverytargets.h"
#include "postfixdelivery.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

// What a running Postfix delivers mail to, for the aliases files that
// Quillet writes and for those it imports.
class TestDelivery : public QObject
{
    Q_OBJECT

private slots:
    void deliversAsTheTableSays();
    void readsValuesAsTheMailSystem();
    void sameTargetsAsTheLists();
    void usualValuesReadAsAnyOther();
    void importedFilesDeliverAlike();
};

namespace {

// Postfix shows an address as mail carries it, quoted where needed, and
// one it can't send as an error; the comparison is with the text it
// stands for.
QStringList unquotedAddresses(QStringList targets)
{
    const QString badSyntax = QStringLiteral("error:bad recipient address syntax: ");
    for (QString &target : targets) {
        if (target.startsWith(badSyntax))
            target = QStringLiteral("address:") + target.mid(badSyntax.size()).remove(QStringLiteral("@test.invalid"));
        if (target.startsWith(QLatin1String("address:")))
            target.remove(QLatin1Char('"'));
    }
    targets.sort();
    return targets;
}

} // namespace

// Every command, file and include is delivered to whole, with its blanks
// and the characters that mean something in an address list.
void TestDelivery::deliversAsTheTableSays()
{
    SKIP_WITHOUT_POSTFIX_DELIVERY();
    const QByteArray csv = "A,vacation,|/usr/bin/vacation -a ann ann\n"
                           "A,rt,|/usr/bin/rt-mailgate --queue general --action correspond --url http://localhost/\n"
                           "A,msgs,| /usr/bin/msgs -s\n"
                           "A,uudecode,|/usr/ucb/uudecode\n"
                           "A,angle,|/usr/bin/x <y>\n"
                           "A,specials,\"|/bin/filter a,b;c:d@e (f) [g] \\h\"\n"
                           "A,file,/var/mail/a b\n"
                           "A,maildir,/var/mail/box/\n"
                           "A,include,:include:/etc/lists/a b\n"
                           "A,upper,:INCLUDE:/etc/lists/plain\n"
                           "A,phrase,\"Smith, John <js@example.org>\",Jane Doe <jd@example.org>\n"
                           "R,team,ann,|/usr/bin/log team\n"
                           "A,mixed,team,bob@example.org\n";
    const QMap<QString, QStringList> expected{
        { "vacation", { "command:/usr/bin/vacation -a ann ann" } },
        { "rt", { "command:/usr/bin/rt-mailgate --queue general --action correspond --url http://localhost/" } },
        { "msgs", { "command: /usr/bin/msgs -s" } },
        { "uudecode", { "command:/usr/ucb/uudecode" } },
        { "angle", { "command:/usr/bin/x <y>" } },
        { "specials", { "command:/bin/filter a,b;c:d@e (f) [g] \\h" } },
        { "file", { "file:/var/mail/a b" } },
        { "maildir", { "file:/var/mail/box/" } },
        { "include", { "include:/etc/lists/a b" } },
        { "upper", { "include:/etc/lists/plain" } },
        { "phrase", { "address:jd@example.org", "address:js@example.org" } },
        { "mixed", { "address:ann", "address:bob@example.org", "command:/usr/bin/log team" } },
    };
    const QByteArray aliases = converted(csv);
    QVERIFY(!aliases.isEmpty());
    const DeliveryResult delivered = postfixDeliveries(aliases, expected.keys());
    QVERIFY2(delivered.ok, qPrintable(delivered.error));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(delivered.targets.value(it.key()), it.value());
}

// What the import and the comparison take a value to deliver to is what
// Postfix delivers it to, for values of every shape found in real files.
void TestDelivery::readsValuesAsTheMailSystem()
{
    SKIP_WITHOUT_POSTFIX_DELIVERY();
    const QList<QByteArray> values{
        "\"|/usr/bin/vacation -a ann ann\"",
        "|/usr/bin/vacation -a ann ann",
        "|\"exit 67\"",
        "\"| /usr/bin/msgs -s\"",
        "/var/mail/a b",
        ":include:/etc/lists/a, bob",
        "\"Smith, John\" <js@example.org>, (a comment) carl",
        "|/usr/bin/x <y>",
        "a\\b, [lit, x;y, a:b",
        "majordomo-owner,",
        "admin,,bob",
        "admin # the admin",
        "\"john smith\"@example.org",
        "\"|/bin/echo \\\"hi\\\" a\\\\b\"",
        "list: ann, bob;, carl",
    };
    QByteArray aliases;
    QStringList names;
    for (int i = 0; i < values.size(); ++i) {
        names.append(QStringLiteral("v%1").arg(i));
        aliases += names.last().toUtf8() + ": " + values.at(i) + '\n';
    }
    const DeliveryResult delivered = postfixDeliveries(aliases, names);
    QVERIFY2(delivered.ok, qPrintable(delivered.error));
    for (int i = 0; i < values.size(); ++i) {
        QStringList ours = targetTexts(deliveryTargets(values.at(i)));
        ours.removeDuplicates();
        QStringList theirs = unquotedAddresses(delivered.targets.value(names.at(i)));
        theirs.removeDuplicates();
        ours.sort();
        QVERIFY2(ours == theirs, qPrintable(QStringLiteral("%1: ours %2, Postfix's %3")
                                                    .arg(QString::fromUtf8(values.at(i)), ours.join(" | "), theirs.join(" | "))));
    }
}

// Two values deliver alike exactly when their lists of targets are equal.
void TestDelivery::sameTargetsAsTheLists()
{
    const QStringList values{
        "a, b", "a b", "a,b", "(note) a, b", "|/x y", "|/x, y", "\"|/x y\"", "|\"/x y\"", ":include:/l", ":INCLUDE:/l",
        "\"John\" <a>, b", "<a> b", "/var/mail/a", "a;b", "a:b", QString::fromUtf8("\xef\xbb\xbf" "a, b"),
        QString::fromUtf8("caf\xc3\xa9"), QStringLiteral("a\\b"), "", ",", QString(QChar(0)) + "a, b",
    };
    for (const QString &value : values) {
        for (const QString &other : values) {
            QVERIFY2(sameDeliveryTargets(value, other) == (deliveryTargets(value) == deliveryTargets(other)),
                     qPrintable(value + " / " + other));
        }
    }
}

// A value of plain words, blanks, commas and the operators that join
// words is read at once; it must give the targets that the whole grammar
// gives, which reads it when a comment at its end makes it unusual. Two
// such values that start alike are the same when their targets are.
void TestDelivery::usualValuesReadAsAnyOther()
{
    const QList<QByteArray> pieces{ "a", "bc", ".", "@", "|", "/", "%", "!", ",", " ", "  ", "-", "\xc3\xa9", ":" };
    QRandomGenerator random(7);
    for (int i = 0; i < 20000; ++i) {
        QByteArray value;
        const int length = random.bounded(12);
        for (int k = 0; k < length; ++k)
            value += pieces.at(random.bounded(pieces.size()));
        const QByteArray unusual = value + ", (note)";
        QVERIFY2(deliveryTargets(value) == deliveryTargets(unusual), value.constData());
        QVERIFY2(sameDeliveryTargets(value, unusual), value.constData());
        // Two values that start alike, compared by what follows.
        QByteArray other = value;
        other.insert(random.bounded(value.size() + 1), pieces.at(random.bounded(pieces.size())));
        QVERIFY2(sameDeliveryTargets(value, other) == (deliveryTargets(value) == deliveryTargets(other)),
                 (value + " | " + other).constData());
    }
}

// An imported file, converted again, delivers every alias to the same
// commands, files, includes and addresses as the original.
void TestDelivery::importedFilesDeliverAlike()
{
    SKIP_WITHOUT_POSTFIX_DELIVERY();
    const QByteArray original = "#\n#aliases made by quillet\n#   from old.csv\n#   on   2026/01/02 03:04:05\n#\n"
                                "mailman: \"|/var/lib/mailman/mail/mailman post list\"\n"
                                "rt: \"|/usr/bin/rt-mailgate --queue general --action correspond --url http://localhost/\"\n"
                                "msgs: \"| /usr/bin/msgs -s\"\n"
                                "uudecode: \"|/usr/ucb/uudecode\"\n"
                                "exit: |\"exit 67\"\n"
                                "vacation: |/usr/bin/vacation ann\n"
                                "phrases: \"John Doe\" <jd@example.org>, \"Smith, John\" <js@example.org>\n"
                                "owner: majordomo-owner,\n"
                                "root: admin,,bob\n"
                                "inline: admin # the admin\n"
                                "files: \"/var/spool/mail archive\", /var/mail/plain\n"
                                "lists: \":include:/etc/mail/my list\",\n"
                                "  carl\n"
                                "# caf\xe9, a Latin-1 comment\n";
    AliasImport import;
    QVERIFY2(import.import(original, QStringLiteral("aliases")), "the import failed");
    const QByteArray again = converted(import.csv());
    QVERIFY(!again.isEmpty());
    QVERIFY2(!again.contains("aliases made by quillet"), again.constData());

    const QStringList names{ "mailman", "rt", "msgs", "uudecode", "exit", "vacation", "phrases",
                             "owner", "root", "inline", "files", "lists" };
    const DeliveryResult before = postfixDeliveries(original, names);
    QVERIFY2(before.ok, qPrintable(before.error));
    const DeliveryResult after = postfixDeliveries(again, names);
    QVERIFY2(after.ok, qPrintable(after.error));
    for (const QString &name : names)
        QCOMPARE(after.targets.value(name), before.targets.value(name));
}

QTEST_GUILESS_MAIN(TestDelivery)
#include "tst_delivery.moc"
