// Workbooks read as the same sheet saved as CSV reads: the cells as the
// spreadsheet shows them, the rows and their numbers as in the CSV, and a
// clean failure, with nothing to write, for whatever is no sound workbook.
#include "core/conversion.h"
#include "core/table/workbook/workbookreader.h"
#include "core/table/workbook/workbookwriter.h"
#include "testsupport.h"
#include "workbooksupport.h"

#include <QBuffer>
#include <QtTest>

namespace {

// The directory macro must expand to a string literal, since it is joined to the path when
// compiled. The fixtures are thus found whatever directory the test is run from.
QString fixture(const char *name)
{
    return QStringLiteral(QUILLET_SOURCE_DIR "/tests/workbooks/") + QLatin1String(name);
}

// Loads the bytes through an in-memory device, with the name standing in for a file name. Messages
// quote that name, so tests that compare message text pass "t" and expect "Can't read t: ...". The
// name does not choose the format: zipped, flat and CSV bytes all load under the same one.
bool loadBytes(Conversion &conversion, const QByteArray &bytes, const QString &name = QStringLiteral("t.ods"))
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return conversion.load(&buffer, name);
}

// Gives the first message of kind Error and passes over warnings and other notes before it. Call
// it after the load it asks about, as the messages are those the conversion holds at that moment.
Message errorOf(Conversion &conversion)
{
    // The loop keeps the returned list alive while it runs, and the match is returned by value, so
    // nothing refers to the list afterwards.
    for (const Message &message : conversion.takeMessages()) {
        if (message.kind == Message::Error)
            return message;
    }
    // Without an error the caller gets a default-built message, so a comparison with an expected
    // text fails there as a plain mismatch.
    return Message();
}

// The text goes into the XML as it stands, with no escaping. Cases rely on this to pass tags,
// character references and CDATA; a literal ampersand must therefore be given as "&amp;".
QByteArray cell(const QByteArray &text)
{
    return "<table:table-cell office:value-type=\"string\"><text:p>" + text + "</text:p></table:table-cell>";
}

QByteArray row(const QByteArray &cells)
{
    return "<table:table-row>" + cells + "</table:table-row>";
}

// The number becomes the row's own reference, counted from 1, so a case can skip numbers or put
// them out of order.
QByteArray xlsxRow(int number, const QByteArray &cells)
{
    return "<row r=\"" + QByteArray::number(number) + "\">" + cells + "</row>";
}

} // namespace

// Qt Test runs the private slots as tests, but a slot whose name ends in "_data" fills the table
// for the test of the same name, which then runs once for each row of it. The tests share no
// state: each builds its own conversions, readers and writers, so they can be run singly or in
// another order.
class TestWorkbook : public QObject
{
    Q_OBJECT

private slots:
    void sameAsItsCsv_data();
    void sameAsItsCsv();
    void otherSheet_data();
    void otherSheet();
    void odsCells_data();
    void odsCells();
    void xlsxCells_data();
    void xlsxCells();
    void refusedCells_data();
    void refusedCells();
    void badFiles_data();
    void badFiles();
    void bombs_data();
    void bombs();
    void limits();
    void largeParts();
    void writesText_data();
    void writesText();
    void writesNoOversizedRow();
    void messagesNameRows_data();
    void messagesNameRows();
};

// Made by a spreadsheet from one hand-written sheet (tests/workbooks/
// convert.sh), beside the spreadsheet's own CSV export of it.
void TestWorkbook::sameAsItsCsv_data()
{
    // QFETCH looks a column up by name and type, so both must agree with the test. A plain literal
    // streamed into a row arrives as a QString, which is why byte columns elsewhere get an
    // explicit QByteArray.
    QTest::addColumn<QString>("file");
    QTest::newRow("ods") << fixture("staff.ods");
    QTest::newRow("xlsx") << fixture("staff.xlsx");
    QTest::newRow("fods") << fixture("staff.fods");
}

void TestWorkbook::sameAsItsCsv()
{
    QFETCH(QString, file);
    Conversion csv;
    QVERIFY(csv.load(fixture("staff-export.csv")));
    Conversion workbook;
    QVERIFY(workbook.load(file));
    // Both sides are compared twice: the lines show that the result agrees, the rows that the
    // table behind it does too, with its blank rows in place.
    QCOMPARE(workbook.lines(), csv.lines());
    QCOMPARE(workbook.rows(), csv.rows());
    // Formulas by their results, numbers as shown, the repeated row twice.
    QVERIFY(workbook.lines().contains(QStringLiteral("rooms:\t1234, 12.5, 7")));
    // On a string list, contains() matches a whole entry, so this pins the full line with its
    // members in order, not a part of it.
    QVERIFY(workbook.lines().contains(
            QStringLiteral("sales:\tdave@example.org, erin@example.org, frank@example.org, orders@example.org")));
    QCOMPARE(workbook.lines().count(QStringLiteral("# Repeated row ")), 2);
    // The lines are joined first to make this a search for a substring; asked of the list itself,
    // it would pass as long as no line were exactly these words.
    QVERIFY(!workbook.lines().join(QLatin1Char('\n')).contains(QLatin1String("on call")));
}

void TestWorkbook::otherSheet_data()
{
    // Qt Test pairs data with a test by name, so this slot must exist even though it has the same
    // files to offer.
    sameAsItsCsv_data();
}

