/*
 * Tests turning a mail aliases file into a CSV table with AliasImport, and turning that table
 * back. A typical test feeds text to import(), or a file to read(), then compares csv(), rows() or
 * the messages that takeMessages() hands over. The helpers at the top generate a repeatable large
 * file, give messages a comparable text form and reduce alias maps to their deliveries. Round-trip
 * tests convert the table again and compare deliveries, with AliasesFile and, where it can be run,
 * with postalias. One test drives the thread queue PieceWorker directly.
 */
#include "core/aliases/aliasesfile.h"
#include "core/import/aliasimport.h"
#include "core/import/pieceworker.h"
#include "core/aliases/deliverytargets.h"
#include "core/conversion.h"
#include "conversionsupport.h"
#include "postalias.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QtTest>

#include <random>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// A map's values as their members: empty members name no one.
// What the mail system delivers each alias of map to.
QMap<QString, DeliveryTargets> deliveries(const QMap<QString, QString> &map)
{
    // Keys are copied as they stand and the values are reduced, so two maps compare equal when
    // their keys are the same and deliveryTargets() gives equal results, even if the text of the
    // values differs.
    QMap<QString, DeliveryTargets> targets;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        targets.insert(it.key(), deliveryTargets(*it));
    return targets;
}

qint64 fieldCount(const Conversion::Table &table)
{
    // Counts cells with the row's leading letter and the alias name included, so factorShortens()
    // weighs the rows that rules add against the members they save.
    qint64 count = 0;
    for (const Conversion::Row &row : table)
        count += row.size();
    return count;
}

bool writeFileOf(const QString &path, const QByteArray &bytes)
{
    // The file object goes out of scope on return, which closes it and flushes what QFile still
    // buffers, so callers can read the path straight after. A short write counts as a failure, as
    // does a path that can't be opened.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList errorsOf(const Messages &messages)
{
    // The order of the messages is kept. Tests rely on it when they take errors.first() for the
    // first refusal and errors.last() for the closing line.
    QStringList errors;
    for (const Message &message : messages) {
        if (message.kind == Message::Error)
            errors.append(message.text);
    }
    return errors;
}

// Every message, its kind in front.
QStringList shownMessages(const Messages &messages)
{
    // The prefix lets one comparison of string lists check kind, words and order together. A kind
    // that is neither error nor warning gets no prefix.
    QStringList shown;
    for (const Message &message : messages) {
        const char *kind = message.kind == Message::Error ? "error: " : message.kind == Message::Warning ? "warning: " : "";
        shown.append(QLatin1String(kind) + message.text);
    }
    return shown;
}

// An aliases file of count aliases in the shapes a real one has: plain
// members, commands and files with and without quotes, includes, phrases,
// continuation lines with comments between, names in other letter cases
// and duplicates, empty members, "#" inside an alias, non-ASCII names and
// members, and shared member lists.
QByteArray generatedAliases(int count)
{
    // The C++ standard fixes the sequence of mt19937 for a seed, and the draws are reduced with %
    // because the results of a standard distribution may differ between libraries. generatedFile()
    // compares hashes of what comes of this text, so adding, dropping or moving a random() call,
    // or editing the lists below, means new expected hashes.
    std::mt19937 random(7);
    // The list is taken by reference and so stays an array, which makes the quotient of the sizes
    // its number of entries. Passed as a pointer it would give a wrong count.
    const auto pick = [&random](const auto &list) { return list[random() % (sizeof(list) / sizeof(list[0]))]; };
    static const char *const members[] = {
        "ann", "Bob", "carl@example.org", "|/usr/bin/archive %1", "\"|/usr/bin/vacation -a %1 ann\"", "|\"exit 67\"",
        "\"| /bin/msgs -s\"", ":include:/etc/mail/list%1", "\":include:/etc/mail/my list\"", "/var/mail/box%1",
        "\"/var/spool/mail archive\"", "\"John Doe\" <jd%1@example.org>", "\"Smith, John\" <js@example.org>",
        "Ann Smith <ann@example.org>", "admin # the admin", "a#b", "x:y", "a|b", "caf\xc3\xa9", "{{ admin }}", "%x", "!y",
        "UPPER%1", "list:a1", "bob (note)", "<only@example.org>", "[192.0.2.1]", "",
    };
    // One literal is split before "e%1" because a \x escape takes in all hex digits that follow
    // it: unsplit, the "e" would become part of the byte's value.
    static const char *const names[] = { "alias%1", "Alias%1", "ALIAS%1", "\"Mixed Case %1\"", "Stra\xc3\x9f" "e%1",
                                         "STRASSE%1", "\"a b, c%1\"", "\xc3\xbcn\xc3\xaf%1" };
    // Twenty lists of 3 to 8 members, drawn from 500 addresses. About seven in eight of the
    // aliases below carry one of them, so among 3000 aliases a list recurs some 130 times on
    // average and factoring has runs to find.
    QVector<QByteArray> shared;
    for (int i = 0; i < 20; ++i) {
        QByteArray list;
        for (int m = 0, size = 3 + int(random() % 6); m < size; ++m)
            list += (m > 0 ? ", u" : "u") + QByteArray::number(int(random() % 500)) + "@example.org";
        shared.append(list);
    }
    QByteArray text = "# generated\n\n";
    for (int i = 0; i < count; ++i) {
        // For i = 96 the name is ALIAS46. It repeats an earlier name only if alias 46 drew one of
        // the first three of the eight names, such as "alias46"; otherwise it is one more new
        // name.
        const QByteArray number = QByteArray::number(i);
        // Every so often the name of an earlier alias in another case.
        QByteArray name = i % 97 == 96 ? "ALIAS" + QByteArray::number(i - 50) : QByteArray(pick(names)).replace("%1", number);
        // Zero to three members of the alias's own. One of the choices is the empty string, so a
        // list that is not empty can still put an empty member between its commas.
        QByteArrayList own;
        for (int m = 0, size = int(random() % 4); m < size; ++m)
            own.append(QByteArray(pick(members)).replace("%1", number));
        // Drawn before the shape is known, also for the "solo" shape, which leaves it out. Moving
        // the draw into the cases would shift the random sequence for the aliases after it.
        const QByteArray list = shared.at(int(random() % shared.size()));
        // The values 0 to 3 pick a shape of their own and 4 to 7 share the plain one-line shape,
        // so about half the aliases are plain.
        switch (random() % 8) {
        case 0:
            // Without own members the first line ends after the colon and the whole list stands on
            // the indented line below it.
            text += name + ": " + own.join(", ") + (own.isEmpty() ? "" : ",") + "\n  " + list + "\n";
            break;
        case 1:
            // Joining with ",," leaves an empty member between two real ones. The "x" stands in
            // for missing own members, so that the indented line after the comment is not blank.
            text += name + ":\t" + list + ",\n# between\n\t" + own.join(",,") + (own.isEmpty() ? "x" : "") + "\n";
            break;
        case 2:
            // The line ends in a comma although nothing continues it, since the next line is not
            // indented. Without own members two commas end it.
            text += "# about " + name + "\n" + name + ":" + list + "," + own.join(" , ") + ",\n";
            break;
        case 3:
            text += "\n\n" + name + ": solo" + (own.isEmpty() ? "" : ", " + own.join(", ")) + "\n";
            break;
        default:
            text += name + ": " + list + (own.isEmpty() ? "" : ", " + own.join(", ")) + "\n";
        }
    }
    return text;
}

} // namespace

