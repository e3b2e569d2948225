/*
 * Checks the alias file reader in two ways: against expected results written in the tables, and
 * against what Postfix's own postalias makes of the same bytes. The helpers at the top flatten
 * problems, entries and maps into string lists, so that QCOMPARE can point to the first item that
 * differs. One table of odd inputs feeds both the check of reported problems and the comparison
 * with postalias. The later tests hold two ways of reading the same text against each other: whole
 * and from disk, at once and by tokens.
 */
#include "core/aliases/aliasesfile.h"
#include "core/aliases/aliasnamefold.h"
#include "core/aliases/aliastokenizer.h"
#include "postalias.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A byte string that may hold NUL bytes.
template<int N>
QByteArray bytes(const char (&text)[N])
{
    // N counts the NUL that ends the literal, so N - 1 drops it and keeps those inside: "a\0b" has
    // N = 4 and gives three bytes. A conversion from a plain char pointer would stop at the first
    // NUL.
    return QByteArray(text, N - 1);
}

// The table is indexed by the enum value without a range check, so it must keep the order of
// AliasProblem::Kind. A kind added there needs its name at the same place here, or the expected
// strings in the tables no longer match.
QString kindName(AliasProblem::Kind kind)
{
    static const char *const names[] = { "NoColon",   "NoName",        "NoValue", "CommaInName",
                                         "NonLocalName", "NotUtf8",    "StrayContinuation",
                                         "NulByte",   "Duplicate",     "EmptyName", "NoMembers" };
    return QString::fromLatin1(names[kind]);
}

// "3:NoColon", or "4:Duplicate:1" for a duplicate of line 1.
QStringList problemsOf(const AliasesFile &file)
{
    QStringList list;
    for (const AliasProblem &p : file.problems()) {
        QString text = QString::number(p.line) + QLatin1Char(':') + kindName(p.kind);
        // Lines count from 1, so 0 can mean that no other line is involved.
        if (p.otherLine)
            text += QLatin1Char(':') + QString::number(p.otherLine);
        list.append(text);
    }
    return list;
}

// Everything the reader found, a line an entry or problem.
QStringList contentOf(const AliasesFile &file)
{
    // Problems come first and entries after them, so two readings compare equal only if both
    // agree, in the same order.
    QStringList lines = problemsOf(file);
    for (const AliasEntry &e : file.entries())
        lines.append(QStringLiteral("%1|%2|%3|%4").arg(e.line).arg(e.name(), e.value()).arg(e.duplicate));
    return lines;
}

// "name -> value", sorted, so that a difference shows.
QStringList linesOf(const QMap<QString, QString> &map)
{
    // QMap walks its keys in ascending order, so equal maps give equal lists however they were
    // filled.
    QStringList lines;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        lines.append(it.key() + QStringLiteral(" -> ") + it.value());
    return lines;
}

