/*
 * Checks how CSV input becomes rows and alias lines, and how bad input is refused. The tests work
 * at several levels: a splitter takes one field from a buffer, a pool numbers equal texts, a
 * reader fills a table from a device, and a conversion loads a file or device and then offers
 * rows, lines and messages. Most tests are driven by data rows that give the input bytes beside
 * the expected rows or the exact message. A device that acts as a pipe stands in for input that
 * comes in small pieces, fails or has no end. Refused tables must leave no rows behind.
 */
#include "core/table/tablereader.h"
#include "core/conversion.h"
#include "core/table/csvsplitter.h"
#include "core/table/fieldpool.h"
#include "testsupport.h"

#include <QtTest>

class TestCsvReader : public QObject
{
    Q_OBJECT

private slots:
    void readerAlone_data();
    void readerAlone();
    void takeField_data();
    void takeField();
    void readRows_data();
    void readRows();
    void missingFile();
    void readErrorFailsTheLoad();
    void readWithSettings_data();
    void readWithSettings();
    void separatorNames_data();
    void separatorNames();
    void refusedInput_data();
    void refusedInput();
    void acrossChunks();
    void limits_data();
    void limits();
    void withinLimits();
    void aliasesFileLimit();
    void secondLoadStartsAfresh();
    void equalFieldsOneNumber();
    void manyBatches_data();
    void manyBatches();

private:
    // Shared by the tests and their data rows for the whole run, so a file such as table.csv is
    // overwritten from row to row. No test may write missing.csv here, since two tests count on
    // its absence.
    QTemporaryDir dir;
};

void TestCsvReader::takeField_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("field");
    // What is left of the line behind the separator. It is empty both when the field was the last
    // one and when nothing follows the separator, as in "a,".
    QTest::addColumn<QString>("rest");

    QTest::newRow("plain") << "a,b,c" << "a" << "b,c";
    QTest::newRow("last field") << "abc" << "abc" << "";
    QTest::newRow("trailing comma") << "a," << "a" << "";
    QTest::newRow("empty field") << ",b" << "" << "b";
    QTest::newRow("quoted comma") << "\"a,b\",c" << "a,b" << "c";
    QTest::newRow("quoted and plain joined") << "\"a b\"c d,e" << "a bc d" << "e";
    // A quote switches quoting on or off and adds no text itself: the field opens, takes a,
    // closes, opens again, takes b and closes, which gives ab. A doubled quote is therefore no way
    // to write a quote character.
    QTest::newRow("doubled quote adds nothing") << "\"a\"\"b\",c" << "ab" << "c";
    QTest::newRow("empty quotes") << "\"\",c" << "" << "c";
    // Without a closing quote the commas stay text, so the whole line is one field and nothing is
    // left over.
    QTest::newRow("unclosed quote runs to the end") << "\"a,b,c" << "a,b,c" << "";
    QTest::newRow("blanks around dropped") << "  a  , b" << "a" << " b";
    QTest::newRow("inner blanks kept") << " a  b ,c" << "a  b" << "c";
    // Blanks are trimmed from the text after the quotes are gone, so quoting does not preserve
    // them at the ends of a field.
    QTest::newRow("blanks inside quotes dropped") << "\" a \" ,c" << "a" << "c";
    QTest::newRow("quoted blank is empty") << "\" \",c" << "" << "c";
    QTest::newRow("tabs and no-break spaces") << QString::fromUtf8("\t\u00a0a\u00a0\t,c") << "a" << "c";
    QTest::newRow("blank then hash") << " #x,c" << "#x" << "c";
}

void TestCsvReader::takeField()
{
    QFETCH(QString, line);
    const QByteArray bytes = line.toUtf8();
    CsvSplitter split;
    // Seven bytes, quotes included. The splitter keeps its last field between calls, so taking
    // from another buffer must replace this one completely.
    split.take("\"stale\"", 7, 0); // a field from the buffer before
    // The result is the position just behind the separator, or a negative number when no field
    // follows. For "a,b,c" it is 2, and the bytes from 2 on are "b,c".
    const int next = split.take(bytes.constData(), bytes.size(), 0);
    QTEST(QString::fromUtf8(split.field()), "field");
    QTEST(next < 0 ? QString() : QString::fromUtf8(bytes.mid(next)), "rest");
    // A caller uses the result as the start of its next call, so a 0 here would make it take the
    // first field over and over.
    QVERIFY(next != 0);

    // The same field found further into a line.
    const QByteArray longer = "x," + bytes;
    // Positions count from the start of the buffer, not from where the search began: "a,b,c" gives
    // 2 on its own and 4 behind "x,". The negative result for a last field must not be shifted.
    QCOMPARE(split.take(longer.constData(), longer.size(), 2), next < 0 ? -1 : next + 2);
    QTEST(QString::fromUtf8(split.field()), "field");
}