void TestWorkbook::otherSheet()
{
    QFETCH(QString, file);
    Conversion conversion;
    conversion.setSheet(QStringLiteral("Other"));
    QVERIFY(conversion.load(file));
    QCOMPARE(conversion.lines(), QStringList{ QStringLiteral("other:\tann@example.org") });

    // This differs from the sheet "Staff" by one letter's case, and the load must still fail:
    // sheet names are matched exactly, and the message lists the names there are.
    conversion.setSheet(QStringLiteral("staff"));
    QVERIFY(!conversion.load(file));
    QCOMPARE(errorOf(conversion).text, QStringLiteral("Can't read %1: it has no sheet \"staff\"; its sheets are "
                                                      "\"Staff\", \"Other\".").arg(file));
    // The same object loaded a sheet successfully just before, so this also shows that a failed
    // load leaves nothing of the earlier result to be written.
    QVERIFY(!conversion.canWrite());

    // A CSV has no sheets, so a chosen sheet makes its load fail instead of being ignored.
    conversion.setSheet(QStringLiteral("Other"));
    QVERIFY(!conversion.load(fixture("staff-export.csv")));
    QVERIFY(errorOf(conversion).text.contains(QLatin1String("it is a CSV table, not a workbook")));
}

// Each case gives the XML of the table rows and the table expected from it, in the short form of
// textOf(): cells parted by "|", rows by line breaks. A blank row shows there as "B||".
void TestWorkbook::odsCells_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QString>("table");

    QTest::newRow("text, trimmed, quotes dropped")
            << row(cell("A") + cell(" x ") + cell("\"ann\"")) << "A|x|ann";
    // The blanks around the second cell are a no-break space and an em space, given as a reference
    // and as UTF-8 bytes. In the third, the quotes go without leaving a gap, and the comma stays
    // inside the one field.
    QTest::newRow("longer texts, blanks of all kinds trimmed")
            << row(cell("A") + cell("&#xa0;\xc3\xbcn\xc3\xaf\xe2\x80\x83") + cell("\t\"a quoted\"member, longer than a word  "))
            << QString::fromUtf8("A|\xc3\xbcn\xc3\xaf|a quotedmember, longer than a word");
    // Blanks written as elements count in full, so text:s with a count of 2 gives two spaces and
    // text:tab a tab. Literal white space in the XML collapses: the two spaces, line break and
    // space between "c" and "d" become one space.
    QTest::newRow("spaces and tabs of a paragraph")
            << row(cell("C") + cell("a<text:s text:c=\"2\"/>b<text:tab/>c  \n d")) << "C|a  b\tc d";
    QTest::newRow("spans and links")
            << row(cell("A") + cell("<text:span>x</text:span>") + cell("<text:a>a</text:a>n<text:span>n</text:span>"))
            << "A|x|ann";
    // The note stands inside the cell and has a paragraph of its own. If it were read, the cell
    // would hold "bob" as well as "ann", and two paragraphs in a cell are refused as a line break.
    QTest::newRow("notes left out")
            << row(cell("A") + cell("x")
                   + "<table:table-cell><office:annotation><text:p>bob</text:p></office:annotation>"
                     "<text:p>ann</text:p></table:table-cell>")
            << "A|x|ann";
    // With no paragraph to show, the typed value is used in its short form: "1234.0" gives 1234,
    // "0.5000" gives 0.5, and a true boolean gives TRUE.
    QTest::newRow("values of cells without text")
            << row(cell("A") + cell("x")
                   + "<table:table-cell office:value-type=\"float\" office:value=\"1234.0\"/>"
                     "<table:table-cell office:value-type=\"float\" office:value=\"0.5000\"/>"
                     "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"/>"
                     "<table:table-cell office:value-type=\"string\" office:string-value=\"s\"/>")
            << "A|x|1234|0.5|TRUE|s";
    // The three empty cells between "A" and "x" vanish, so "x" becomes the second field. A repeat
    // of a cell with text counts in full: "ann" comes twice.
    QTest::newRow("repeated cells, empty ones dropped")
            << row(cell("A") + "<table:table-cell table:number-columns-repeated=\"3\"/>" + cell("x")
                   + "<table:table-cell table:number-columns-repeated=\"2\" office:value-type=\"string\">"
                     "<text:p>ann</text:p></table:table-cell>")
            << "A|x|ann|ann";
    // A covered cell can still carry text that the spreadsheet does not show. It is read as empty,
    // and like other empty cells it leaves no field.
    QTest::newRow("merged cells: the covered ones are empty")
            << row(cell("A") + "<table:table-cell table:number-columns-spanned=\"2\"><text:p>x</text:p>"
                               "</table:table-cell><table:covered-table-cell><text:p>hidden</text:p>"
                               "</table:covered-table-cell>"
                   + cell("ann"))
            << "A|x|ann";
    // Empty rows are kept, unlike empty cells, because later rows must keep their numbers: the
    // repeat of 2 gives two blank rows. A group is looked through, and the row inside it comes
    // twice.
    QTest::newRow("empty and repeated rows, in groups")
            << row(cell("C") + cell("one")) + "<table:table-row table:number-rows-repeated=\"2\"/>"
                    "<table:table-row-group><table:table-row table:number-rows-repeated=\"2\">"
                    + cell("C") + cell("two") + "</table:table-row></table:table-row-group>"
            << "C|one\nB||\nB||\nC|two\nC|two";
    // "#bob" ends its row, so "carl" after it is lost as well. A row that begins with such a cell
    // becomes blank but is still counted.
    QTest::newRow("a # cell ends the row, a # row is blank")
            << row(cell("A") + cell("x") + cell("ann") + cell("#bob") + cell("carl")) + row(cell("# note") + cell("A"))
            << "A|x|ann\nB||";
    // Cells past ASCII take another way through the reader.
    QTest::newRow("a # cell past ASCII ends the row")
            << row(cell("A") + cell("x") + cell("ann") + cell("#caf\xc3\xa9 left") + cell("bob"))
                    + row(cell("A") + cell("y") + cell("\xc3\xa0nn") + cell(" \"#\xc3\xa9t\xc3\xa9\"") + cell("bob"))
            << QString::fromUtf8("A|x|ann\nA|y|\xc3\xa0nn");
    // A spreadsheet repeats empty rows and columns to its sheet's end;
    // these cost nothing, however many.
    QTest::newRow("huge empty repeats")
            << "<table:table-column table:number-columns-repeated=\"2000000000\"/>" + row(cell("A") + cell("x") + cell("ann")
                    + "<table:table-cell table:number-columns-repeated=\"2000000000\"/>")
                    + "<table:table-row table:number-rows-repeated=\"2000000000\">"
                      "<table:table-cell table:number-columns-repeated=\"2000000000\"/></table:table-row>"
            << "A|x|ann";
    // What XML lets a file write in more than one way.
    QTest::newRow("entities, character references, CDATA")
            << row(cell("&#65;") + cell("x&amp;y") + cell("<![CDATA[a]]>&#x6e;n")
                   + "<table:table-cell office:value-type=\"string\" office:string-value=\"b&lt;&amp;&#111;b\"/>")
            << "A|x&y|ann|b<&ob";
    // Elements are known by their namespace, not by their prefix. "t:", "p:" and a default
    // namespace therefore work, while the cell that binds "table:" to another address is passed
    // over and its "bob" does not appear.
    QTest::newRow("other prefixes, a default namespace")
            << "<t:table-row xmlns:t=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
               "xmlns:p=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><t:table-cell><p:p>A</p:p></t:table-cell>"
               "<table-cell xmlns=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"><p:p>x</p:p></table-cell>"
               "<table:table-cell xmlns:table=\"urn:example:not-a-table\"><text:p>bob</text:p></table:table-cell>"
               + cell("ann") + "</t:table-row>"
            << "A|x|ann";
    // XML allows either kind of quote around an attribute, and the value is shortened as usual,
    // from 12.50 to 12.5.
    QTest::newRow("attributes in single quotes")
            << row(cell("A") + cell("x") + "<table:table-cell office:value-type='float' office:value='12.50'/>")
            << "A|x|12.5";
}