// QtTest runs the private slots in the order declared here and calls a slot's _data() partner
// first to get its rows; the _data slots do not run as tests of their own. The class has no
// fields, so no test depends on what another left behind.
class TestAliasImport : public QObject
{
    Q_OBJECT

private slots:
    void hostileFiles();
    void importsAs_data();
    void importsAs();
    void knownResults_data();
    void knownResults();
    void longMessagesCut_data();
    void longMessagesCut();
    void messagesOfTwoImports();
    void messagesWhileChecking_data();
    void messagesWhileChecking();
    void generatedFile_data();
    void generatedFile();
    void readInPieces_data();
    void readInPieces();
    void piecesReachTheirWork();
    void limits_data();
    void limits();
    void oneRefusalPerAlias();
    void roundTrip_data();
    void roundTrip();
    void layout();
    void factorReusesRules();
    void factors_data();
    void factors();
    void factorShortens();
    void cantCarry_data();
    void cantCarry();
};

void TestAliasImport::roundTrip_data()
{
    QTest::addColumn<QByteArray>("aliases");
    QTest::addColumn<bool>("factor");

    // The last of the "shared lists" holds the text "list:a1", which has the form of a key that
    // factoring makes from the alias a1. A key and a name or member that looks like one must not
    // be mixed up on the way back.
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
    // Both settings run on the same text, 16 rows for the 8 files, because a table with rules has
    // to deliver just what the plain one does.
    for (const auto &file : files) {
        QTest::addRow("%s", file.first) << file.second << false;
        QTest::addRow("%s, factored", file.first) << file.second << true;
    }
}

