#include "core/aliases/aliasdiff.h"
#include "core/aliases/concurrentdiff.h"
#include "core/aliases/aliasesfile.h"
#include "core/aliases/aliasrecords.h"
#include "core/aliases/deliverytargets.h"
#include "core/conversion.h"
#include "testsupport.h"

#include <QtTest>

#include <algorithm>

// What a write changes, as the mail system sees the old and the new file.
class TestAliasDiff : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void compare_data();
    void compare();
    void lineStates_data();
    void lineStates();
    void writeReportsChanges();
    void unreadableOldFile();
    void largeNewFile();
    void keys_data();
    void keys();
    void asTheFullReading();

private:
    QScopedPointer<QTemporaryDir> dir;
};

void TestAliasDiff::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
}

void TestAliasDiff::compare_data()
{
    QTest::addColumn<QByteArray>("oldFile");
    QTest::addColumn<QStringList>("newLines");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("details");

    const QStringList lines{ "# lists", "postmaster:\troot", "sales:\tann, bob", "staff:\tann, carl" };
    QTest::newRow("one each: added, removed, changed")
            << QByteArray("# the old file\n"
                          "postmaster: root\n"
                          "\n"
                          "Sales: ann,\n"     // another letter case...
                          "# between the lines of an alias\n"
                          "\tbob\n"           // ...and a continued line: unchanged
                          "staff: ann\n"
                          "gone: dora\n")
            << lines << "+0 added, -1 removed, ~1 changed"
            << QStringList{ "- gone: dora", "~ staff: ann -> ann, carl" };
    QTest::newRow("new alias") << QByteArray("postmaster: root\n") << QStringList{ "postmaster:\troot", "new:\tx" }
                               << "+1 added, -0 removed, ~0 changed" << QStringList{ "+ new: x" };
    QTest::newRow("spelled otherwise, the same") << QByteArray("postmaster:root\nsales :ann ,  bob\nstaff: ann,carl\n")
                                                 << lines << "+0 added, -0 removed, ~0 changed" << QStringList();
    QTest::newRow("the first of two names counts")
            << QByteArray("postmaster: root\nsales: ann, bob\nSALES: zed\nstaff: ann, carl\n") << lines
            << "+0 added, -0 removed, ~0 changed" << QStringList();
    QTest::newRow("members in another order") << QByteArray("postmaster: root\nsales: bob, ann\nstaff: ann, carl\n")
                                              << lines << "+0 added, -0 removed, ~1 changed"
                                              << QStringList{ "~ sales: bob, ann -> ann, bob" };
    QTest::newRow("empty members and quotes, the same")
            << QByteArray("postmaster: root,\nsales: ann,,bob\nstaff: ann, carl\nexit: |\"exit 67\"\n")
            << (QStringList(lines) << "exit:\t\"|exit 67\"") << "+0 added, -0 removed, ~0 changed" << QStringList();
    QTest::newRow("a command now quoted is another")
            << QByteArray("postmaster: root\nsales: ann, bob\nstaff: ann, carl\nv: |/usr/bin/vacation ann\n")
            << (QStringList(lines) << "v:\t\"|/usr/bin/vacation ann\"") << "+0 added, -0 removed, ~1 changed"
            << QStringList{ "~ v: |/usr/bin/vacation ann -> \"|/usr/bin/vacation ann\"" };
    QTest::newRow("old aliases after the new lines")
            << QByteArray("postmaster: root\nsales: ann, bob\nstaff: ann, carl\nold: dora\n") << lines
            << "+0 added, -1 removed, ~0 changed" << QStringList{ "- old: dora" };
    QTest::newRow("a dropped name twice in the old file")
            << QByteArray("postmaster: root\ngone: a\nsales: ann, bob\nGONE: b\nstaff: ann, carl\n") << lines
            << "+0 added, -1 removed, ~0 changed" << QStringList{ "- gone: a" };
    QTest::newRow("a file without aliases") << QByteArray("# nothing yet\n") << QStringList{ "a:\tb" }
                                            << "+1 added, -0 removed, ~0 changed" << QStringList{ "+ a: b" };
    // A line whose first non-blank is "#" is a comment to the mail system,
    // also indented inside an alias: bob gets no mail from it.
    QTest::newRow("an indented comment line inside an alias")
            << QByteArray("postmaster: root\nstaff: ann,\n  # bob left\n  carl\n") << QStringList{ "postmaster:\troot", "staff:\tann, carl" }
            << "+0 added, -0 removed, ~0 changed" << QStringList();
    // ";" ends a group to the mail system, so "a;b" delivers to a and b.
    QTest::newRow("a semicolon between members, the same")
            << QByteArray("x: a;b\n") << QStringList{ "x:\ta, b" } << "+0 added, -0 removed, ~0 changed" << QStringList();
    // A rule's long member list in many aliases: each listed change keeps
    // a screenful of it, not the whole.
    const QString members = QStringLiteral("m@example.org, ").repeated(1000) + QStringLiteral("last");
    const auto cut = [](const QString &detail) { return detail.left(1999) + QChar(0x2026); };
    QTest::newRow("long lines listed short")
            << QByteArray("big: old\nlong: " + members.toUtf8() + "\n")
            << QStringList{ "big:\tnew", "huge:\t" + members, "long:\tnew" }
            << "+1 added, -0 removed, ~2 changed"
            << QStringList{ cut("+ huge: " + members), "~ big: old -> new", cut("~ long: " + members + " -> new") };
}