void TestWorkbook::odsCells()
{
    QFETCH(QByteArray, rows);
    QFETCH(QString, table);
    Conversion conversion;
    // The first load takes the content packed in a zip archive. The second takes the bare XML
    // under the same default name, so the two ways in must give the same table.
    QVERIFY2(loadBytes(conversion, odsOf(odsContent(rows))), qPrintable(errorOf(conversion).text));
    QCOMPARE(textOf(conversion.rows()), table);
    // The same content as a flat document.
    QVERIFY(loadBytes(conversion, odsContent(rows)));
    QCOMPARE(textOf(conversion.rows()), table);
}

void TestWorkbook::xlsxCells_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QByteArray>("strings");
    QTest::addColumn<QString>("table");

    // Cells name these strings by position, from 0: "A", then " x ", then "ann", put together from
    // the runs "an" and "n". The phonetic text "PH" is a reading aid and no part of the string.
    const QByteArray strings = "<si><t>A</t></si><si><t xml:space=\"preserve\"> x </t></si>"
                               "<si><r><t>an</t></r><r><rPr><b/></rPr><t>n</t></r><rPh><t>PH</t></rPh></si>";
    // The second string keeps its blanks in the file by xml:space, but the table's trimming still
    // applies, so B1 reads as "x".
    QTest::newRow("shared strings, rich and phonetic runs")
            << xlsxRow(1, "<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c>")
            << strings << "A|x|ann";
    // These cells have no references and are placed in the order they come. The formula gives its
    // stored result "x". The error value "#N/A" starts with "#" and so ends the row, which drops
    // "bob".
    QTest::newRow("inline strings, formula results, booleans")
            << xlsxRow(1, "<c t=\"inlineStr\"><is><t>A</t></is></c><c t=\"str\"><f>LOWER(\"X\")</f><v>x</v></c>"
                          "<c t=\"b\"><v>1</v></c><c t=\"e\"><v>#N/A</v></c><c t=\"inlineStr\"><is><t>bob</t></is></c>")
            << QByteArray() << "A|x|TRUE";
    // Stored numbers can carry more digits than a spreadsheet displays: 0.30000000000000004 must
    // read as 0.3, and 1E+3 as 1000.
    QTest::newRow("numbers as shown")
            << xlsxRow(1, "<c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c><c><v>1234</v></c><c><v>12.50</v></c>"
                          "<c><f>0.1+0.2</f><v>0.30000000000000004</v></c><c><v>1E+3</v></c>")
            << strings << "A|x|1234|12.5|0.3|1000";
    // The row references leave out 1 and 3, which come back as blank rows so that the others keep
    // their numbers. Gaps between cells close up instead: A2 and C2 become neighbours, and the
    // empty D4 leaves no field.
    QTest::newRow("rows and cells by their references")
            << xlsxRow(2, "<c r=\"A2\" t=\"s\"><v>0</v></c><c r=\"C2\" t=\"s\"><v>1</v></c>")
                    + xlsxRow(4, "<c r=\"A4\" t=\"s\"><v>0</v></c><c r=\"B4\" t=\"s\"><v>1</v></c><c r=\"D4\"/>"
                                 "<c r=\"E4\" t=\"s\"><v>2</v></c>")
            << strings << "B||\nA|x\nB||\nA|x|ann";
    // Escapes are decoded once, from left to right: "_x005F_" gives an underscore, the "x" stands
    // for itself and "_x0041_" gives "A". Decoding the result again, or starting in the middle,
    // would give something other than "_xA".
    QTest::newRow("escaped characters")
            << xlsxRow(1, "<c t=\"s\"><v>0</v></c><c t=\"inlineStr\"><is><t>_x005F_x_x0041_</t></is></c>")
            << strings << "A|_xA";
    // A shared string's index can itself be written as a reference: "&#49;" is the digit 1 and so
    // names the second string. The third string joins CDATA and plain text into "ann".
    QTest::newRow("entities, CDATA, a prefix of the sheet's own")
            << QByteArray("<x:row xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" r='1'>"
                          "<x:c t='s'><x:v>0</x:v></x:c><x:c t='s'><x:v>&#49;</x:v></x:c><x:c t='s'><x:v>2</x:v></x:c>"
                          "</x:row>")
            << QByteArray("<si><t>&#65;</t></si><si><t>x&amp;y</t></si><si><t><![CDATA[a]]>n<![CDATA[n]]></t></si>")
            << "A|x&y|ann";
}