void TestAliasImport::importsAs_data()
{
    // An entry of the warnings column is the start of a message, as importsAs() compares with
    // startsWith(). An empty encoding leaves the import at its default.
    QTest::addColumn<QByteArray>("aliases");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QStringList>("warnings");

    // Quotes go whether they stand around the whole command or after its "|": |"exit 67" becomes
    // the field |exit 67. Within one field the blank no longer separates members.
    QTest::newRow("quoted commands") << QByteArray("a: \"|/usr/bin/x a b\", |\"exit 67\", \"| /bin/msgs -s\", \"|/bin/uu\"\n")
                                     << QByteArray() << "A,a,|/usr/bin/x a b,|exit 67,| /bin/msgs -s,|/bin/uu\n"
                                     << QStringList();
    QTest::newRow("phrases") << QByteArray("p: \"John Doe\" <jd@x.org>, \"Smith, John\" <js@x.org>\n") << QByteArray()
                             << "A,p,John Doe <jd@x.org>,\"Smith, John <js@x.org>\"\n" << QStringList();
    QTest::newRow("trailing and double commas") << QByteArray("o: owner,\nr: admin,,bob\n") << QByteArray()
                                                << "A,o,owner\nA,r,admin,bob\n" << QStringList();
    // The five lines of the header give no rows, but the comment directly below them does. The
    // header's end therefore has to be recognized by itself and not by the next line that is no
    // comment.
    QTest::newRow("header Quillet wrote")
            << QByteArray("#\n#aliases made by quillet\n#   from t.csv\n#   on   2026/01/02 03:04:05\n#\n# own\na: b\n")
            << QByteArray() << "C,own\nA,a,b\n" << QStringList();
    // The byte 0xE9 before a line end is not valid UTF-8. The comment still comes in, read as
    // Latin-1, with a warning; the next row names that encoding and has nothing to warn of.
    QTest::newRow("Latin-1 comment") << QByteArray("a: b\n# caf\xe9\n") << QByteArray() << QString::fromUtf8("A,a,b\nC,café\n")
                                     << QStringList{ "aliases, line 2: the comment is not UTF-8" };
    QTest::newRow("--encoding latin1") << QByteArray("caf\xe9: b\n# \xe9t\xe9\n") << QByteArray("latin1")
                                       << QString::fromUtf8("A,café,b\nC,été\n") << QStringList();
    // A table's reader drops a field that starts with "#": a section's
    // "##" comes in without its hashes, its words kept.
    QTest::newRow("section comments") << QByteArray("## Section\n#\t# sub, part\n###\na: b\n") << QByteArray()
                                      << "C,Section\nC,\"sub, part\"\nC\nA,a,b\n"
                                      << QStringList{ "aliases: the comments on lines 1, 2, 3 lose double quotes, "
                                                      "control characters or the \"#\" they start with" };
    QTest::newRow("inline #") << QByteArray("r: admin # the admin\n") << QByteArray() << "A,r,admin # the admin\n"
                              << QStringList{ "aliases, line 1: \"#\" starts no comment within an alias" };
    // Blanks separate addresses here, so what looks like one member becomes three fields, and the
    // warning says which.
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
    // The messages are taken once and kept, because taking them empties the import. The same list
    // serves the failure text here and the comparison of warnings at the end.
    const bool imported = import.import(aliases, QStringLiteral("aliases"));
    const Messages messages = import.takeMessages();
    QVERIFY2(imported, qPrintable(errorsOf(messages).join('\n')));
    QCOMPARE(QString::fromUtf8(import.csv()), csv);
    // Each comment's text comes back from the table's conversion.
    Conversion conversion;
    QBuffer table;
    table.setData(import.csv());
    QVERIFY(table.open(QIODevice::ReadOnly) && conversion.load(&table, QStringLiteral("table.csv")));
    // Both sides lose two characters: "# own" and the row "C,own" each give "own", while a bare
    // "#" and a bare "C" give an empty text. The quotes removed from the expected rows are CSV
    // quoting, as around "sub, part".
    QStringList comments, commentRows;
    for (const QString &line : conversion.lines()) {
        if (line.startsWith(QLatin1Char('#')))
            comments.append(line.mid(2).trimmed());
    }
    for (const QString &row : csv.split(QLatin1Char('\n'))) {
        if (row.startsWith(QLatin1Char('C')))
            commentRows.append(row.mid(2).remove(QLatin1Char('"')));
    }
    QCOMPARE(comments, commentRows);
    QStringList warned;
    for (const Message &message : messages)
        warned.append(message.text);
    // The sizes are compared first: a failing QCOMPARE returns from the test, so at(i) below stays
    // within both lists.
    QCOMPARE(warned.size(), warnings.size());
    for (int i = 0; i < warnings.size(); ++i)
        QVERIFY2(warned.at(i).startsWith(warnings.at(i)), qPrintable(warned.at(i)));
}