void TestAliasDiff::compare()
{
    QFETCH(QByteArray, oldFile);
    QFETCH(QStringList, newLines);
    QFETCH(QString, summary);
    QFETCH(QStringList, details);
    const QString path = dir->filePath(QStringLiteral("aliases"));
    QVERIFY(writeFile(path, oldFile));

    const AliasDiff diff = AliasDiff::compare(path, newLines);
    QVERIFY(diff.compared());
    QCOMPARE(diff.summary(), summary);
    QCOMPARE(diff.details(), details);

    const Messages messages = diff.messages();
    QCOMPARE(messages.size(), details.size() + 1);
    QCOMPARE(messages.first().kind, Message::Info);
    QCOMPARE(messages.first().text, summary);
    for (int i = 1; i < messages.size(); ++i) {
        QCOMPARE(messages.at(i).kind, Message::Detail);
        QCOMPARE(messages.at(i).text, details.at(i - 1));
    }
}

void TestAliasDiff::lineStates_data()
{
    QTest::addColumn<QByteArray>("oldFile");
    QTest::addColumn<QStringList>("newLines");
    QTest::addColumn<QString>("states"); // a letter a line: Added, Changed, Unchanged, Ignored
    QTest::addColumn<QStringList>("losses"); // "name: before -> after", after empty when removed

    QTest::newRow("in the old file's order") << QByteArray("a: 1\nb: 2\nc: 3\n")
                                             << QStringList{ "a:\t1", "b:\t9", "d:\t4" } << "UCA"
                                             << QStringList{ "b: 2 -> 9", "c: 3 -> " };
    // Lines whose names the old file holds further on wait for its index,
    // and keep their order.
    QTest::newRow("in another order") << QByteArray("a: 1\nb: 2\nc: 3, 4\n")
                                      << QStringList{ "c:\t4, 3, 5", "x:\t1", "a:\t2", "b:\t2" } << "CACU"
                                      << QStringList{ "c: 3, 4 -> 4, 3, 5", "a: 1 -> 2" };
    QTest::newRow("comments left out, a name again ignored")
            << QByteArray("a: 1\ngone: 2\n") << QStringList{ "# note", "a:\t1", "A:\t5", "n:\t1", "N:\t2" } << "UIAI"
            << QStringList{ "gone: 2 -> " };
}

// What became of each new line, and the members of the aliases lost, for
// a window to show beside the lines.
void TestAliasDiff::lineStates()
{
    QFETCH(QByteArray, oldFile);
    QFETCH(QStringList, newLines);
    QFETCH(QString, states);
    QFETCH(QStringList, losses);
    const QString path = dir->filePath(QStringLiteral("aliases"));
    QVERIFY(writeFile(path, oldFile));

    const AliasDiff diff = AliasDiff::compare(path, newLines);
    QVERIFY(diff.compared());
    QString letters;
    for (const char state : diff.lineStates())
        letters += QLatin1Char("ACUI"[int(state)]);
    QCOMPARE(letters, states);
    QStringList lost;
    for (const AliasDiff::Loss &change : diff.losses())
        lost.append(QStringLiteral("%1: %2 -> %3").arg(change.name, change.before.join(QLatin1String(", ")),
                                                       change.after.join(QLatin1String(", "))));
    QCOMPARE(lost, losses);
}