void TestWorkbook::xlsxCells()
{
    QFETCH(QByteArray, rows);
    QFETCH(QByteArray, strings);
    QFETCH(QString, table);
    Conversion conversion;
    QVERIFY2(loadBytes(conversion, xlsxOf(rows, strings), QStringLiteral("t.xlsx")),
             qPrintable(errorOf(conversion).text));
    QCOMPARE(textOf(conversion.rows()), table);
}

// What a table can't take, named by its cell and row.
void TestWorkbook::refusedCells_data()
{
    QTest::addColumn<QByteArray>("workbook");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("line");

    // A good row ahead of the bad one puts the fault in row 2, so a message that named the first
    // row regardless would be caught.
    const QByteArray first = row(cell("C") + cell("ok"));
    QTest::newRow("line break")
            << odsOf(odsContent(first + row(cell("A") + cell("x<text:line-break/>y"))))
            << "Can't read t: cell B2 holds a line break, but a cell is one field of the table. Put each field in a "
               "cell of its own." << 2;
    // The cell has no line-break element, but two paragraphs show as two lines, so the same
    // refusal applies.
    QTest::newRow("two paragraphs")
            << odsOf(odsContent(first + row(cell("A") + cell("x") + "<table:table-cell><text:p>a</text:p>"
                                                                      "<text:p>b</text:p></table:table-cell>")))
            << "Can't read t: cell C2 holds a line break, but a cell is one field of the table. Put each field in a "
               "cell of its own." << 2;
    // The "#" in A3 ends the row for the table, yet the cell after it is still checked. The row is
    // the first in the file, so the expected 3 must come from its reference.
    QTest::newRow("control character after a # cell")
            << xlsxOf(xlsxRow(3, "<c r=\"A3\" t=\"inlineStr\"><is><t>#</t></is></c>"
                                 "<c r=\"B3\" t=\"inlineStr\"><is><t>a_x0007_</t></is></c>"))
            << "Can't read t: cell B3 holds the control character U+0007." << 3;
    // The character comes after seven plain letters and takes two bytes in UTF-8, so a check of
    // the first letters or of ASCII alone would miss it.
    QTest::newRow("C1 control character after a word of text")
            << odsOf(odsContent(first + row(cell("A") + cell("abcdefg&#x85;h"))))
            << "Can't read t: cell B2 holds the control character U+0085." << 2;
    // DEL is ASCII but lies above the printable characters, so a check for codes below the space
    // would let it through.
    QTest::newRow("DEL after a word of text")
            << odsOf(odsContent(first + row(cell("A") + cell("abcdefghij&#x7f;"))))
            << "Can't read t: cell B2 holds the control character U+007F." << 2;
    // A formula is not calculated here. One with a stored result is read by that result; without
    // it there is nothing to show, and a blank field would hide the loss.
    QTest::newRow("formula without its result")
            << xlsxOf(xlsxRow(1, "<c r=\"A1\" t=\"inlineStr\"><is><t>A</t></is></c><c r=\"B1\"><f>1+1</f></c>"))
            << "Can't read t: cell B1 holds a formula whose result the file does not give; open the workbook in a "
               "spreadsheet and save it again." << 1;
    QTest::newRow("ods formula without its result")
            << odsOf(odsContent(row(cell("A") + cell("x") + "<table:table-cell table:formula=\"of:=1+1\"/>")))
            << "Can't read t: cell C1 holds a formula whose result the file does not give; open the workbook in a "
               "spreadsheet and save it again." << 1;
    // Empty cells may repeat this often at no cost, but these hold text. The message names the
    // row, and XFD, the last of 16384 columns, as the limit.
    QTest::newRow("text past the last column")
            << odsOf(odsContent(row(cell("A") + "<table:table-cell table:number-columns-repeated=\"2000000000\">"
                                                "<text:p>x</text:p></table:table-cell>")))
            << "Can't read t: row 1 has a cell past the last column of a sheet (XFD1)." << 1;
    // Tests the exact edge: XFD1 is in the last column and must pass, while XFE2 is one further
    // and must not. The error names row 2, which shows that row 1 was accepted.
    QTest::newRow("xlsx text past the last column")
            << xlsxOf(xlsxRow(1, "<c r=\"A1\" t=\"inlineStr\"><is><t>A</t></is></c>"
                                 "<c r=\"XFD1\" t=\"inlineStr\"><is><t>x</t></is></c>")
                      + xlsxRow(2, "<c r=\"A2\" t=\"inlineStr\"><is><t>A</t></is></c>"
                                   "<c r=\"XFE2\" t=\"inlineStr\"><is><t>x</t></is></c>"))
            << "Can't read t: row 2 has a cell past the last column of a sheet (XFD2)." << 2;
    // The expected line is the first row that does not fit, 1048576 + 1, although the file holds a
    // single row element.
    QTest::newRow("text past the last row")
            << odsOf(odsContent("<table:table-row table:number-rows-repeated=\"2000000000\">" + cell("C") + "</table:table-row>"))
            << "Can't read t: the sheet has text past its last row (1048576)." << 1048577;
}

void TestWorkbook::refusedCells()
{
    QFETCH(QByteArray, workbook);
    Conversion conversion;
    // The name has no extension and is the one the expected messages quote.
    QVERIFY(!loadBytes(conversion, workbook, QStringLiteral("t")));
    const Message error = errorOf(conversion);
    // QTEST compares with the column of that name in the current data row, so it needs no QFETCH
    // of its own.
    QTEST(error.text, "error");
    QTEST(error.csvLine, "line");
    QVERIFY(!conversion.canWrite());
}