// Rests on the order of the enum: the kinds from NoColon to NotUtf8 cost the whole line, the later
// ones do not. A new kind has to be placed on the right side of NotUtf8.
bool ignoresLine(AliasProblem::Kind kind)
{
    return kind <= AliasProblem::NotUtf8;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data fills the table for
// the slot it is named after.
class TestAliasesFile : public QObject
{
    Q_OBJECT

private slots:
    void problems_data() { oddFiles(); }
    void problems();
    void matchesPostalias_data() { oddFiles(); }
    void matchesPostalias();
    void members_data();
    void members();
    void bytesMatchPostalias();
    void readAndFind();
    void readInPiecesAsWhole();
    void usualLinesReadAsAnyOther();

private:
    // Kept out of the private slots, as Qt Test would otherwise run it as a test of its own.
    void oddFiles();
};

// Files the mail system reads in surprising ways, and the problems the
// reader finds in them.
void TestAliasesFile::oddFiles()
{
    // The text is a QByteArray because some rows hold NUL bytes or bytes that are not UTF-8. Rows
    // must stream their values in the order and with the types of these columns.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("problems");

    QTest::newRow("plain") << bytes("root: admin\npostmaster: root\n") << QStringList();
    QTest::newRow("continuations") << bytes("staff: ann,\n bob,\n\tcarol\nnext: x\n  , y\n") << QStringList();
    QTest::newRow("comments and blank lines inside a continuation")
            << bytes("staff: ann,\n# a comment\n\n   \n bob\n    # indented comment, not a member\n  , carol\n")
            << QStringList();
    QTest::newRow("comments between aliases")
            << bytes("# head\na: 1\n# middle\n\nb: 2\n   # indented\nc: 3\n# tail") << QStringList();
    QTest::newRow("blank lines of spaces and tabs") << bytes("a: 1\n  \n\t\n \t \nb: 2\n") << QStringList();
    QTest::newRow("hash inside a member") << bytes("list: ann#1, bob\n") << QStringList();
    // Quoting lifts limits on names: the comma and the @ give no problem here, while bare ones
    // give CommaInName and NonLocalName further down. The last name runs on over a line end.
    QTest::newRow("quoted names with escapes")
            << bytes("\"Mixed Case\": a\n\"a\\\"b\": b\n\"c\\\\d\": c\n\"col:on\": d\n\"com,ma\": e\n"
                     "\"at@host\": f\n\"tab\there\": g\n\"cont\\\n inued\": h\n")
            << QStringList();
    QTest::newRow("unquoted names with blanks, comments and dots")
            << bytes("Two Words: a\nx (comment): b\nfirst.last: c\n[lit]: d\nback\\slash: e\n")
            << QStringList();
    QTest::newRow("includes, commands and files")
            << bytes("inc: :include:/etc/mail/list\ncmd: |/usr/bin/procmail\n"
                     "quoted: \"|/usr/bin/cmd -a, -b\"\nspaced: | /usr/bin/cmd  arg\nfile: /var/log/mail.log\n"
                     "mix: ann, /tmp/x, \"|cmd\", :include: /etc/l, \\root\n")
            << QStringList();
    // An empty problem list does not make such a row idle: matchesPostalias compares the spelling
    // of the values too.
    QTest::newRow("the mail system's spelling of members")
            << bytes("a:b,c\nb:  x ,  y  \nc: first . last @ example . org\n"
                     "d: Name <n@example.org>, (comment) x, <bare@example.org>\n"
                     "e: a\\,b, c\\ d, \"q\\z\"\nf: a,,b,\ng: [1.2.3.4], x%y!z, a;b\nh: (a\tb) (c\\) d) x\n")
            << QStringList();
    QTest::newRow("case-different duplicates")
            << bytes("Dup: 1\nother: x\ndup: 2\nDUP: 3\n\"dUp\": 4\n")
            << QStringList{ "3:Duplicate:1", "4:Duplicate:1", "5:Duplicate:1" };
    QTest::newRow("duplicates between rejected lines")
            << bytes("Dup: 1\ndup: 2\nnocolon\n\"\": x\nDUP:\n")
            << QStringList{ "2:Duplicate:1", "3:NoColon", "4:EmptyName", "5:NoValue" };
    QTest::newRow("lines the mail system rejects")
            << bytes("nocolon\n more\n: novalue\nnoname:\nx, y: z\nuser@host: a\nper%cent: b\nok: 1\n")
            << QStringList{ "1:NoColon", "3:NoName", "4:NoValue", "5:CommaInName", "6:NonLocalName",
                            "7:NonLocalName" };
    // The second line continues the stray first one, so the pair is reported once.
    QTest::newRow("blank at the top continues nothing")
            << bytes("  lead: x\n more\nreal: y\n") << QStringList{ "1:StrayContinuation" };
    QTest::newRow("blank after a comment at the top continues nothing")
            << bytes("# aliases\n\n\tlead: x\nreal: y\n") << QStringList{ "3:StrayContinuation" };
    QTest::newRow("CRLF line ends") << bytes("a: b,\r\n c\r\n\r\nd\r: e\r\n") << QStringList();
    QTest::newRow("form feed and vertical tab")
            << bytes("k: x\f y\n\vl: z\n") << QStringList();
    QTest::newRow("last line without a line end") << bytes("a: 1\nb: 2") << QStringList();
    QTest::newRow("names folded as Unicode")
            << bytes("Stra\xc3\x9f" "e: 1\nSTRASSE: 2\n\xef\xac\x81le: 3\n\xc4\xb0x: 4\n\xce\xa3\xce\x91\xce\xa3: 5\n"
                     "\xe1\xbe\x88: 6\n\xc7\x85: 7\n\xf0\x90\x95\xb0: 8\n\xc3\x84rger: 9\n")
            << QStringList{ "2:Duplicate:1" };
    QTest::newRow("byte-order mark stays in the first name") << bytes("\xef\xbb\xbfroot: x\nroot: y\n") << QStringList();
    QTest::newRow("not UTF-8")
            << bytes("caf\xe9: x\nok: caf\xc3\xa9\nbad: x,\n caf\xe9\n# caf\xe9 in a comment\nlast: y\n")
            << QStringList{ "1:NotUtf8", "3:NotUtf8" };
    QTest::newRow("NUL bytes")
            << bytes("a: b\0c, d\n e\nn\0x: y\n\0q: r\nok: 1\n")
            << QStringList{ "1:NulByte", "3:NulByte", "3:NoColon", "4:NulByte" };
    QTest::newRow("empty name, no members")
            << bytes("\"\": x\nw: ,\nv: \\\nu: \"\"\n")
            << QStringList{ "1:EmptyName", "2:NoMembers", "3:NoMembers" };
}

void TestAliasesFile::problems()
{
    QFETCH(QByteArray, text);
    AliasesFile file;
    file.parse(text);
    QTEST(problemsOf(file), "problems");
}

// Postfix is the judge: the map the reader gives must be the one postalias
// stores, the lines it finds ignored those postalias warns about, and the
// duplicates it finds those postalias names.
void TestAliasesFile::matchesPostalias()
{
    SKIP_WITHOUT_POSTALIAS();
    QFETCH(QByteArray, text);
    AliasesFile file;
    file.parse(text);
    const PostaliasResult judged = runPostalias(text);
    // Checked before the maps, so that a failed run shows its own error and not a difference in
    // content.
    QVERIFY2(judged.ok, qPrintable(judged.error));
    QCOMPARE(linesOf(file.map()), linesOf(judged.map));

    QList<int> ignored, warned;
    QStringList duplicates, warnedDuplicates;
    int strays = 0, warnedStrays = 0;
    for (const AliasProblem &p : file.problems()) {
        if (p.kind == AliasProblem::StrayContinuation)
            ++strays;
        else if (ignoresLine(p.kind))
            ignored.append(p.line);
    }
    // The warning gives a duplicate by name and not by line, so the names are taken from the
    // flagged entries.
    for (const AliasEntry &entry : file.entries()) {
        if (entry.duplicate)
            duplicates.append(entry.name());
    }
    // The patterns expect the file to be called "aliases" in the warnings. The greedy group runs
    // to the last quote, so a name that holds a quote is captured whole.
    const QRegularExpression lineWarning(QStringLiteral("^aliases, line (\\d+): "));
    const QRegularExpression duplicateWarning(QStringLiteral("^aliases.db: duplicate entry: \"(.*)\"$"));
    // Warnings that fit none of the three forms are passed over. NulByte, EmptyName and NoMembers
    // are therefore not compared with postalias here.
    for (const QString &warning : judged.warnings) {
        const QRegularExpressionMatch line = lineWarning.match(warning);
        const QRegularExpressionMatch duplicate = duplicateWarning.match(warning);
        if (line.hasMatch())
            warned.append(line.captured(1).toInt());
        else if (duplicate.hasMatch())
            warnedDuplicates.append(duplicate.captured(1));
        else if (warning.startsWith(QLatin1String("aliases: logical line must not start with whitespace")))
            ++warnedStrays;
    }
    QCOMPARE(ignored, warned);
    QCOMPARE(duplicates, warnedDuplicates);
    QCOMPARE(strays, warnedStrays);
}

// The value keeps the place of an empty member while the member list drops it: "a,,b," gives the
// value "a, , b, " but the members "a" and "b".
void TestAliasesFile::members_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<int>("line");

    QTest::newRow("continued") << bytes("# list\nstaff: ann, bob@example.org,\n  carol\n")
                               << "ann, bob@example.org, carol"
                               << QStringList{ "ann", "bob@example.org", "carol" } << 2;
    QTest::newRow("commands, files and includes")
            << bytes("cmd: \"|/usr/bin/cmd a,b\", /var/log/x, :include: /etc/l, | /bin/y  z\n")
            << "\"|/usr/bin/cmd a,b\", /var/log/x, :include:/etc/l, |/bin/y z"
            << QStringList{ "\"|/usr/bin/cmd a,b\"", "/var/log/x", ":include:/etc/l", "|/bin/y z" } << 1;
    QTest::newRow("empty members") << bytes("e: a,,b,\n") << "a, , b, " << QStringList{ "a", "b" } << 1;
    QTest::newRow("phrases and comments") << bytes("n: Name <n@x>, (c) y\n") << "Name <n@x>, (c) y"
                                          << QStringList{ "Name <n@x>", "(c) y" } << 1;
    // A comma parts members, a blank does not, so this stays one member.
    QTest::newRow("a missing comma") << bytes("s: ann bob\n") << "ann bob" << QStringList{ "ann bob" } << 1;
    QTest::newRow("a backslash at the end") << bytes("t: b \\\n") << "b " << QStringList{ "b" } << 1;
    QTest::newRow("a comma first") << bytes("l: ,a\n") << ", a" << QStringList{ "a" } << 1;
    QTest::newRow("blanks the spelling drops") << bytes("o: a @ b . c , x <y@z>\n") << "a@b.c, x <y@z>"
                                               << QStringList{ "a@b.c", "x <y@z>" } << 1;
    QTest::newRow("operators") << bytes("o: a|b, %x, !y, x:y, #z\n") << "a|b, %x, !y, x:y, #z"
                               << QStringList{ "a|b", "%x", "!y", "x:y", "#z" } << 1;
}