// Whole results, every message word for word, as the import has always
// given them.
void TestAliasImport::knownResults_data()
{
    QTest::addColumn<QByteArray>("aliases");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("names folded")
            << QByteArray("Staff: ann\n\"Mixed Case\": bob\nStra\xc3\x9f" "e: carl\nSTRASSE: dora\nstaff: eve\n")
            << QString::fromUtf8("A,Staff,ann\nA,Mixed Case,bob\nA,Straße,carl\nA,STRASSE,dora\nA,staff,eve\n")
            << QStringList{ "warning: aliases, line 4: \"strasse\" is already an alias on line 3; the mail system keeps "
                            "that one and ignores this one",
                            "warning: aliases, line 5: \"staff\" is already an alias on line 1; the mail system keeps "
                            "that one and ignores this one" };
    QTest::newRow("continuation lines")
            << QByteArray("staff: ann,\n  bob,\n# between\n\tcarl |/usr/bin/archive 5\n\nsolo: x\n")
            << "A,staff,ann,bob,carl|/usr/bin/archive,5\nC,between\n\nA,solo,x\n"
            << QStringList{ "warning: aliases, line 4: the mail system delivers \"carl|/usr/bin/archive 5\" of \"staff\" "
                            "to \"carl|/usr/bin/archive\", \"5\"; the table takes these as separate members" };
    QTest::newRow("duplicates") << QByteArray("root: ann\nRoot: bob\nROOT: carl, dora\nother: x\n")
                                << "A,root,ann\nA,Root,bob\nA,ROOT,carl,dora\nA,other,x\n"
                                << QStringList{ "warning: aliases, line 2: \"root\" is already an alias on line 1; the mail "
                                                "system keeps that one and ignores this one",
                                                "warning: aliases, line 3: \"root\" is already an alias on line 1; the mail "
                                                "system keeps that one and ignores this one" };
    // A backslash at the end of an alias, as in the last one here, names no one and leaves no
    // field.
    QTest::newRow("empty members") << QByteArray("o: owner,\nr: admin,,bob\ns: , x ,, y,\nt: b \\\n")
                                   << "A,o,owner\nA,r,admin,bob\nA,s,x,y\nA,t,b\n" << QStringList();
    QTest::newRow("no member but a backslash")
            << QByteArray("e: \\\nu: c\n") << QString()
            << QStringList{ "warning: aliases, line 1: \"e\" lists no member",
                            "error: aliases, line 1: \"e\" lists no member, which a table can't carry",
                            "error: aliases: 1 alias(es) can't be carried by a table; change them in the aliases file, "
                            "or leave them out of it and keep them in a file of their own that an :include: member names, "
                            "then import again",
                            "error: aliases: not imported; no table was written" };
    // Quotes decide what is split: "|/usr/bin/x a b" stays one field, while the unquoted
    // |/usr/bin/archive 5 falls apart at its blank and draws the warning.
    QTest::newRow("quoted commands")
            << QByteArray("a: \"|/usr/bin/x a b\", |\"exit 67\", \"| /bin/msgs -s\", |/usr/bin/archive 5, "
                          "\":include:/etc/my list\", \"/var/spool/x y\"\n")
            << "A,a,|/usr/bin/x a b,|exit 67,| /bin/msgs -s,|/usr/bin/archive,5,:include:/etc/my list,/var/spool/x y\n"
            << QStringList{ "warning: aliases, line 1: the mail system delivers \"|/usr/bin/archive 5\" of \"a\" to "
                            "\"|/usr/bin/archive\", \"5\"; the table takes these as separate members (a field "
                            "\"|/usr/bin/archive 5\" would be one)" };
    // The first line has signs that look special but come in unchanged and without a warning. The
    // second has two cases that do warn: blanks between addresses, and a "#" after a blank.
    QTest::newRow("nearly plain members")
            << QByteArray("p: a#b, x:y, a|b, %x, !y, u1@x.org, list:a1, caf\xc3\xa9, <only@x.org>, bob (note)\n"
                          "q: {{ admin }}, r # s\n")
            << QString::fromUtf8("A,p,a#b,x:y,a|b,%x,!y,u1@x.org,list:a1,café,<only@x.org>,bob (note)\n"
                                 "A,q,{{,admin,}},r # s\n")
            << QStringList{ "warning: aliases, line 2: the mail system delivers \"{{ admin }}\" of \"q\" to \"{{\", "
                            "\"admin\", \"}}\"; the table takes these as separate members",
                            "warning: aliases, line 2: \"#\" starts no comment within an alias: the mail system delivers "
                            "mail for \"q\" to \"# s\" too; put a comment on a line of its own" };
}

void TestAliasImport::knownResults()
{
    QFETCH(QByteArray, aliases);
    QFETCH(QString, csv);
    QFETCH(QStringList, messages);
    AliasImport import;
    // An empty csv column stands for a refused import, so it gives the expected return value too.
    // The messages are taken before csv() is read, so taking them must leave the table in place.
    QCOMPARE(import.import(aliases, QStringLiteral("aliases")), !csv.isEmpty());
    QCOMPARE(shownMessages(import.takeMessages()), messages);
    QCOMPARE(QString::fromUtf8(import.csv()), csv);
}

void TestAliasImport::longMessagesCut_data()
{
    QTest::addColumn<QString>("character");
    // Repeated 450 times, this character makes 450 UTF-16 units and 1350 bytes of UTF-8; the next
    // one makes 900 units and 1800 bytes. A cut that counted bytes would land in another place.
    QTest::newRow("three bytes in UTF-8") << QString::fromUtf8("\xe2\x82\xac");
    QTest::newRow("four bytes, two in a string") << QString::fromUtf8("\xf0\x9f\x98\x80");
}

// A message about a row that a long name makes long is cut where it always
// was, whatever the name's characters.
void TestAliasImport::longMessagesCut()
{
    QFETCH(QString, character);
    const QString name = character.repeated(450);
    AliasImport import;
    QVERIFY(import.import(name.toUtf8() + ": {{ admin }}\n", QStringLiteral("aliases")));
    const QString text = QStringLiteral("the mail system delivers \"{{ admin }}\" of \"%1\" to \"{{\", \"admin\", \"}}\"; "
                                        "the table takes these as separate members")
                                 .arg(name);
    QCOMPARE(shownMessages(import.takeMessages()),
             QStringList{ QStringLiteral("warning: aliases, line 1: ") + text.left(399) + QChar(0x2026) });
}