void TestWorkbook::badFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    // These are beginnings of messages, not whole ones. Those that end in an open parenthesis go
    // on with details that the test leaves open.
    QTest::addColumn<QString>("error");

    // A sound workbook from which the cut, damaged and encrypted cases are made, so what differs
    // in each is the one fault put in.
    const QByteArray ods = odsOf(odsContent(row(cell("A") + cell("x") + cell("ann"))));
    // A zip archive keeps its directory at the end, so half the file has none.
    QTest::newRow("cut short") << ods.left(ods.size() / 2) << "it is damaged: its zip archive can't be read (";
    // A byte of the deflated data of the last part: the content, the sheet.
    const auto damaged = [](QByteArray bytes) {
        // The first central header follows the data of the last part, so 30 bytes before it lies
        // within that data, provided the part packs to more than 30 bytes. The part to be damaged
        // must therefore be written last.
        const int at = bytes.indexOf("PK\x01\x02") - 30;
        // An exclusive or with a value other than zero is sure to change the byte, whatever it
        // was.
        bytes[at] = char(bytes.at(at) ^ 0x55);
        return bytes;
    };
    QTest::newRow("content damaged") << damaged(ods) << "it is damaged: the part content.xml is damaged (";
    QTest::newRow("sheet damaged")
            << damaged(xlsxOf(xlsxRow(1, "<c t=\"inlineStr\"><is><t>A</t></is></c><c t=\"inlineStr\"><is><t>x</t></is></c>"
                                         "<c t=\"inlineStr\"><is><t>ann</t></is></c>")))
            << "it is damaged: the part xl/worksheets/sheet1.xml is damaged (";
    // The flag of traditional zip encryption, in the local and central headers.
    QByteArray encrypted = ods;
    // The flags stand 6 bytes into a local header and 8 into a central one, and their lowest bit
    // marks encryption. Stepping on by 4 passes the signature just found; without it the loop
    // would find the same one forever.
    for (int at = 0; (at = encrypted.indexOf("PK\x03\x04", at)) >= 0; at += 4)
        encrypted[at + 6] = char(encrypted.at(at + 6) | 1);
    for (int at = 0; (at = encrypted.indexOf("PK\x01\x02", at)) >= 0; at += 4)
        encrypted[at + 8] = char(encrypted.at(at + 8) | 1);
    QTest::newRow("zip encryption") << encrypted << "it is encrypted; save it without a password";
    // A protected OpenDocument file is told by its manifest, not by the zip flags. Its content is
    // unreadable by nature, so the expected message must speak of encryption and not of damaged
    // content.
    ZipWriter manifest;
    manifest.add(QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet", ZipWriter::Stored);
    manifest.add(QStringLiteral("content.xml"), "garbage");
    manifest.add(QStringLiteral("META-INF/manifest.xml"),
                 "<manifest:file-entry manifest:full-path=\"content.xml\"><manifest:encryption-data/>");
    QTest::newRow("password-protected document") << manifest.finish() << "it is encrypted; save it without a password";
    // The length is given because the bytes hold zeros: without it the array would stop at the
    // first one and have 8 bytes instead of 12.
    QTest::newRow("old or protected Office file")
            << QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1\0\0\0\0", 12)
            << "it is a password-protected workbook or one in the old .xls format";
    ZipWriter other;
    other.add(QStringLiteral("notes.txt"), "A,x,ann\n");
    QTest::newRow("zip of something else") << other.finish() << "it is a zip archive but holds no workbook";
    QTest::newRow("text document")
            << odsOf(odsContent(QByteArray()), "application/vnd.oasis.opendocument.text")
            << "it is an OpenDocument file but no spreadsheet";
    QTest::newRow("other XML") << QByteArray("<?xml version=\"1.0\"?><html><body/></html>") << "it is no spreadsheet";
    // The declaration alone is enough for a refusal, harmless as this entity is, so no entity of a
    // file's own is ever expanded.
    QTest::newRow("entities")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]><x>&a;</x>")
            << "its content declares a document type";
    QTest::newRow("damaged XML") << odsOf(odsContent(row(cell("A") + "<table:table-cell>")))
                                 << "its content is damaged (";
    QTest::newRow("undeclared prefix") << odsOf(odsContent(row(cell("A") + "<q:table-cell/>")))
                                       << "its content is damaged (";
    // XML predefines five entities and "nbsp" is not among them; it belongs to HTML and needs a
    // declaration.
    QTest::newRow("undeclared entity") << odsOf(odsContent(row(cell("A") + cell("&nbsp;"))))
                                       << "its content is damaged (";
    // The same rule inside an archive, here with a document type that points to an outside file
    // and declares nothing itself.
    QTest::newRow("zipped document type")
            << odsOf("<?xml version=\"1.0\"?><!DOCTYPE x SYSTEM \"file:///etc/passwd\"><x/>")
            << "its content declares a document type";
    QTest::newRow("damaged sheet XML")
            << xlsxOf(xlsxRow(1, "<c t=\"inlineStr\"><is><t>A</t></is></c><c t=\"inlineStr\"><is><t>x</is></c>"))
            << "its part xl/worksheets/sheet1.xml is damaged (";
    QTest::newRow("damaged shared strings")
            << xlsxOf(xlsxRow(1, "<c t=\"s\"><v>0</v></c>"), "<si><t>A</si>")
            << "its part xl/sharedStrings.xml is damaged (";
    // The package names a workbook part that it does not hold. The message speaks of the
    // relationships beside that part, as those are the first thing found missing.
    ZipWriter parts;
    parts.add(QStringLiteral("[Content_Types].xml"), "<Types/>");
    parts.add(QStringLiteral("_rels/.rels"), "<Relationships><Relationship Id=\"rId1\" Type=\"x/officeDocument\" "
                                            "Target=\"xl/workbook.xml\"/></Relationships>");
    QTest::newRow("xlsx without its workbook") << parts.finish()
                                               << "it is damaged: it holds no part xl/_rels/workbook.xml.rels";
    // Rows must come with rising numbers, since the blank rows between them are worked out from
    // the gaps.
    QTest::newRow("xlsx rows out of order")
            << xlsxOf(xlsxRow(2, "") + xlsxRow(1, "")) << "its sheet is damaged (row 1 comes after row 2)";
    QTest::newRow("xlsx shared string missing")
            << xlsxOf(xlsxRow(1, "<c t=\"s\"><v>5</v></c>")) << "its sheet is damaged (cell A1 names no shared string)";
    // Indexes count from 0, so with three strings 2 is the last good one. A1 uses it and passes;
    // B1 asks for 3 and is refused.
    QTest::newRow("xlsx shared string one past the last")
            << xlsxOf(xlsxRow(1, "<c t=\"s\"><v>2</v></c><c t=\"s\"><v>3</v></c>"),
                      "<si><t>a</t></si><si><t>b</t></si><si><t>c</t></si>")
            << "its sheet is damaged (cell B1 names no shared string)";
}