void TestCsvReader::readRows_data()
{
    QTest::addColumn<QByteArray>("csv");
    // Written with a bar between fields and a line end between rows. A row without any text shows
    // as B||, that is B and two empty fields.
    QTest::addColumn<QString>("rows");

    QTest::newRow("fields in order") << QByteArray("A,list,ann,bob\n") << "A|list|ann|bob";
    QTest::newRow("empty line is the blank row") << QByteArray("A,x\n\nA,y\n") << "A|x\nB||\nA|y";
    QTest::newRow("commas only") << QByteArray(",,,\n") << "B||";
    QTest::newRow("comment line") << QByteArray("# a comment, \"quoted\"\n") << "B||";
    // Nothing behind the hash is looked at, so the unclosed quote in the last field cannot swallow
    // the next line.
    QTest::newRow("hash ends the row") << QByteArray("A,b,#c,d,\"e\n") << "A|b";
    // The hash is looked for in the field once its quotes are removed, so quoting does not turn it
    // into text. One further into a field, as in b#c, has no such meaning.
    QTest::newRow("quoted hash ends the row") << QByteArray("A,b,\"#c\",d\n") << "A|b";
    QTest::newRow("inner hash is text") << QByteArray("A,b#c\n") << "A|b#c";
    QTest::newRow("empty fields dropped") << QByteArray("A,,b,\"\",,c,\n") << "A|b|c";
    QTest::newRow("blank field dropped") << QByteArray("A, ,b\n") << "A|b";
    QTest::newRow("blanks around fields") << QByteArray("A, lead , ann@example.org\n") << "A|lead|ann@example.org";
    QTest::newRow("no-break spaces around fields")
            << QByteArray("A,\xc2\xa0x\xc2\xa0,\xc2\xa0\n") << "A|x";
    QTest::newRow("blank line of blanks") << QByteArray(" \t , \n") << "B||";
    QTest::newRow("blank before a hash ends the row") << QByteArray("A,b, #c,d\n") << "A|b";
    QTest::newRow("tab in a field kept") << QByteArray("A,a\tb\n") << "A|a\tb";
    // These three bytes are valid UTF-8 for the character that decoders also put in place of bad
    // bytes. Finding it in the decoded text is thus no proof of an invalid table.
    QTest::newRow("U+FFFD written as such") << QByteArray("A,\xef\xbf\xbd\n") << QString::fromUtf8("A|\ufffd");
    QTest::newRow("quoted comma") << QByteArray("A,\"Doe, Jane\"\n") << "A|Doe, Jane";
    // A written B keeps its single field, unlike the three-field row that an empty line makes.
    QTest::newRow("lone B is one field") << QByteArray("B\n") << "B";
    QTest::newRow("no final line end") << QByteArray("A,x\nA,y") << "A|x\nA|y";
    // No bytes make no row, while a single line end makes a blank one. A final line end closes its
    // row and does not start another.
    QTest::newRow("empty file") << QByteArray() << "";
    QTest::newRow("CRLF line ends") << QByteArray("A,x,y\r\n\r\nC,z\r\n") << "A|x|y\nB||\nC|z";
    QTest::newRow("CR line ends") << QByteArray("A,x,y\r\rC,z\r") << "A|x|y\nB||\nC|z";
    // CR followed by LF is one line end, but LF followed by CR is two, which is where the blank
    // row before e comes from.
    QTest::newRow("mixed line ends") << QByteArray("A,a\rA,b\r\nA,c\nA,d\n\rA,e") << "A|a\nA|b\nA|c\nA|d\nB||\nA|e";
    // The literal is split after the mark because A is a hexadecimal digit and would otherwise be
    // read as part of the escape before it.
    QTest::newRow("UTF-8 with byte-order mark")
            << QByteArray("\xef\xbb\xbf" "A,j\xc3\xbcrg,\xc3\xa9t\xc3\xa9\n") << QString::fromUtf8("A|jürg|été");
    // The length is given because the text holds zero bytes, at which a plain literal would end.
    QTest::newRow("UTF-16 with byte-order mark")
            << QByteArray("\xff\xfe" "A\0,\0\xe9\0\r\0\n\0C\0", 14) << QString::fromUtf8("A|é\nC");
}

void TestCsvReader::readRows()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, rows);
    const QString path = dir.filePath(QStringLiteral("table.csv"));
    QVERIFY(writeFile(path, csv));

    Conversion conversion;
    QVERIFY(conversion.load(path));
    QVERIFY(!conversion.loadFailed());
    QCOMPARE(textOf(conversion.rows()), rows);
    // Compared as tables too, since the joined text would look the same if a bar were part of a
    // field instead of standing between two.
    QCOMPARE(conversion.rows(), tableOf(rows));
}

void TestCsvReader::missingFile()
{
    const QString path = dir.filePath(QStringLiteral("missing.csv"));
    Conversion conversion;
    QVERIFY(!conversion.load(path));
    QVERIFY(conversion.loadFailed());
    QVERIFY(conversion.rows().isEmpty());
    QVERIFY(conversion.lines().isEmpty());

    const Messages messages = conversion.takeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).kind, Message::Error);
    QCOMPARE(messages.at(0).text, QStringLiteral("Can't open %1 as a CSV file to read.").arg(path));
    // Taking the messages also empties the list, so a second call must give none.
    QVERIFY(conversion.takeMessages().isEmpty());
}