// The log of a write tells what it changed, after the new file is in
// place; a write of the same table again changes nothing, and a new file
// is compared with nothing.
void TestAliasDiff::writeReportsChanges()
{
    const QString path = dir->filePath(QStringLiteral("aliases"));
    const QString table = dir->filePath(QStringLiteral("table.csv"));
    QVERIFY(writeFile(table, "R,team,ann,bob\nA,sales,team\nA,staff,ann\n"));
    Conversion conversion;
    QVERIFY(conversion.load(table));
    conversion.takeMessages();

    QStringList expected{ "", "**", "** aliases", "** Finished", "**", "" };
    QStringList texts;
    QVERIFY(conversion.makeAliases(path));
    for (const Message &message : conversion.takeMessages())
        texts.append(message.text);
    QCOMPARE(texts, expected);

    QVERIFY(conversion.makeAliases(path));
    texts.clear();
    for (const Message &message : conversion.takeMessages())
        texts.append(message.text);
    expected.insert(3, QStringLiteral("+0 added, -0 removed, ~0 changed"));
    expected.insert(4, QStringLiteral("\"%1\" already holds these aliases; it was left as it was.").arg(QDir::toNativeSeparators(path)));
    QCOMPARE(texts, expected);

    QVERIFY(writeFile(table, "A,sales,ann,carl\nA,new,dora\n"));
    QVERIFY(conversion.load(table));
    conversion.takeMessages();
    QVERIFY(conversion.makeAliases(path));
    QStringList reported;
    for (const Message &message : conversion.takeMessages())
        reported.append(QString::number(message.kind) + QLatin1Char('|') + message.text);
    const QString info = QString::number(Message::Info) + QLatin1Char('|');
    const QString detail = QString::number(Message::Detail) + QLatin1Char('|');
    QCOMPARE(reported.mid(3, 5), QStringList({ info + "+1 added, -1 removed, ~1 changed", detail + "+ new: dora",
                                               detail + "- staff: ann", detail + "~ sales: ann, bob -> ann, carl",
                                               info + "** Finished" }));
}

// An old file that can't be read is not compared with, and the reason is
// told.
void TestAliasDiff::unreadableOldFile()
{
    const QString path = dir->filePath(QStringLiteral("aliases"));
    // Reading a huge old file, or a line past the reader's limit as the
    // mail system reads it, could take many times its size in memory.
    const auto sparseFile = [&path](qint64 size) {
        QFile huge(path);
        return huge.open(QIODevice::WriteOnly) && huge.resize(size); // no blocks written
    };
    QVERIFY(sparseFile((qint64(1) << 30) + 1));
    QCOMPARE(AliasDiff::compare(path, { "a:\tb" }).skipReason(), QStringLiteral("the old file is larger than 1024 MiB"));
    QVERIFY(sparseFile((qint64(16) << 20) + 2));
    QCOMPARE(AliasDiff::compare(path, { "a:\tb" }).skipReason(), QStringLiteral("a line is longer than 16 MiB"));
    QVERIFY(writeFile(path, "a: b\n"));
    QCOMPARE(AliasDiff::compare(path, { "a:\t" + QString(16 << 20, QLatin1Char('b')) }).skipReason(),
             QStringLiteral("a line is longer than 16 MiB"));
    // The old file's fault is the one told, also where the new lines need
    // none of the old file past its first lines and go past the size.
    QVERIFY(writeFile(path, "a: y\nb: y\nlong: " + QByteArray(17 << 20, 'm') + '\n'));
    const QByteArray mebibyteLine = "a: " + QByteArray((1 << 20) - 4, 'x') + '\n';
    int given = 0;
    QCOMPARE(AliasDiff::compare(path, [&] { return ++given <= 1025 ? mebibyteLine : QByteArray(); }).skipReason(),
             QStringLiteral("a line is longer than 16 MiB"));
    QVERIFY(QFile::remove(path));

    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("aliases")));
    const AliasDiff diff = AliasDiff::compare(path, { "a:\tb" });
    QVERIFY(!diff.compared());
    QVERIFY(!diff.skipReason().isEmpty());
    const Messages messages = diff.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().kind, Message::Info);
    QVERIFY2(messages.first().text.startsWith(QStringLiteral("The comparison with the old file was skipped: ")),
             qPrintable(messages.first().text));

    QVERIFY(!AliasDiff::compare(dir->filePath(QStringLiteral("missing")), { "a:\tb" }).compared());
    QVERIFY(AliasDiff::compare(dir->filePath(QStringLiteral("missing")), { "a:\tb" }).messages().isEmpty());
}