void TestWorkbook::badFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    Conversion conversion;
    QVERIFY(!loadBytes(conversion, file, QStringLiteral("t")));
    const QString text = errorOf(conversion).text;
    QVERIFY2(text.startsWith(QLatin1String("Can't read t: ") + error), qPrintable(text));
    QVERIFY(!conversion.canWrite());
    // A fault may show after some rows have been read, so this checks that none of them stay
    // behind.
    QCOMPARE(conversion.rowCount(), 0);
}

// A part is measured before it is unpacked, and never unpacked past what
// its directory says.
void TestWorkbook::bombs_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");

    // The element has 18 characters, and 18 times 4 Mi is 72 MiB, above the 64 MiB that the test
    // allows.
    const QByteArray filler = "<table:table-row/>";
    const QByteArray large = odsOf(odsContent(filler.repeated(4 << 20))); // 72 MiB, deflated to little
    QTest::newRow("unpacks past the limit") << large << "Can't read t: it unpacks to more than 64 MiB, the limit for a table.";
    // The same, its sizes rewritten to claim little.
    QByteArray lying = large;
    // The last central header and the last local header before the directory describe the same
    // part, the content. Both must be changed, or the two would contradict each other and the file
    // could be refused for that instead.
    const int central = lying.lastIndexOf("PK\x01\x02");
    const int local = lying.lastIndexOf("PK\x03\x04", lying.indexOf("PK\x01\x02"));
    // The unpacked size stands 22 bytes into the local header and 24 into the central one, lowest
    // byte first: 0, 4, 0, 0 claims 1024 bytes.
    for (const int at : { local + 22, central + 24 }) {
        const char small[4] = { 0, 4, 0, 0 };
        // The length of 4 is passed because the bytes begin with a zero, which would end a plain
        // string at once.
        lying.replace(at, 4, small, 4);
    }
    QTest::newRow("claims to be small") << lying << "Can't read t: it is damaged: ";
}

void TestWorkbook::bombs()
{
    QFETCH(QByteArray, file);
    Conversion conversion;
    Conversion::Limits limits;
    // Set outright, so that the 72 MiB case does not depend on what the default limit is.
    limits.tableBytes = 64 << 20;
    conversion.setLimits(limits);
    QVERIFY(!loadBytes(conversion, file, QStringLiteral("t")));
    const QString text = errorOf(conversion).text;
    QFETCH(QString, error);
    QVERIFY2(text.startsWith(error), qPrintable(text));
}