// Messages not taken between two imports keep their order and each its
// own file's name; taken one at a time, they are the same.
void TestAliasImport::messagesOfTwoImports()
{
    const QStringList expected{ "warning: one, line 1: \"#\" starts no comment within an alias: the mail system "
                                "delivers mail for \"r\" to \"# s\" too; put a comment on a line of its own",
                                "warning: two, line 2: \"a\" is already an alias on line 1; the mail system keeps "
                                "that one and ignores this one",
                                "warning: two, line 1: \"#\" starts no comment within an alias: the mail system "
                                "delivers mail for \"a\" to \"# b\" too; put a comment on a line of its own" };
    for (const bool oneAtATime : { false, true }) {
        AliasImport import;
        QVERIFY(import.import("r: x # s\n", QStringLiteral("one")));
        QVERIFY(import.import("a: y # b\nA: z\n", QStringLiteral("two")));
        Messages messages;
        if (oneAtATime)
            import.takeMessages([&messages](const Message &message) { messages.append(message); });
        else
            messages = import.takeMessages();
        QCOMPARE(shownMessages(messages), expected);
        // Either way of taking has to empty the import, or the next call would hand out the same
        // messages again.
        QVERIFY(import.takeMessages().isEmpty());
    }
}

void TestAliasImport::messagesWhileChecking_data()
{
    QTest::addColumn<QByteArray>("aliases");
    QTest::addColumn<bool>("factor");
    QTest::addColumn<bool>("imported");

    // Gives four warnings: a line without a colon, a command split at its blank, a name repeated
    // in another case, and a "#" within an alias. The "refused" row adds a member with a double
    // quote inside, which no table can carry.
    const QByteArray warned = "no colon\na: |/bin/log a\nA: b\nc: d # e\n";
    QTest::newRow("imported") << warned << false << true;
    QTest::newRow("imported, factored") << warned << true << true;
    QTest::newRow("refused") << QByteArray(warned + "f: \"g\\\"h\"\n") << false << false;
}

// The messages handed out while an import checks its table, and those
// taken after, are the messages of an import that hands out none before.
void TestAliasImport::messagesWhileChecking()
{
    QFETCH(QByteArray, aliases);
    QFETCH(bool, factor);
    QFETCH(bool, imported);
    // This import has no receiver for messages, so they wait until the end and serve as the
    // reference for the second import.
    AliasImport quiet;
    quiet.setFactor(factor);
    QCOMPARE(quiet.import(aliases, QStringLiteral("aliases")), imported);
    const QStringList expected = shownMessages(quiet.takeMessages());

    AliasImport import;
    import.setFactor(factor);
    Messages early;
    import.setMessagesTaken([&early](const Message &message) { early.append(message); });
    QCOMPARE(import.import(aliases, QStringLiteral("aliases")), imported);
    // A table refused is never checked.
    QCOMPARE(early.isEmpty(), !imported);
    // Early messages followed by the remaining ones must give the reference list exactly, which
    // shows that none is lost, repeated or out of order.
    QCOMPARE(shownMessages(early + import.takeMessages()), expected);
    // Keeps the comparison above from passing on two empty lists.
    QVERIFY(expected.size() >= 4);
}

// A large file of every shape, plain and factored, gives the very table
// and messages it always gave (their SHA-256 here), and the rows are that
// table.
void TestAliasImport::generatedFile_data()
{
    QTest::addColumn<bool>("factor");
    QTest::addColumn<QByteArray>("csvHash");
    QTest::addColumn<QString>("summary");

    QTest::newRow("plain") << false << QByteArray("7e67137ff765f50087b2c16da7bb844f8d9e8ea5353aa252292424a080d4bcdc")
                           << QString();
    QTest::newRow("factored") << true << QByteArray("1ac363c2964935c7860f65503dce1c779aa08c2fef9fe2d051f6cdf2d8e11deb")
                              << "aliases: 188 shared member list(s) made rules, 11246 member field(s) saved";
}

void TestAliasImport::generatedFile()
{
    QFETCH(bool, factor);
    QFETCH(QByteArray, csvHash);
    QFETCH(QString, summary);
    AliasImport import;
    import.setFactor(factor);
    QVERIFY(import.import(generatedAliases(3000), QStringLiteral("aliases")));
    QByteArray messages;
    for (const Message &message : import.takeMessages())
        messages += QByteArray::number(int(message.kind)) + ' ' + message.text.toUtf8() + '\n';
    // One hash serves both rows, so factoring may not change a single message; its savings are
    // told by factorSummary() instead. The kind goes in as a number, so renumbering the kinds
    // changes this hash too.
    QCOMPARE(QCryptographicHash::hash(messages, QCryptographicHash::Sha256).toHex(),
             QByteArray("c4b528a9a9d7d412f26a4f8222f3d22ef2050e960032b3539a5c056ddf35dd89"));
    QCOMPARE(QCryptographicHash::hash(import.csv(), QCryptographicHash::Sha256).toHex(), csvHash);
    QCOMPARE(import.factorSummary(), summary);

    // Rebuilds the CSV text from rows(). Quoting the fields with a comma is enough, since comments
    // lose their double quotes and an alias that keeps one in a name or member is refused. A row
    // without fields gives the empty line between aliases.
    QByteArray fromRows;
    for (const TextRow &row : import.rows()) {
        QStringList fields;
        for (const QString &field : row)
            fields.append(field.contains(QLatin1Char(',')) ? QLatin1Char('"') + field + QLatin1Char('"') : field);
        fromRows += fields.join(QLatin1Char(',')).toUtf8() + '\n';
    }
    QCOMPARE(fromRows, import.csv());
}