namespace {

// A pipe: its size is unknown until its end. Gives its data, a few bytes
// a read if asked, and then ends, fails as a dying disk would, or gives
// the data again for ever.
class Pipe : public QIODevice
{
public:
    // What happens once the data has been given out. Fail still delivers all of its data first, so
    // a reader gets whole lines before the error.
    enum Then { End, Fail, Repeat };
    Pipe(const QByteArray &data, Then then, int bytesPerRead = 1 << 30)
        : data(data), then(then), bytesPerRead(bytesPerRead)
    {
        open(ReadOnly);
    }

protected:
    qint64 readData(char *to, qint64 size) override
    {
        // Rewinding comes before the test for the end, so a repeating pipe does not reach the code
        // below it. That needs data: with an empty array the position is still at the end after
        // the rewind, and the read fails instead.
        if (at == data.size() && then == Repeat)
            at = 0;
        if (at == data.size()) {
            if (then == End)
                return 0;
            // Set before the failing return because the load puts this text into its message.
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        // The smallest of what the caller asks for, what is left and the limit per read. With a
        // limit of 3, a line or a character of several bytes can be cut between two calls, as on a
        // real pipe.
        const qint64 n = qMin(qMin(size, qint64(data.size() - at)), qint64(bytesPerRead));
        memcpy(to, data.constData() + at, size_t(n));
        at += int(n);
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }
    // Being sequential, the device cannot be sought, and its size says no more than what is
    // available at the moment.
    bool isSequential() const override { return true; }

private:
    QByteArray data;
    Then then;
    int bytesPerRead;
    int at = 0;
};

} // namespace

// A read error part-way is no shorter table: the load fails.
void TestCsvReader::readErrorFailsTheLoad()
{
    Pipe device("A,a,1\nA,b,2\nA,c,", Pipe::Fail);
    Conversion conversion;
    QVERIFY(!conversion.load(&device, QStringLiteral("dying.csv")));
    QVERIFY(conversion.rows().isEmpty());
    QVERIFY(!conversion.canWrite());
    const Messages messages = conversion.takeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).kind, Message::Error);
    QCOMPARE(messages.at(0).text, QStringLiteral("Can't read dying.csv past CSV line 2: Input/output error."));

    // The same conversion is used again to show that the failure does not stick to it.
    QBuffer whole;
    whole.setData("A,a,1\nA,b,2\n");
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QVERIFY(conversion.load(&whole, QStringLiteral("-")));
    QCOMPARE(conversion.lines(), QStringList({ "a:\t1", "b:\t2" }));
}

// The encoding when there is no byte-order mark, and the separator.
void TestCsvReader::readWithSettings_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("rows");

    const QChar comma(u',');
    QTest::newRow("windows-1252") << QByteArray("A,caf\xe9,\x80 \x9c\n") << QByteArray("windows-1252") << comma
                                  << QString::fromUtf8("A|café|€ œ");
    QTest::newRow("latin1") << QByteArray("A,caf\xe9\n") << QByteArray("latin1") << comma
                            << QString::fromUtf8("A|café");
    // The mark must win over the encoding that was set: read as windows-1252, the two bytes of é
    // would come out as two other characters.
    QTest::newRow("byte-order mark over the encoding")
            << QByteArray("\xef\xbb\xbf" "A,caf\xc3\xa9\n") << QByteArray("windows-1252") << comma
            << QString::fromUtf8("A|café");
    QTest::newRow("koi8-r") << QByteArray("A,\xf0\xd2\xc9\xd7\xc5\xd4,x\n") << QByteArray("koi8-r") << comma
                            << QString::fromUtf8("A|Привет|x");
    QTest::newRow("shift_jis") << QByteArray("A,\x93\xfa\x96\x7b,x\n") << QByteArray("shift_jis") << comma
                               << QString::fromUtf8("A|日本|x");
    QTest::newRow("UTF-16LE without a mark") << QByteArray("A\0;\0x\0", 6) << QByteArray("UTF-16LE") << QChar(u';')
                                             << "A|x";
    // Once the separator is a semicolon, a comma is plain text, and quotes protect the semicolon
    // instead.
    QTest::newRow("semicolons") << QByteArray("A; bob ;ann,carl;\"x;y\"\n") << QByteArray() << QChar(u';')
                                << "A|bob|ann,carl|x;y";
    // A tab counts as a blank in other tables, so it has to be treated as the separator before
    // blanks are trimmed. Two in a row enclose an empty field, which is dropped, and a line with
    // just a tab is a blank row.
    QTest::newRow("tabs") << QByteArray("A\tbob\t\tann carl\t\n\t\n") << QByteArray() << QChar(u'\t')
                          << "A|bob|ann carl\nB||";
}