// The table limits count a workbook's rows and fields as a CSV's.
void TestWorkbook::limits()
{
    // One short row element stands for 100 rows of 2 + 100 fields, 10200 fields in all, so the
    // limits must count repeats and not elements.
    const QByteArray sheet = "<table:table-row table:number-rows-repeated=\"100\">" + cell("A") + cell("x")
            + "<table:table-cell table:number-columns-repeated=\"100\" office:value-type=\"string\">"
              "<text:p>ann</text:p></table:table-cell></table:table-row>";
    Conversion conversion;
    Conversion::Limits limits;
    limits.rows = 50;
    conversion.setLimits(limits);
    QVERIFY(!loadBytes(conversion, odsOf(odsContent(sheet)), QStringLiteral("t")));
    QCOMPARE(errorOf(conversion).text, QStringLiteral("Can't read t: the table has more than 50 rows, the limit for a table."));

    // Starting again from the defaults takes away the row limit, so that the field limit is tested
    // alone.
    limits = Conversion::Limits();
    limits.fields = 1000;
    conversion.setLimits(limits);
    QVERIFY(!loadBytes(conversion, odsOf(odsContent(sheet)), QStringLiteral("t")));
    const Message error = errorOf(conversion);
    QCOMPARE(error.text, QStringLiteral("Can't read t: the table has more than 1000 fields, the limit for a table."));
    // Nine rows make 918 fields and the tenth brings them to 1020, so row 10 is where the limit of
    // 1000 is passed.
    QCOMPARE(error.csvLine, 10);

    // What may be unpacked is spent part by part: two parts that each
    // pass alone fail together.
    limits = Conversion::Limits();
    limits.tableBytes = 1 << 20;
    conversion.setLimits(limits);
    // A comment of 600 KiB adds to what is unpacked but nothing to the table. One fits in 1 MiB,
    // two make 1200 KiB and do not.
    const QByteArray padding = "<!--" + QByteArray(600 << 10, ' ') + "-->";
    const QByteArray rows = xlsxRow(1, "<c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c>");
    const QByteArray strings = "<si><t>A</t></si><si><t>x</t></si>";
    QVERIFY(loadBytes(conversion, xlsxOf(padding + rows, strings), QStringLiteral("t")));
    QVERIFY(loadBytes(conversion, xlsxOf(rows, padding + strings), QStringLiteral("t")));
    QVERIFY(!loadBytes(conversion, xlsxOf(padding + rows, padding + strings), QStringLiteral("t")));
    QCOMPARE(errorOf(conversion).text, QStringLiteral("Can't read t: it unpacks to more than 1 MiB, the limit for a table."));

    // The text the rows make counts as a CSV's would: a long cell in a
    // repeated row, or a long shared string that many rows name, is
    // refused long before its copies fill memory.
    const QByteArray longCell = QByteArray(64 << 10, 'm');
    const QByteArray repeated = "<table:table-row table:number-rows-repeated=\"40\">" + cell("A") + cell("x")
            + cell(longCell) + "</table:table-row>";
    QByteArray named;
    for (int r = 1; r <= 40; ++r)
        named += xlsxRow(r, "<c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c>");
    const QByteArray sharedLong = "<si><t>A</t></si><si><t>x</t></si><si><t>" + longCell + "</t></si>";
    for (const QByteArray &workbook : { odsOf(odsContent(repeated)), xlsxOf(named, sharedLong) }) {
        // Shows that the size of the file gives no warning of the text its rows make.
        QVERIFY(workbook.size() < 100000);
        QVERIFY(!loadBytes(conversion, workbook, QStringLiteral("t")));
        const Message tooMuch = errorOf(conversion);
        QCOMPARE(tooMuch.text, QStringLiteral("Can't read t: its rows hold more than 1 MiB of text, the limit for a table."));
        // Sixteen long cells are exactly 1 MiB, so it is the short cells "A" and "x" beside them
        // that take row 16 over the limit.
        QCOMPARE(tooMuch.csvLine, 16);
        // The same workbook must load once its 2.5 MiB fit, which shows that nothing but the limit
        // stood in the way. The lower limit is then put back for the second workbook.
        limits.tableBytes = 4 << 20;
        conversion.setLimits(limits);
        QVERIFY2(loadBytes(conversion, workbook, QStringLiteral("t")), qPrintable(errorOf(conversion).text));
        limits.tableBytes = 1 << 20;
        conversion.setLimits(limits);
    }
}

// The checks see a workbook's rows as the CSV's: same warnings, same lines.
// A large part is unpacked ahead of its parsing, on a thread of its own:
// read whole, stopped short, or damaged at its end.
// Parts of a few MB, unpacked on a thread of their own while parsed.
void TestWorkbook::largeParts()
{
    QByteArray rows;
    // The names differ from row to row so that they are not taken for repeats of one alias; seven
    // members serve them all.
    for (int i = 0; i < 8000; ++i)
        rows += row(cell("A") + cell("alias" + QByteArray::number(i)) + cell("member" + QByteArray::number(i % 7)));
    const QByteArray ods = odsOf(odsContent(rows));
    Conversion conversion;
    QVERIFY2(loadBytes(conversion, ods), qPrintable(errorOf(conversion).text));
    QCOMPARE(conversion.rowCount(), 8000);

    Conversion::Limits limits;
    // The limit is passed at row 101 of 8000, so parsing stops with most of the part still to
    // come, and the load must end cleanly all the same.
    limits.rows = 100;
    conversion.setLimits(limits);
    QVERIFY(!loadBytes(conversion, ods, QStringLiteral("t")));
    QCOMPARE(errorOf(conversion).text, QStringLiteral("Can't read t: the table has more than 100 rows, the limit for a table."));

    QByteArray damaged = ods;
    // The changed byte is near the end of the packed data, after most of the rows. What was read
    // before it must not make the load succeed.
    const int at = damaged.indexOf("PK\x01\x02") - 30;
    damaged[at] = char(damaged.at(at) ^ 0x55);
    // With the limit of 100 rows still set, the load would fail on that before it came to the
    // damage.
    conversion.setLimits(Conversion::Limits());
    QVERIFY(!loadBytes(conversion, damaged, QStringLiteral("t")));
    const QString text = errorOf(conversion).text;
    QVERIFY2(text.startsWith(QLatin1String("Can't read t: it is damaged: the part content.xml is damaged (")), qPrintable(text));
}

void TestWorkbook::messagesNameRows_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("csvText");
    QTest::addColumn<QString>("sheetText");

    // The blank second row has to be counted, or the member would be reported in row 2.
    QTest::newRow("checks: a blank in a member")
            << "C|staff\n\nA|x|ann bob" << 3
            << "CSV line 3: the member \"ann bob\" of the alias \"x\" holds a blank: a missing comma? It is "
               "written as it stands."
            << "Row 3: the member \"ann bob\" of the alias \"x\" holds a blank: a missing comma? It is written "
               "as it stands.";
    // This message names two places, and both must change their wording: "Row 2" at its start and
    // "row 1" within it.
    QTest::newRow("checks: a rule key given twice")
            << "R|sales|dave\nR|sales|frank\nA|s|sales" << 2
            << "CSV line 2: the rule key \"sales\" is also the key of the rule on CSV line 1, which rewrites this "
               "rule's key: this rule does not apply as written."
            << "Row 2: the rule key \"sales\" is also the key of the rule on row 1, which rewrites this rule's "
               "key: this rule does not apply as written.";
    QTest::newRow("lines: names the mail system takes for one")
            << "A|dup|ann\n\nA|DUP|bob" << 3
            << "CSV line 3: the alias \"DUP\" is to the mail system the alias of CSV line 1 (names are compared "
               "without letter case); only the first takes effect."
            << "Row 3: the alias \"DUP\" is to the mail system the alias of row 1 (names are compared without "
               "letter case); only the first takes effect.";
    QTest::newRow("lines: an alias row without a name")
            << "A|x|ann\nA" << 2 << "CSV line 2 is an alias row without a name; it gives no line."
            << "Row 2 is an alias row without a name; it gives no line.";
    QTest::newRow("members: two addresses in one")
            << "A|x|ann;bob" << 1
            << "CSV line 1: the member \"ann;bob\" of the alias \"x\" is not one address to the mail system, "
               "which reads it as \"ann\", \"bob\". It is written as it stands."
            << "Row 1: the member \"ann;bob\" of the alias \"x\" is not one address to the mail system, which "
               "reads it as \"ann\", \"bob\". It is written as it stands.";
    QTest::newRow("rules: the details")
            << "A|t|team\nR|team|ann" << 2 << "Rule \"team\" from CSV line 2 replaced 1 field."
            << "Rule \"team\" from row 2 replaced 1 field.";
    // The rule for "loop" gives "loop" and "x", so its own result calls for it again. The blank
    // row before it makes its number 3 instead of 2.
    QTest::newRow("rules: one that never settles")
            << "A|x|ann\n\nR|loop|loop|x\nA|a|loop" << 3
            << "Rule \"loop\" from CSV line 3 never settles: it brings back its own key. No aliases were made."
            << "Rule \"loop\" from row 3 never settles: it brings back its own key. No aliases were made.";
}