// A file read from disk comes in pieces, its rows made while it is read:
// the table and the messages are those of the same text taken at once,
// wherever a piece ends: also between an alias and its continuation
// line, with a comment between them read already. Handed on in pieces,
// the table is the same.
void TestAliasImport::readInPieces_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("factor");

    // The indented line takes 214 of the roughly 240 bytes of an alias, so a piece most likely
    // ends inside it: after the comment has been read, but before the alias is complete.
    QByteArray continued;
    const QByteArray longLine = ' ' + QByteArray(200, 'm') + "@example.org\n";
    for (int i = 0; continued.size() < (3 << 20); ++i)
        continued += "alias" + QByteArray::number(i) + ": first,\n# between\n" + longLine;
    QTest::newRow("generated") << generatedAliases(25000) << false;
    QTest::newRow("generated, factored") << generatedAliases(25000) << true;
    QTest::newRow("comments in continued aliases") << continued << false;
}

void TestAliasImport::readInPieces()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, factor);
    // More than 1.5 MiB. A text that fitted into a single piece would say nothing about what
    // happens where a piece ends.
    QVERIFY(text.size() > (3 << 19));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("aliases"));
    QVERIFY(writeFileOf(path, text));
    AliasImport whole, pieces, handing;
    whole.setFactor(factor);
    pieces.setFactor(factor);
    handing.setFactor(factor);
    QVERIFY(whole.import(text, QStringLiteral("aliases")));
    QVERIFY(pieces.read(path, QStringLiteral("aliases")));
    QCOMPARE(pieces.csv(), whole.csv());
    const QStringList messages = shownMessages(whole.takeMessages());
    QCOMPARE(shownMessages(pieces.takeMessages()), messages);

    QByteArrayList handed;
    // With a receiver set, the table goes to it and csv() stays empty. An empty piece marks the
    // end and has to come once, as the last; more than two pieces therefore means at least two
    // with content.
    handing.setTablePieces([&handed](const QByteArray &piece) { handed.append(piece); });
    QVERIFY(handing.read(path, QStringLiteral("aliases")));
    QVERIFY(handed.size() > 2);
    QCOMPARE(handed.count(QByteArray()), 1);
    QCOMPARE(handed.last(), QByteArray());
    QCOMPARE(handed.join(), whole.csv());
    QCOMPARE(handing.csv(), QByteArray());
    QCOMPARE(shownMessages(handing.takeMessages()), messages);
}

// An aliases file past the table's limits is refused as it is read, not
// once it is all in memory: a file larger than the bytes, a pipe that never
// ends, or more aliases and comments than the rows.
void TestAliasImport::limits_data()
{
    QTest::addColumn<QString>("source"); // "file" or "endless pipe"
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("error");

    // The file that limits() writes has 500 comments and 500 aliases in 17780 bytes. That is past
    // 4096 bytes but not past 1000 rows here, and past 100 rows but far below 1 MiB in the third
    // row, so a single limit is met in either case.
    QTest::newRow("file past the bytes") << "file" << qint64(4096) << 1000
                                         << "aliases: can't read it: it is larger than 4 KiB, the limit for a table";
    // A line from the pipe is "a: b" and a line end, 5 bytes, so 1 MiB is full after some 210000
    // aliases, long before 1 << 25 rows. In the last row it is the other way round: 1000 aliases
    // take about 5000 bytes of the 1 GiB allowed.
    QTest::newRow("endless pipe") << "endless pipe" << qint64(1 << 20) << (1 << 25)
                                  << "aliases: can't read it: it is larger than 1 MiB, the limit for a table";
    QTest::newRow("file past the rows") << "file" << qint64(1 << 20) << 100
                                        << "aliases: can't read it: it holds more than 100 aliases and comments, "
                                           "the limit for the rows of a table";
    QTest::newRow("pipe past the rows") << "endless pipe" << qint64(1 << 30) << 1000
                                        << "aliases: can't read it: it holds more than 1000 aliases and comments, "
                                           "the limit for the rows of a table";
}

void TestAliasImport::limits()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, source);
    QFETCH(qint64, bytes);
    QFETCH(int, rows);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("aliases"));
    QProcess endless;
    if (source == QLatin1String("file")) {
        QByteArray text;
        for (int i = 0; i < 500; ++i)
            text += "# about alias" + QByteArray::number(i) + "\nalias" + QByteArray::number(i) + ": ann, bob\n";
        QVERIFY(writeFileOf(path, text));
    } else {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // Opening a named pipe for writing blocks until someone opens it for reading, so the shell
        // waits there until read() below does. The path is handed over as $0, after the script,
        // and so needs no escaping within it.
        endless.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("yes 'a: b' > \"$0\""), path });
        QVERIFY(endless.waitForStarted());
    }
    TableLimits limits;
    limits.tableBytes = bytes;
    limits.rows = rows;
    AliasImport import;
    import.setLimits(limits);
    QVERIFY(!import.read(path, QStringLiteral("aliases")));
    QCOMPARE(errorsOf(import.takeMessages()), QStringList(error));
    QCOMPARE(import.csv(), QByteArray());
    // Once the reader has closed the pipe, the next write ends the endless writer; with the pipe
    // left open it would block on a full pipe until the 10 seconds are over. The state is asked
    // first because waitForFinished() returns false when no process runs, as in the "file" rows.
    if (endless.state() != QProcess::NotRunning)
        QVERIFY(endless.waitForFinished(10000)); // the pipe's reader is gone