void TestCsvReader::readWithSettings()
{
    QFETCH(QByteArray, csv);
    QFETCH(QByteArray, encoding);
    QFETCH(QChar, separator);
    QFETCH(QString, rows);
    QBuffer buffer(&csv);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    Conversion conversion;
    if (!encoding.isEmpty()) {
        // Checked first so that an encoding this Qt does not offer shows up here and not as
        // wrongly decoded text.
        QVERIFY(TextEncoding::named(encoding).isValid());
        conversion.setEncoding(TextEncoding::named(encoding));
    }
    conversion.setSeparator(separator);
    QVERIFY(conversion.load(&buffer, QStringLiteral("table.csv")));
    QCOMPARE(textOf(conversion.rows()), rows);
}

void TestCsvReader::separatorNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QChar>("separator");

    QTest::newRow(";") << ";" << true << QChar(u';');
    QTest::newRow("tab") << "tab" << true << QChar(u'\t');
    QTest::newRow("|") << "|" << true << QChar(u'|');
    QTest::newRow("a quote") << "\"" << false << QChar();
    QTest::newRow("a word") << "semicolon" << false << QChar();
    QTest::newRow("nothing") << "" << false << QChar();
}

void TestCsvReader::separatorNames()
{
    QFETCH(QString, name);
    QFETCH(QChar, separator);
    QChar found;
    QTEST(separatorFromName(name, &found), "valid");
    // For a refused name the expected value is a null character, the state in which found starts.
    QCOMPARE(found, separator);
}

// What is no text table in its encoding fails the load where it stands,
// and says how to go on.
void TestCsvReader::refusedInput_data()
{
    // Columns count decoded characters from 1, not bytes, and a byte-order mark has no column. In
    // the first row the bad byte is the eleventh character: A, comma, cafe, comma and caf make ten
    // before it.
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<int>("csvLine");
    QTest::addColumn<QString>("message");

    const QString invalidUtf8 = QStringLiteral(
            "Can't read t.csv: CSV line %1, column %2 holds bytes that are not valid UTF-8 (the locale's "
            "encoding). Give the table's encoding with --encoding NAME (for example --encoding windows-1252), "
            "or save the table as UTF-8.");
    const QString control = QStringLiteral(
            "Can't read t.csv: CSV line %1, column %2 holds the control character U+%3. Not a text table?");
    QTest::newRow("Windows-1252 read as UTF-8")
            << QByteArray("A,x,y\nA,cafe,caf\xe9@example.org\n") << QByteArray() << 2 << invalidUtf8.arg(2).arg(11);
    QTest::newRow("cut short at the end") << QByteArray("A,x,caf\xc3") << QByteArray() << 1 << invalidUtf8.arg(1).arg(8);
    QTest::newRow("cut short before a line end")
            << QByteArray("A,x,caf\xc3\nA,y,z\n") << QByteArray() << 1 << invalidUtf8.arg(1).arg(8);
    QTest::newRow("invalid after a byte-order mark")
            << QByteArray("\xef\xbb\xbf" "A,\xff\n") << QByteArray("windows-1252") << 1
            << QStringLiteral("Can't read t.csv: CSV line 1, column 3 holds bytes that are not valid UTF-8, the "
                              "encoding its byte-order mark names. Save the table again as UTF-8.");
    QTest::newRow("byte the encoding leaves out")
            << QByteArray("\nA,x,\xfb\n") << QByteArray("ISO-8859-8") << 2
            << QStringLiteral("Can't read t.csv: CSV line 2, column 5 holds bytes that are not valid ISO-8859-8. "
                              "Give the table's encoding with --encoding NAME (for example --encoding "
                              "windows-1252), or save the table as UTF-8.");
    // The first character takes two bytes but one column: A, comma, that character and a comma
    // make four, so the lone lead byte is at column 5, though it is the sixth byte.
    QTest::newRow("a character cut short in shift_jis")
            << QByteArray("A,x\nA,\x93\xfa,\x93\nA,y\n") << QByteArray("shift_jis") << 2
            << QStringLiteral("Can't read t.csv: CSV line 2, column 5 holds bytes that are not valid Shift_JIS. "
                              "Give the table's encoding with --encoding NAME (for example --encoding "
                              "windows-1252), or save the table as UTF-8.");
    QTest::newRow("NUL") << QByteArray("A,na\0me,x\n", 11) << QByteArray() << 1 << control.arg(1).arg(5).arg("0000");
    QTest::newRow("escape") << QByteArray("A,a\r\nA,\x1b[1m\n") << QByteArray() << 2 << control.arg(2).arg(3).arg("001B");
    QTest::newRow("DEL") << QByteArray("A,a\x7f\n") << QByteArray() << 1 << control.arg(1).arg(4).arg("007F");
    QTest::newRow("C1 control") << QByteArray("A,a\xc2\x85\n") << QByteArray() << 1 << control.arg(1).arg(4).arg("0085");
    // The decoder maps this byte to U+0081 instead of rejecting it, so the table is refused for a
    // control character and not for invalid bytes.
    QTest::newRow("C1 control in windows-1252") << QByteArray("A,a\x81\n") << QByteArray("windows-1252") << 1
                                                << control.arg(1).arg(4).arg("0081");
    // Comments become no fields, yet their text is checked as well, so the check has to cover the
    // whole line and not just the fields taken from it.
    QTest::newRow("form feed after a comment") << QByteArray("# a comment\f\n") << QByteArray() << 1
                                               << control.arg(1).arg(12).arg("000C");
    // A surrogate without its pair has no UTF-8 form; it used to become "?".
    const auto utf16 = [](const char *text) {
        // Puts a zero byte behind each character, which is UTF-16LE for ASCII text. It stops at
        // the first zero, so the surrogates, which hold one, are added as arrays with a length.
        QByteArray bytes;
        for (const char *c = text; *c; ++c)
            bytes += QByteArray(1, *c) + '\0';
        return bytes;
    };
    const QString invalidMarked = QStringLiteral("Can't read t.csv: CSV line %1, column %2 holds bytes that are not "
                                                 "valid %3, the encoding its byte-order mark names. Save the table "
                                                 "again as %3.");
    QTest::newRow("UTF-16 high surrogate alone")
            << "\xff\xfe" + utf16("A,x\nA,a") + QByteArray("\x00\xd8", 2) + utf16(",b\n") << QByteArray() << 2
            << invalidMarked.arg(2).arg(4).arg("UTF-16LE");
    // Big-endian, so the high byte comes first: DC 00 is a low surrogate with no high one before
    // it. It is the third character, behind A and the comma.
    QTest::newRow("UTF-16 low surrogate alone")
            << "\xfe\xff" + QByteArray("\0A\0,\xdc\x00\0,\0b\0\n", 12) << QByteArray() << 1
            << invalidMarked.arg(1).arg(3).arg("UTF-16BE");
    QTest::newRow("UTF-16 high surrogate at the end")
            << "\xff\xfe" + utf16("A,a") + QByteArray("\x00\xd8", 2) << QByteArray() << 1
            << invalidMarked.arg(1).arg(4).arg("UTF-16LE");
    // This mark begins with the same two bytes as the UTF-16LE one, so the longer mark has to be
    // tried first. Otherwise the message would name the wrong encoding.
    QTest::newRow("UTF-32 surrogate")
            << QByteArray("\xff\xfe\0\0A\0\0\0,\0\0\0\x00\xd8\0\0\n\0\0\0", 20) << QByteArray() << 1
            << invalidMarked.arg(1).arg(3).arg("UTF-32LE");
}