// A workbook's messages name the sheet's row where a CSV table's name its
// line, with the same number; blank rows count in both.
void TestWorkbook::messagesNameRows()
{
    QFETCH(QString, table);
    QFETCH(int, line);
    QFETCH(QString, csvText);
    QFETCH(QString, sheetText);
    const TextTable rows = tableOf(table);
    WorkbookWriter writer;
    // The same table in three formats, each with the text expected of it. The number expected is
    // shared, as a sheet's row and a CSV's line must agree.
    const struct
    {
        QByteArray bytes;
        QString text;
    } formats[] = { { csvOf(rows), csvText },
                    { writer.write(rows, WorkbookWriter::Ods), sheetText },
                    { writer.write(rows, WorkbookWriter::Xlsx), sheetText } };
    for (const auto &format : formats) {
        // An empty result is how the writer reports a failure, and is worth telling apart from a
        // message that is missing.
        QVERIFY(!format.bytes.isEmpty());
        Conversion conversion;
        // Messages such as "replaced 1 field" are details of the rules, which this asks for.
        conversion.setRuleDetails(true);
        // The result is not checked, because some of the tables are faulty on purpose and the
        // messages are what counts.
        loadBytes(conversion, format.bytes, QStringLiteral("t"));
        const Messages messages = conversion.takeMessages();
        // Text and number must match in one and the same message. Others may stand beside it, as a
        // table can give rise to several.
        const bool found = std::any_of(messages.cbegin(), messages.cend(), [&](const Message &message) {
            return message.text == format.text && message.csvLine == line;
        });
        // Prints what did come before the check below ends the test, since a failed QVERIFY2
        // returns at once.
        if (!found) {
            for (const Message &message : messages)
                qInfo() << message.csvLine << message.text;
        }
        QVERIFY2(found, qPrintable(format.text));
        // For a workbook all messages are looked at, not just the expected one. Telling the
        // formats apart by their text works because the two wordings differ in each case.
        if (format.text == sheetText) {
            for (const Message &message : messages)
                QVERIFY2(!message.text.contains(QLatin1String("CSV line")), qPrintable(message.text));
        }
    }
}

void TestWorkbook::writesText_data()
{
    // The format travels as an int, which Qt's meta-type system knows already; the enum is cast
    // back when used.
    QTest::addColumn<int>("format");
    QTest::newRow("ods") << int(WorkbookWriter::Ods);
    QTest::newRow("xlsx") << int(WorkbookWriter::Xlsx);
}

// Every field comes back as it was, whatever a spreadsheet might take it
// for, blanks and tabs inside it included.
void TestWorkbook::writesText()
{
    QFETCH(int, format);
    // The fields are ones a spreadsheet might turn into dates, numbers or formulas, or shorten, as
    // 0012 to 12. "_x0041_" must come back as these seven characters and not as "A", though it has
    // the form of an escape in xlsx. The two blank rows check that positions hold.
    const Conversion::Table rows = tableOf(QString::fromUtf8(
            "C|Staff  of\tthe Zürich office\n\n\nA|dates|1-2|03-04|2024-01-01|0012|1E5|12.50\n"
            "A|formulas|=1+1|+cmd|-x|@y|'quoted\nR|list|a   b|_x0041_|TRUE"));
    WorkbookWriter writer;
    const QByteArray workbook = writer.write(rows, WorkbookWriter::Format(format));
    QVERIFY2(!workbook.isEmpty(), qPrintable(writer.errorString()));
    Conversion::Table read;
    // Read without a Conversion in between, so the fields are compared as the reader hands them
    // over.
    WorkbookReader reader;
    QVERIFY(reader.read(workbook, [&](int row, const SheetRow &cells) {
        // Row numbers count from 0 here. Growing the table to the row's number leaves empty rows
        // for those passed over, so the table matches whether or not blank rows are reported.
        read.resize(row + 1);
        for (const SheetCell &cell : cells)
            read[row].append(cell.string());
        return true;
    }));
    QCOMPARE(read, rows);
}

void TestWorkbook::writesNoOversizedRow()
{
    WorkbookWriter writer;
    // One field more than a sheet has columns, 16384 + 1. The writer must refuse the whole table,
    // as cutting the row short would lose a member unnoticed.
    const Conversion::Table rows{ Conversion::Row(maxSheetColumns + 1, QStringLiteral("m")) };
    QVERIFY(writer.write(rows, WorkbookWriter::Ods).isEmpty());
    QCOMPARE(writer.errorString(), QStringLiteral("row 1 has 16385 fields, more than the 16384 columns of a sheet"));
}

// Runs without a GUI application, so no display is needed. The generated code included below
// belongs to the class above, which is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