void TestAliasesFile::members()
{
    QFETCH(QByteArray, text);
    AliasesFile file;
    file.parse(text);
    // Each row must give exactly one entry, and first() may not be called on an empty list.
    QCOMPARE(file.entries().size(), 1);
    const AliasEntry &entry = file.entries().first();
    QTEST(entry.value(), "value");
    QTEST(entry.members(), "members");
    QTEST(entry.line, "line");
}

// A mail system that does not take UTF-8 takes any bytes and folds ASCII
// letters only.
void TestAliasesFile::bytesMatchPostalias()
{
    SKIP_WITHOUT_POSTALIAS();
    // Here the sharp s is left as it is, so the last two names stay apart, though they are
    // duplicates when folded as Unicode. The bare \xe9 is no problem either.
    const QByteArray text = bytes("caf\xe9: x\n\xc3\x84rger: y\n\xc3\x89" "COLE: z\nStra\xc3\x9f" "e: 1\nSTRASSE: 2\n");
    AliasesFile file(AliasesFile::Charset::Bytes);
    file.parse(text);
    QCOMPARE(problemsOf(file), QStringList());
    const PostaliasResult judged = runPostalias(text, false);
    QVERIFY2(judged.ok, qPrintable(judged.error));
    QCOMPARE(linesOf(file.map()), linesOf(judged.map));
}