void TestCsvReader::refusedInput()
{
    QFETCH(QByteArray, csv);
    QFETCH(QByteArray, encoding);
    QFETCH(int, csvLine);
    QFETCH(QString, message);
    // Both ways of delivery must give the same message. The pipe gives at most 3 bytes a call, so
    // positions must not depend on how the input is cut up.
    for (const bool pipe : { false, true }) {
        QBuffer buffer(&csv);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        Pipe slowPipe(csv, Pipe::End, 3);
        Conversion conversion;
        if (!encoding.isEmpty())
            conversion.setEncoding(TextEncoding::named(encoding));
        // The cast gives both branches a common type, as the two device classes do not convert to
        // each other.
        QVERIFY(!conversion.load(pipe ? static_cast<QIODevice *>(&slowPipe) : &buffer, QStringLiteral("t.csv")));
        QVERIFY(conversion.rows().isEmpty());
        QVERIFY(!conversion.canWrite());
        const Messages messages = conversion.takeMessages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).kind, Message::Error);
        QCOMPARE(messages.at(0).csvLine, csvLine);
        QCOMPARE(messages.at(0).text, message);
    }
}

// Reading goes on in chunks: a character across two of them is read
// whole, and a line number counts on past them.
void TestCsvReader::acrossChunks()
{
    // Whole lines up to 5 bytes before the first chunk's end.
    const int lineStart = (1 << 20) - 5;
    QByteArray csv;
    int lines = 0;
    // Stops while 10 to 15 bytes are still free, so the filler line below has room for its three
    // fixed characters and at least seven more. Here 174760 lines take 1048560 bytes, and the
    // filler gets 8 characters to reach 1048571.
    while (csv.size() + 6 <= lineStart - 10) {
        csv += "A,a,b\n";
        ++lines;
    }
    csv += "C," + QByteArray(lineStart - csv.size() - 3, 'x') + "\n";
    ++lines;
    QCOMPARE(csv.size(), lineStart);
    // A and the comma take two bytes and the first é two more, so the second é lies at offsets
    // 1048575 and 1048576, one byte on either side of 1 << 20.
    csv += "A,\xc3\xa9\xc3\xa9\xc3\xa9,x\n"; // the second é straddles the chunks
    const QString path = dir.filePath(QStringLiteral("chunks.csv"));
    QVERIFY(writeFile(path, csv + "A,b\xff\n"));

    Conversion conversion;
    QVERIFY(!conversion.load(path));
    const Messages messages = conversion.takeMessages();
    QCOMPARE(messages.size(), 1);
    // The filler is already in lines, so the é line is lines + 1 and the bad line lines + 2.
    QCOMPARE(messages.at(0).csvLine, lines + 2);

    QVERIFY(writeFile(path, csv));
    QVERIFY(conversion.load(path));
    QCOMPARE(conversion.rows().size(), lines + 1);
    QCOMPARE(conversion.rows().last(), QVector<QString>({ "A", QString::fromUtf8("ééé"), "x" }));
}