#else
    QSKIP("pipes as on POSIX systems");
#endif
}

// The import's stages hand pieces on to threads: each piece reaches the
// work in order, far more than the queue holds; a work that stops early
// (a table past a limit) takes no more and holds up nothing.
void TestAliasImport::piecesReachTheirWork()
{
    QByteArrayList got;
    // An empty piece tells the work that no more will come, so a piece with content must never be
    // empty. The number at the head of a piece makes a swapped or missing one show, which the
    // equal filling would hide.
    PieceWorker all([&got](const PieceWorker::Next &next) {
        for (QByteArray piece = next(); !piece.isEmpty(); piece = next())
            got.append(piece);
    });
    QByteArrayList handed;
    for (int i = 0; i < 100; ++i)
        handed.append(QByteArray::number(i) + QByteArray(100000, 'x'));
    for (const QByteArray &piece : handed)
        all.take(piece);
    // The work fills the list on a thread of its own, so the list may be compared only after
    // finish(), which has to wait for the work to end.
    all.finish();
    QCOMPARE(got, handed);

    int taken = 0;
    // The work asks for one piece and returns, while 64 pieces of 1 MiB are offered. A take() that
    // waits on the full queue must be let go when the work ends, or the loop below would hang.
    PieceWorker early([&taken](const PieceWorker::Next &next) {
        taken = next().size();
        // Meanwhile the queue fills up and its taker waits.
        QThread::msleep(50);
    });
    for (int i = 0; i < 64; ++i)
        early.take(QByteArray(1 << 20, 'y'));
    early.finish();
    QCOMPARE(taken, 1 << 20);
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
    // The two aliases above and n0 to n29 make 32 refused ones. The first 20 are listed, then come
    // the count, at index 20, and the closing line, at index 21.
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

    // The same parser reads both texts, so a difference comes from the import or the conversion
    // back. Deliveries are compared because quoting may change on the way while the recipients may
    // not.
    AliasesFile original;
    original.parse(aliases);
    AliasesFile reread;
    reread.parse(again);
    QCOMPARE(deliveries(reread.map()), deliveries(original.map()));

    // Stands after the checks that do without postalias, so that they run on a machine that lacks
    // it. What follows asks the mail system's own tool the same question.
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
    // Two blank lines become one empty row. "# inside" stands within the lines of Staff and so
    // comes after its row. The line "broken" has no colon and gives no row, just a warning.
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
    // The last three aliases have other members after the run, before it, and on both sides. The
    // key takes the place of the run, so the order of the members stays as it was.
    const QByteArray aliases = "a: x, y, z\nb: x, y, z\nc: x, y, z\nd: x, y, z, w\ne: q, x, y, z\nf: p, x, y, z, r\n";
    AliasImport import;
    import.setFactor(true);
    QVERIFY(import.import(aliases, QStringLiteral("aliases")));
    QCOMPARE(QString::fromUtf8(import.csv()), QStringLiteral("R,list:a,x,y,z\nA,a,list:a\nA,b,list:a\nA,c,list:a\n"
                                                            "A,d,list:a,w\nA,e,q,list:a\nA,f,p,list:a,r\n"));
}