// The new lines are read piece by piece, a whole new table lists only its
// first changes, and a new file past the size compared is not read.
void TestAliasDiff::largeNewFile()
{
    const QString path = dir->filePath(QStringLiteral("aliases"));
    QVERIFY(writeFile(path, "a1: old\ngone: x\n"));
    int next = 0;
    const int count = 1500;
    const auto pieces = [&next] {
        QByteArray piece;
        for (int end = next + 100; next < count && next < end; ++next)
            piece += "a" + QByteArray::number(next) + ":\tm" + QByteArray::number(next) + "\n";
        return piece;
    };
    const AliasDiff diff = AliasDiff::compare(path, pieces);
    QCOMPARE(diff.summary(), QStringLiteral("+1499 added, -1 removed, ~1 changed"));
    QCOMPARE(diff.details().size(), 1001);
    QCOMPARE(diff.details().first(), QStringLiteral("+ a0: m0"));
    QCOMPARE(diff.details().last(), QStringLiteral("501 more changes are not listed."));

    next = 0;
    const AliasDiff skipped = AliasDiff::compare(path, pieces, (qint64(1) << 30) + 1);
    QVERIFY(!skipped.compared());
    QCOMPARE(skipped.skipReason(), QStringLiteral("the new file is larger than 1024 MiB"));
    QCOMPARE(next, 0);
}

// The key under which a logical line is compared is the name the reader of
// aliases files folds, also where the usual line's shortcut doesn't apply.
void TestAliasDiff::keys_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("plain") << QByteArray("Sales-2: ann, bob");
    QTest::newRow("blank before the colon") << QByteArray("Sales : ann");
    QTest::newRow("quoted name") << QByteArray("\"Big Team\": ann");
    QTest::newRow("dots") << QByteArray("first.LAST: ann");
    QTest::newRow("non-ASCII") << QByteArray("STRA\xc3\x9f" "E: ann");
    QTest::newRow("non-ASCII member") << QByteArray("a: j\xc3\xbcrgen");
    QTest::newRow("not UTF-8") << QByteArray("a: j\xfcrgen");
    QTest::newRow("no member") << QByteArray("a: \t ");
    QTest::newRow("only a comment") << QByteArray("a: (nobody)");
    QTest::newRow("only commas") << QByteArray("a: , ,");
    QTest::newRow("only a backslash") << QByteArray("a: \\");
    QTest::newRow("a control character") << QByteArray("a: \x0b");
    QTest::newRow("NUL") << QByteArray("a: \0bob", 8);
    QTest::newRow("NUL first") << QByteArray("a:\0 bob", 8);
    QTest::newRow("no colon") << QByteArray("a bob");
    QTest::newRow("comma in the name") << QByteArray("a,b: bob");
    QTest::newRow("non-local") << QByteArray("a@b: bob");
    QTest::newRow("empty name") << QByteArray("\"\": bob");
    QTest::newRow("stray continuation") << QByteArray(" a: bob");
}

void TestAliasDiff::keys()
{
    QFETCH(QByteArray, line);
    AliasesFile file;
    file.parse(line);
    std::string key;
    const bool taken = AliasRecords::key(std::string_view(line.constData(), size_t(line.size())), key);
    QCOMPARE(taken, !file.entries().isEmpty());
    if (taken)
        QCOMPARE(QString::fromStdString(key), file.entries().constFirst().name());
}