void TestAliasesFile::readAndFind()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("aliases"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("\"Mixed CASE\": a\nStra\xc3\x9f" "e: b\nSTRASSE: c\n");
    // Closing flushes the buffered bytes, so the reader finds the whole file.
    out.close();

    AliasesFile file;
    QVERIFY(file.read(path));
    QVERIFY(file.errorString().isEmpty());
    QCOMPARE(file.entries().size(), 3);
    QVERIFY(file.find(QStringLiteral("mixed case")));
    QCOMPARE(file.find(QStringLiteral("MIXED Case"))->value(), QStringLiteral("a"));
    // The first of two names that fold alike is the one that counts.
    QCOMPARE(file.find(QStringLiteral("strasse"))->line, 2);
    QCOMPARE(file.find(QString::fromUtf8("STRAẞE"))->value(), QStringLiteral("b"));
    QVERIFY(!file.find(QStringLiteral("nobody")));
    QCOMPARE(foldAliasName(QString::fromUtf8("ǅur İ ﬃ")), QString::fromUtf8("ǆur i̇ ffi"));

    // A failed read must also drop the three entries of the read before it.
    QVERIFY(!file.read(dir.filePath(QStringLiteral("missing"))));
    QVERIFY(!file.errorString().isEmpty());
    QVERIFY(file.entries().isEmpty());
}