// What factoring makes of small files, row by row: lists shared whole,
// at their start, at their end, or after a first member become rules in
// their members' order, placed before their first alias; nothing else
// moves or changes.
void TestAliasImport::factors_data()
{
    QTest::addColumn<QByteArray>("aliases");
    QTest::addColumn<QString>("csv");

    // The kind in a key tells how the run is shared: "list:" for whole lists, "head:" for a common
    // start and "tail:" for a common end. The name of the first alias that uses the rule follows.
    QTest::newRow("a list shared whole")
            << QByteArray("# staff\na: m1, m2, m3, m4\n\nb: m1, m2, m3, m4\nc: m1, m2, m3, m4\n")
            << "C,staff\nR,list:a,m1,m2,m3,m4\nA,a,list:a\n\nA,b,list:a\nA,c,list:a\n";
    // The three lists name the same members, but a rule keeps one order, so replacing them would
    // reorder two of the lists.
    QTest::newRow("the same members in other orders")
            << QByteArray("a: x, y, z, w\nb: w, z, y, x\nc: y, x, w, z\n")
            << "A,a,x,y,z,w\nA,b,w,z,y,x\nA,c,y,x,w,z\n";
    QTest::newRow("a shared start")
            << QByteArray("a: h1, h2, h3, h4, a1\nb: h1, h2, h3, h4, b1\nc: h1, h2, h3, h4, c1\n")
            << "R,head:a,h1,h2,h3,h4\nA,a,head:a,a1\nA,b,head:a,b1\nA,c,head:a,c1\n";
    QTest::newRow("a shared end")
            << QByteArray("a: a1, t1, t2, t3, t4\nb: b1, t1, t2, t3, t4\nc: c1, t1, t2, t3, t4\n")
            << "R,tail:a,t1,t2,t3,t4\nA,a,a1,tail:a\nA,b,b1,tail:a\nA,c,c1,tail:a\n";
    // The run r1, r2, r3 also starts the list that the first rule holds, so that rule refers to
    // "head:a" as well. Its row comes before the row of "head:a": a rule can be used above the
    // place where it is defined.
    QTest::newRow("a run in a rule made before")
            << QByteArray("a: r1, r2, r3, s1, s2\nb: r1, r2, r3, s1, s2\nc: r1, r2, r3, s1, s2\n"
                          "d: r1, r2, r3, d1\ne: r1, r2, r3, e1\nf: r1, r2, r3, f1\n")
            << "R,list:a,head:a,s1,s2\nR,head:a,r1,r2,r3\nA,a,list:a\nA,b,list:a\nA,c,list:a\nA,d,head:a,d1\n"
               "A,e,head:a,e1\nA,f,head:a,f1\n";
    // As they stand the rows have 4 member fields. With a rule there would be x and y once and two
    // references, 4 again, and the rule's own letter and key on top.
    QTest::newRow("too short to shorten the table") << QByteArray("a: x, y\nb: x, y\n") << "A,a,x,y\nA,b,x,y\n";
    // The third alias has a member spelled "head:a", which would read as a reference to a rule of
    // that key, so the key gets "~2". That alias also goes on after the run, which makes the run a
    // head although the other two hold nothing else.
    QTest::newRow("a key no field has")
            << QByteArray("a: m1, m2, m3, m4\nb: m1, m2, m3, m4\nc: m1, m2, m3, m4, head:a\n")
            << "R,head:a~2,m1,m2,m3,m4\nA,a,head:a~2\nA,b,head:a~2\nA,c,head:a~2,head:a\n";
}

void TestAliasImport::factors()
{
    QFETCH(QByteArray, aliases);
    AliasImport import;
    import.setFactor(true);
    QVERIFY(import.import(aliases, QStringLiteral("aliases")));
    QTEST(QString::fromUtf8(import.csv()), "csv");
}

void TestAliasImport::factorShortens()
{
    QByteArray aliases;
    for (int i = 0; i < 300; ++i) {
        // Seven lists of 5 to 11 members without a member in common, as their numbers start at 0,
        // 10, 20 and so on. The members around them vary: alias0 has first0, member0 to member4
        // and last0, while alias1 has member10 to member15 and "tail".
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
    // Factoring has to save more than half of the fields, although a third of the aliases put a
    // member of their own before the shared run.
    QVERIFY2(fieldCount(factored.rows()) * 2 < fieldCount(plain.rows()),
             qPrintable(QString::number(fieldCount(factored.rows()))));

    SKIP_WITHOUT_POSTALIAS();
    const PostaliasResult before = runPostalias(aliases);
    const PostaliasResult after = runPostalias(converted(factored.csv()));
    QVERIFY(before.ok && after.ok);
    // The 300 names all differ, so a smaller map would mean a lost alias. The members are plain
    // addresses, so the maps can be compared directly, without deliveries().
    QCOMPARE(after.map.size(), 300);
    QCOMPARE(after.map, before.map);
}

void TestAliasImport::cantCarry_data()
{
    QTest::addColumn<QByteArray>("aliases");
    // Part of the first error expected; cantCarry() looks for it with contains(). It names the
    // line of the member where a member is at fault.
    QTest::addColumn<QString>("error");

    QTest::newRow("quoted local part") << QByteArray("a: b\nc: \"john smith\"@example.org, d\n") << "line 2: the member";
    QTest::newRow("member starting with #") << QByteArray("a: b\n\nc: d, #e\n") << "line 3: the member";
    QTest::newRow("on a continuation line") << QByteArray("a: b,\n x, #e\n") << "line 2: the member";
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
    // 18 MiB without a line end, 2 MiB past the limit for a line. The failed read gives this one
    // error and no closing "not imported" line, unlike a file refused for its aliases.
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
    // Of the 1000 lines without a colon 100 are listed, and one message counts the other 900. The
    // three errors for the refused alias still follow: its member, the count of aliases and the
    // closing line.
    QCOMPARE(messages.size(), 100 + 1 + 3);
    QVERIFY(messages.at(100).text.contains(QLatin1String("900 more problems")));
    for (const Message &message : messages)
        QVERIFY2(message.text.size() <= 420, qPrintable(message.text.left(100)));
}

// Q_OBJECT stands in a .cpp file here, so the file that moc generates from it has to be included
// after the class; without it the class's meta-object, through which QtTest finds the slots, would
// be undefined at link time.
QTEST_GUILESS_MAIN(TestAliasImport)
#include "tst_aliasimport.moc"