// The limits end a load with one message, from a file and from a pipe of
// unknown size alike; a file known to be too large is not read at all.
void TestCsvReader::limits_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<bool>("endless");
    // Zero where the size alone refuses the table, and also for the endless rows, which run as a
    // pipe only.
    QTest::addColumn<int>("fileLine");
    QTest::addColumn<int>("pipeLine");
    QTest::addColumn<QString>("message");

    const QString longLine = QStringLiteral(
            "Can't read t.csv: CSV line %1 is longer than 100 characters, the limit for a line. Not a text table?");
    const QString manyRows = QStringLiteral(
            "Can't read t.csv: the table has more than 20 rows, the limit for a table.");
    // A line is 80 bytes, so the 15 make 1200. Through a pipe, 12 lines are 960 bytes and fit, and
    // the 13th goes past 1000. By then there are 13 rows and 39 fields, so no other limit is met
    // first.
    QByteArray large;
    for (int i = 0; i < 15; ++i)
        large += "A,a" + QByteArray::number(i).rightJustified(2, '0') + "," + QByteArray(73, 'x') + "\n";
    QTest::newRow("line too long") << QByteArray("A,a\nA,") + QByteArray(300, 'x') + "\n" << false << 2 << 2
                                   << longLine.arg(2);
    QTest::newRow("endless line") << QByteArray("xxxxxxxxxx") << true << 0 << 1 << longLine.arg(1);
    // Blank lines count as rows: 20 are allowed, and the 21st ends the load.
    QTest::newRow("too many rows") << QByteArray(30, '\n') << false << 21 << 21 << manyRows;
    QTest::newRow("endless newlines") << QByteArray("\n") << true << 0 << 21 << manyRows;
    // A line has 11 fields, so three make 33 and the fourth reaches 44, past the limit of 40.
    QTest::newRow("too many fields") << QByteArray("A,n,1,2,3,4,5,6,7,8,9\n").repeated(4) << false << 4 << 4
                                     << "Can't read t.csv: the table has more than 40 fields, the limit for a table.";
    QTest::newRow("too large") << large << false << 0 << 13
                               << "Can't read t.csv: the table is larger than 1000 bytes, the limit for a table.";
}

void TestCsvReader::limits()
{
    QFETCH(QByteArray, csv);
    QFETCH(bool, endless);
    QFETCH(QString, message);
    Conversion::Limits limits;
    limits.tableBytes = 1000;
    limits.rows = 20;
    limits.fields = 40;
    limits.lineLength = 100;
    for (const bool pipe : { false, true }) {
        // A buffer ends where its data ends, so endless input can be tried through the pipe alone.
        if (endless && !pipe)
            continue;
        QBuffer file(&csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        Pipe slowPipe(csv, endless ? Pipe::Repeat : Pipe::End, 7);
        Conversion conversion;
        conversion.setLimits(limits);
        QVERIFY(!conversion.load(pipe ? static_cast<QIODevice *>(&slowPipe) : &file, QStringLiteral("t.csv")));
        QVERIFY(conversion.rows().isEmpty());
        const Messages messages = conversion.takeMessages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).text, message);
        // The size of a file is known before its first line is read.
        QTEST(messages.at(0).csvLine, pipe ? "pipeLine" : "fileLine");
    }
}

void TestCsvReader::withinLimits()
{
    Conversion::Limits limits;
    limits.tableBytes = 1000;
    limits.rows = 20;
    limits.fields = 40;
    limits.lineLength = 100;
    // Meets all four limits exactly, to show that they are inclusive. The first line has 100
    // characters, and the 20 rows have two fields each, 40 in all. With line ends the sizes are
    // 101, 18 times 48 and 35, which is 1000 bytes.
    QByteArray within;
    for (int i = 0; i < 20; ++i)
        within += "A," + QByteArray(i == 0 ? 98 : i == 19 ? 32 : 45, 'x') + "\n";
    QCOMPARE(within.size(), 1000);
    QBuffer file(&within);
    QVERIFY(file.open(QIODevice::ReadOnly));
    Conversion conversion;
    conversion.setLimits(limits);
    QVERIFY(conversion.load(&file, QStringLiteral("t.csv")));
    QCOMPARE(conversion.rows().size(), 20);
}