// A file read from disk in pieces gives what it gives read whole: aliases
// continued across the pieces, and lines longer than a piece.
void TestAliasesFile::readInPiecesAsWhole()
{
    QByteArray text;
    // The text grows past 3 MiB. It has to reach i = 20000 before that, since the long alias
    // looked up below is added there.
    for (int i = 0; text.size() < (3 << 20); ++i) {
        text += "alias" + QByteArray::number(i) + ": member" + QByteArray::number(i) + "@example.org,\r\n";
        // Puts a comment and a blank line between an alias and its continuation. The line ends are
        // mixed as well, CRLF above and LF below.
        if (i % 7 == 0)
            text += "# between\n\n";
        text += "  second" + QByteArray::number(i) + ", \"third " + QByteArray::number(i) + "\"\n";
        // ALIAS0 folds to the same name as alias0, and so on for every thousandth one. With i
        // running to 20000 that makes 21 duplicates, enough for the check on the number of
        // problems.
        if (i % 1000 == 0)
            text += QByteArray("   more\0\nno colon ") + QByteArray::number(i) + "\nALIAS" + QByteArray::number(i) + ": dup\n";
        if (i == 20000) {
            text += "long:";
            for (int m = 0; m < 300000; ++m)
                text += " m" + QByteArray::number(m) + ",";
            text += "\n last\n";
        }
    }
    text += "end: no line break";

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("aliases"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(text), qint64(text.size()));
    out.close();

    AliasesFile whole, pieces;
    whole.parse(text);
    QVERIFY(pieces.read(path));
    // These two checks guard the input itself: without the long line and the problems, the
    // comparison below would pass but prove little. The 300000 members take about 2.6 million
    // bytes, above the limit of 2097152.
    QVERIFY(whole.find(QStringLiteral("long"))->value().size() > (2 << 20));
    QVERIFY(whole.problems().size() > 10);
    QCOMPARE(contentOf(pieces), contentOf(whole));
}

// A usual line is read at once; it must give the entry that its tokens
// give, which a file read in an encoding of its own always takes (ASCII
// reads alike in any).
void TestAliasesFile::usualLinesReadAsAnyOther()
{
    const QList<QByteArray> pieces{ "a", "bc", "D", ".", "@", "|", "/", "%", "!", ":", "-", ",", ", ", " ", "  ", "\t" };
    // The fixed seed gives the same lines on every run, so a failure can be repeated.
    QRandomGenerator random(11);
    QByteArray text;
    int usual = 0;
    for (int i = 0; i < 20000; ++i) {
        // The number makes each name unique, so no line becomes a duplicate of another.
        QByteArray line = "Name" + QByteArray::number(i) + ": ";
        const int length = 1 + random.bounded(10);
        for (int k = 0; k < length; ++k)
            line += pieces.at(random.bounded(pieces.size()));
        size_t colon = 0, value = 0;
        // The call serves to count the usual lines; the two positions it is passed are not used.
        // The check after the loop wants more than 2000 of the 20000, so that the quick way is
        // really exercised.
        usual += AliasTokens::isUsualLine(line.constData(), size_t(line.size()), &colon, &value) ? 1 : 0;
        text += line + '\n';
    }
    QVERIFY(usual > 2000);
    AliasesFile atOnce;
    atOnce.parse(text);
    AliasesFile byTokens(AliasesFile::Charset::Bytes, TextEncoding::named("ISO-8859-1"));
    byTokens.parse(text);
    QCOMPARE(contentOf(atOnce), contentOf(byTokens));
    // Keys and member lists are not part of contentOf, so they are compared entry by entry. Equal
    // sizes keep the index valid in both lists.
    QCOMPARE(atOnce.entries().size(), byTokens.entries().size());
    for (int i = 0; i < atOnce.entries().size(); ++i) {
        QCOMPARE(atOnce.entries().at(i).key, byTokens.entries().at(i).key);
        QCOMPARE(atOnce.entries().at(i).members(), byTokens.entries().at(i).members());
    }
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAliasesFile)
#include "tst_aliasesfile.moc"