// On a large generated pair of files, each line of many shapes, the
// comparison says what the two files read whole by the reader of aliases
// files give.
void TestAliasDiff::asTheFullReading()
{
    QRandomGenerator random(23);
    const auto pick = [&random](const QVector<QByteArray> &from) { return from.at(random.bounded(from.size())); };
    const QVector<QByteArray> names{ "a%1", "A%1", "b\xc3\xbcro%1", "B\xc3\x9cRO%1", "\"q %1\"", "x.y%1", "Mixed%1" };
    const QVector<QByteArray> colons{ ":", " :", ":\t", ": " };
    const QVector<QByteArray> values{ "m1, m2", "m2, m1", "m1,,m2", "m1,m2", "(team) m1, m2", "\"|cmd %1\"", "|cmd %1",
                                      "m%1", "j\xc3\xbcrgen", "m1,\n\tm2", "m1,\n# between\n\n  m2", "m1,\n  # m3 left\n\tm2",
                                      "", "(none)" };
    const QVector<QByteArray> others{ "# a comment", "", "nocolon", "bad\xff%1: x", "\tstray", "c,d: x", "e@f: x" };
    const auto line = [&](int lines) {
        const QByteArray n = QByteArray::number(random.bounded(lines));
        if (random.bounded(10) == 0)
            return pick(others).replace("%1", n) + '\n';
        return pick(names).replace("%1", n) + pick(colons) + pick(values).replace("%1", n) + '\n';
    };
    // Past a megabyte, the old file is read in more than one piece; a
    // few changes in a large file leave most lines in their old order, and
    // a shuffled one past 4 MiB has more lines wait for the old file's
    // index than are kept.
    struct Pair
    {
        int lines;
        int madeAnew; // a line in so many
        bool shuffled;
    };
    for (const Pair &size : { Pair{ 50, 5, false }, Pair{ 3000, 5, true }, Pair{ 60000, 5, false },
                              Pair{ 200000, 2000, false }, Pair{ 260000, 5, true } }) {
        const int lines = size.lines;
        // The new file: the old one with some lines made anew, in the same
        // order or shuffled.
        QByteArray oldText;
        QVector<QByteArray> newLines;
        for (int i = 0; i < lines; ++i) {
            const QByteArray old = line(lines);
            oldText += old;
            newLines.append(random.bounded(size.madeAnew) == 0 ? line(lines) : old);
        }
        if (size.shuffled)
            std::shuffle(newLines.begin(), newLines.end(), random);
        QByteArray newText;
        for (const QByteArray &l : newLines)
            newText += l;
        const QString path = dir->filePath(QStringLiteral("aliases"));
        QVERIFY(writeFile(path, oldText));

        AliasesFile before, after;
        before.parse(oldText);
        after.parse(newText);
        const QMap<QString, QString> oldAliases = before.map(), newAliases = after.map();
        // The first thousand changes found are listed: the new file's in
        // its order, then the removed ones.
        QStringList added, removed, changed, listedAdded, listedRemoved, listedChanged;
        const auto note = [&](QStringList &all, QStringList &listed, const QString &text) {
            if (added.size() + removed.size() + changed.size() < 1000)
                listed << text;
            all << text;
        };
        for (const AliasEntry &entry : after.entries()) {
            if (entry.duplicate)
                continue;
            if (!oldAliases.contains(entry.name()))
                note(added, listedAdded, "+ " + entry.name() + ": " + entry.value());
            else if (deliveryTargets(oldAliases[entry.name()]) != deliveryTargets(entry.value()))
                note(changed, listedChanged, "~ " + entry.name() + ": " + oldAliases[entry.name()] + " -> " + entry.value());
        }
        for (const AliasEntry &entry : before.entries()) {
            if (!entry.duplicate && !newAliases.contains(entry.name()))
                note(removed, listedRemoved, "- " + entry.name() + ": " + entry.value());
        }

        // Compared on a thread of its own while the pieces come (a few
        // whole logical lines each, as a write hands them over), the same.
        ConcurrentDiff concurrent(path);
        for (int at = 0; at < newText.size();) {
            int end = at + 1 + int(random.bounded(2000));
            while (end < newText.size() && (newText.at(end - 1) != '\n' || strchr(" \t#\n", newText.at(end))))
                ++end;
            concurrent.take(newText.mid(at, end - at));
            at = end;
        }
        const AliasDiff whileWritten = concurrent.finish();

        const AliasDiff diff = AliasDiff::compare(path, [&newText] {
            QByteArray piece;
            piece.swap(newText);
            return piece;
        });
        for (const AliasDiff *d : { &diff, &whileWritten }) {
            QCOMPARE(d->summary(), QStringLiteral("+%1 added, -%2 removed, ~%3 changed")
                                           .arg(added.size()).arg(removed.size()).arg(changed.size()));
            QCOMPARE(d->oldCount(), oldAliases.size());
            QVERIFY(added.size() + removed.size() + changed.size() > 0);
            QCOMPARE(d->details().mid(0, 1000), listedAdded + listedRemoved + listedChanged);
        }

        // Given up at any time, it stops.
        ConcurrentDiff cancelled(path);
        cancelled.take(QByteArray("a1: x\n"));
        cancelled.cancel();
        ConcurrentDiff dropped(path);
    }
}

QTEST_GUILESS_MAIN(TestAliasDiff)
#include "tst_aliasdiff.moc"