// Rules repeat their members in each alias that names them: the file a
// table makes is counted, to the byte, before anything is written.
void TestCsvReader::aliasesFileLimit()
{
    // Mixes what the count has to allow for: comment rows, blank rows, rules that name other
    // rules, and a command and an alias name that contain blanks.
    QByteArray csv = "C,staff, lists\n\n\nR,big";
    for (int m = 0; m < 100; ++m)
        csv += ",member-" + QByteArray::number(m) + "@example.org";
    csv += "\nR,none,gone\nR,gone,big\n";
    for (int a = 0; a < 50; ++a)
        csv += "A,alias" + QByteArray::number(a) + ",own,big,\"|/usr/bin/x a\",none\n";
    csv += "A,\"a b\",c\nC\n";
    QBuffer file(&csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    Conversion whole;
    QVERIFY(whole.load(&file, QStringLiteral("t.csv")));
    // The size the file would have, taken from the lines of an unlimited load: their UTF-8 bytes
    // and one line end each. The table itself takes a few thousand bytes, so a sum above 100000
    // shows that the members of big were repeated in the aliases.
    qint64 bytes = 0;
    for (const QString &line : whole.lines())
        bytes += line.toUtf8().size() + 1;
    QVERIFY(bytes > 100000);

    // The exact size must still load, and one byte less must not, so an estimate in place of a
    // true count would fail on one side.
    for (const qint64 limit : { bytes, bytes - 1 }) {
        Conversion::Limits limits;
        limits.aliasesBytes = limit;
        Conversion conversion;
        conversion.setLimits(limits);
        // The load before has read the buffer to its end, so it has to be rewound.
        QVERIFY(file.seek(0));
        QCOMPARE(conversion.load(&file, QStringLiteral("t.csv")), limit == bytes);
        if (limit == bytes) {
            QCOMPARE(conversion.lines(), whole.lines());
            continue;
        }
        const Messages messages = conversion.takeMessages();
        QVERIFY(!conversion.canWrite());
        // Just the last message is looked at, which leaves room for others from the same load
        // before it.
        QCOMPARE(messages.last().kind, Message::Error);
        QVERIFY2(messages.last().text.startsWith(QStringLiteral("Can't load t.csv: its aliases file would be ")),
                 qPrintable(messages.last().text));
        QVERIFY(messages.last().text.contains(QStringLiteral(", the limit for an aliases file.")));
    }
}

void TestCsvReader::secondLoadStartsAfresh()
{
    const QString first = dir.filePath(QStringLiteral("first.csv"));
    const QString second = dir.filePath(QStringLiteral("second.csv"));
    QVERIFY(writeFile(first, "A,one,a\n"));
    QVERIFY(writeFile(second, "A,two,b\n"));

    Conversion conversion;
    conversion.load(first);
    conversion.load(second);
    QCOMPARE(textOf(conversion.rows()), QStringLiteral("A|two|b"));
    QCOMPARE(conversion.lines(), QStringList{ QStringLiteral("two:\tb") });

    // A failed load in between leaves nothing of the earlier one either.
    conversion.load(dir.filePath(QStringLiteral("missing.csv")));
    // The failed load has to clear what the second table left, or a later write could still use
    // those aliases.
    QVERIFY(conversion.lines().isEmpty());
    QVERIFY(!conversion.canWrite());
    conversion.load(first);
    // A good load also has to take back the failed state that the missing file set.
    QVERIFY(!conversion.loadFailed());
    QCOMPARE(conversion.lines(), QStringList{ QStringLiteral("one:\ta") });
}

// Rule expansion and the checks tell equal fields by their numbers, so
// the pool must give equal texts one number and different texts different
// ones, however many there are and whatever their hashes.
void TestCsvReader::equalFieldsOneNumber()
{
    FieldPool pool;
    const int count = 30000;
    const auto text = [](int i) { return "m" + QByteArray::number(i); };
    QVector<int> ids;
    for (int i = 0; i < count; ++i)
        ids.append(pool.intern(text(i)));
    // As many numbers as texts, so no two different texts were given the same one.
    QCOMPARE(pool.count(), count);
    // Going backwards, the second pass must find the number from the first time for each text.
    // This shows that storing the later texts neither renumbered nor damaged the earlier ones.
    for (int i = count - 1; i >= 0; --i) {
        QCOMPARE(pool.intern(text(i)), ids.at(i));
        QCOMPARE(pool.bytes(ids.at(i)), text(i));
    }
    // Texts that are prefixes of each other, and the empty one.
    const int empty = pool.intern(QByteArray());
    // The length of 3 makes the zero byte part of the text, so the pool has to go by lengths and
    // not stop at a zero.
    QVERIFY(empty != pool.intern("m1\0", 3));
    // A default byte array and a pointer with length 0 are the same empty text and must share one
    // number.
    QCOMPARE(pool.intern("", 0), empty);
    QCOMPARE(pool.size(empty), 0);
    QCOMPARE(pool.string(pool.intern(QString::fromUtf8("\u00e9").toUtf8())), QString::fromUtf8("\u00e9"));

    // Read from a table, a quoted rule key is the unquoted one.
    QByteArray csv = "R,\"k\",m\nA,n,k\n";
    // The rule is found for the member k only if both spellings get one number. Then m stands in
    // its place, and the alias line reads n and m.
    QBuffer file(&csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    Conversion conversion;
    QVERIFY(conversion.load(&file, QStringLiteral("t.csv")));
    QCOMPARE(conversion.lines(), QStringList{ QStringLiteral("n:\tm") });
}

// A large table is read in batches, numbered on a thread of their own
// while the next is read: every row arrives, in order, and a problem late
// in the table still names its line.
void TestCsvReader::manyBatches_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("late");
    // The %1 is filled in with the line number worked out while the table is built. An empty text
    // means that the load must succeed.
    QTest::addColumn<QString>("problem");

    QTest::newRow("table") << QByteArray() << QByteArray() << QString();
    QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf") << QByteArray() << QString();
    QTest::newRow("control character late")
            << QByteArray() << QByteArray("A,x\x01y,z\n")
            << "Can't read t.csv: CSV line %1, column 4 holds the control character U+0001. Not a text table?";
}

void TestCsvReader::manyBatches()
{
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, late);
    QFETCH(QString, problem);
    const int aliases = 100000;
    QByteArray csv = start + "R,staff,ann,\"bob, jr\"\r\n";
    int lines = 1;
    int lateLine = 0;
    for (int i = 0; i < aliases; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Mixes the line ends: every seventh alias has CRLF and then an empty line, other
        // multiples of five have a lone CR, and the rest LF. The first kind makes two rows, which
        // is why lines goes up by 2.
        csv += "A,a" + n + ",staff, m" + n + "@example.org ,m" + QByteArray::number(i / 3)
                + (i % 7 == 0 ? "\r\n\n" : i % 5 == 0 ? "\r" : "\n");
        lines += i % 7 == 0 ? 2 : 1;
        if (i == aliases * 3 / 4 && !late.isEmpty()) {
            csv += late;
            lateLine = ++lines;
        }
    }
    QBuffer file(&csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    Conversion conversion;
    QCOMPARE(conversion.load(&file, QStringLiteral("t.csv")), problem.isEmpty());
    const Messages messages = conversion.takeMessages();
    if (!problem.isEmpty()) {
        // The problem must be the last message, with the same line in its text and in its csvLine.
        QCOMPARE(messages.last().text, problem.arg(lateLine));
        QCOMPARE(messages.last().csvLine, lateLine);
        return;
    }
    const TextTable rows = conversion.rows();
    // One row for each line, 114287 in all: the rule, 100000 aliases and 14286 empty lines. A
    // batch lost or added twice would change this number.
    QCOMPARE(rows.size(), lines);
    QCOMPARE(rows.at(0), QVector<QString>({ "R", "staff", "ann", "bob, jr" }));
    // Staff is replaced by its two members in place, and the blanks around the address are gone.
    // Row 2 is the empty line behind alias 0.
    QCOMPARE(rows.at(1), QVector<QString>({ "A", "a0", "ann", "bob, jr", "m0@example.org", "m0" }));
    QCOMPARE(rows.at(2), QVector<QString>({ "B", "", "" }));
    // The last row shows that the order holds to the end. Its final member is 99999 / 3 = 33333, a
    // text shared by three aliases in a row.
    QCOMPARE(rows.last(), QVector<QString>({ "A", "a99999", "ann", "bob, jr", "m99999@example.org", "m33333" }));
    QCOMPARE(conversion.aliasCount(), aliases);
}

// The reader on its own: a device in, a table of numbered fields out,
// with the rows that hold blanks in members.
void TestCsvReader::readerAlone_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("rows");
    // Row numbers, counted from 0. The blank in "ann bob" lies inside a member, so row 0 is
    // listed, while an empty line is not.
    QTest::addColumn<QVector<int>>("withBlanks");

    QTest::newRow("rows and a blank line") << QByteArray("A,list,ann,bob\n\nC,x\n") << "A|list|ann|bob\nB||\nC|x"
                                           << QVector<int>();
    QTest::newRow("a member with a blank") << QByteArray("A,n,ann bob\nA,m,x\n") << "A|n|ann bob\nA|m|x"
                                           << QVector<int>{ 0 };
    // A CR that ends the reader's chunk and the LF that starts the next
    // are one line end.
    const int chunk = 1 << 20;
    QByteArray split = "C," + QByteArray(chunk - 4, 'x') + "\r\nA,n,m\r\n";
    QTest::newRow("CRLF across chunks") << split << "C|" + QString(chunk - 4, QLatin1Char('x')) + "\nA|n|m"
                                        << QVector<int>();
}

void TestCsvReader::readerAlone()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, rows);
    QFETCH(QVector<int>, withBlanks);
    QBuffer buffer(&csv);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    TableReader reader;
    reader.setEncoding(TextEncoding::utf8());
    Table table;
    // On failure the reader's own error text is printed, as there is no conversion here to collect
    // messages.
    QVERIFY2(reader.read(&buffer, QStringLiteral("t.csv"), table), qPrintable(reader.error().text));
    QCOMPARE(textOf(table), rows);
    QCOMPARE(reader.rowsWithBlanks(), withBlanks);
}

// Nothing here needs a window, so the tests run with a core application and no display.
QTEST_GUILESS_MAIN(TestCsvReader)
#include "tst_csvreader.moc"
