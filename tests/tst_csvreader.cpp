#include "core/conversion.h"
#include "testsupport.h"

#include <QtTest>

class TestCsvReader : public QObject
{
    Q_OBJECT

private slots:
    void takeField_data();
    void takeField();
    void readRows_data();
    void readRows();
    void missingFile();
    void readErrorFailsTheLoad();
    void secondLoadStartsAfresh();
    void equalFieldsShareData();

private:
    QTemporaryDir dir;
};

void TestCsvReader::takeField_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("rest");

    QTest::newRow("plain") << "a,b,c" << "a" << "b,c";
    QTest::newRow("last field") << "abc" << "abc" << "";
    QTest::newRow("trailing comma") << "a," << "a" << "";
    QTest::newRow("empty field") << ",b" << "" << "b";
    QTest::newRow("quoted comma") << "\"a,b\",c" << "a,b" << "c";
    QTest::newRow("quoted and plain joined") << "\"a b\"c d,e" << "a bc d" << "e";
    QTest::newRow("doubled quote adds nothing") << "\"a\"\"b\",c" << "ab" << "c";
    QTest::newRow("empty quotes") << "\"\",c" << "" << "c";
    QTest::newRow("unclosed quote runs to the end") << "\"a,b,c" << "a,b,c" << "";
    QTest::newRow("spaces kept") << "  a  , b" << "  a  " << " b";
}

void TestCsvReader::takeField()
{
    QFETCH(QString, line);
    QString field = QStringLiteral("stale");
    const int next = takeCsvField(line, 0, field);
    QTEST(field, "field");
    QTEST(next < 0 ? QString() : line.mid(next), "rest");
    QVERIFY(next != 0);

    // The same field found further into a line.
    const QString longer = QStringLiteral("x,") + line;
    QCOMPARE(takeCsvField(longer, 2, field), next < 0 ? -1 : next + 2);
    QTEST(field, "field");
}

void TestCsvReader::readRows_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("rows");

    QTest::newRow("fields in order") << QByteArray("A,list,ann,bob\n") << "A|list|ann|bob";
    QTest::newRow("empty line is the blank row") << QByteArray("A,x\n\nA,y\n") << "A|x\nB||\nA|y";
    QTest::newRow("commas only") << QByteArray(",,,\n") << "B||";
    QTest::newRow("comment line") << QByteArray("# a comment, \"quoted\"\n") << "B||";
    QTest::newRow("hash ends the row") << QByteArray("A,b,#c,d,\"e\n") << "A|b";
    QTest::newRow("quoted hash ends the row") << QByteArray("A,b,\"#c\",d\n") << "A|b";
    QTest::newRow("inner hash is text") << QByteArray("A,b#c\n") << "A|b#c";
    QTest::newRow("empty fields dropped") << QByteArray("A,,b,\"\",,c,\n") << "A|b|c";
    QTest::newRow("space field kept") << QByteArray("A, ,b\n") << "A| |b";
    QTest::newRow("quoted comma") << QByteArray("A,\"Doe, Jane\"\n") << "A|Doe, Jane";
    QTest::newRow("lone B is one field") << QByteArray("B\n") << "B";
    QTest::newRow("no final line end") << QByteArray("A,x\nA,y") << "A|x\nA|y";
    QTest::newRow("empty file") << QByteArray() << "";
    QTest::newRow("CRLF line ends") << QByteArray("A,x,y\r\n\r\nC,z\r\n") << "A|x|y\nB||\nC|z";
    QTest::newRow("CR line ends") << QByteArray("A,x,y\r\rC,z\r") << "A|x|y\nB||\nC|z";
    QTest::newRow("mixed line ends") << QByteArray("A,a\rA,b\r\nA,c\nA,d\n\rA,e") << "A|a\nA|b\nA|c\nA|d\nB||\nA|e";
    QTest::newRow("UTF-8 with byte-order mark")
            << QByteArray("\xef\xbb\xbf" "A,j\xc3\xbcrg,\xc3\xa9t\xc3\xa9\n") << QString::fromUtf8("A|jürg|été");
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
    QVERIFY(conversion.takeMessages().isEmpty());
}

namespace {

// Gives its data, then fails as a dying disk would.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(const QByteArray &data) : data(data) { open(ReadOnly); }

protected:
    qint64 readData(char *to, qint64 size) override
    {
        if (data.isEmpty()) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        const qint64 n = qMin(size, qint64(data.size()));
        memcpy(to, data.constData(), size_t(n));
        data.remove(0, int(n));
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }
    bool isSequential() const override { return true; }

private:
    QByteArray data;
};

} // namespace

// A read error part-way is no shorter table: the load fails.
void TestCsvReader::readErrorFailsTheLoad()
{
    FailingDevice device("A,a,1\nA,b,2\nA,c,");
    Conversion conversion;
    QVERIFY(!conversion.load(&device, QStringLiteral("dying.csv")));
    QVERIFY(conversion.rows().isEmpty());
    QVERIFY(!conversion.canWrite());
    const Messages messages = conversion.takeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).kind, Message::Error);
    QCOMPARE(messages.at(0).text, QStringLiteral("Can't read dying.csv past CSV line 2: Input/output error."));

    QBuffer whole;
    whole.setData("A,a,1\nA,b,2\n");
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QVERIFY(conversion.load(&whole, QStringLiteral("-")));
    QCOMPARE(conversion.lines(), QStringList({ "a:\t1", "b:\t2" }));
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
    QVERIFY(conversion.lines().isEmpty());
    QVERIFY(!conversion.canWrite());
    conversion.load(first);
    QVERIFY(!conversion.loadFailed());
    QCOMPARE(conversion.lines(), QStringList{ QStringLiteral("one:\ta") });
}

// Rule expansion tells equal fields by their shared data, so the reader
// must make every equal pair share, quoted or not, however many there are.
void TestCsvReader::equalFieldsShareData()
{
    QByteArray csv;
    const int count = 3000;
    for (int i = 0; i < count; ++i)
        csv += "A,n" + QByteArray::number(i) + ",\"m" + QByteArray::number(i) + "\",B\n";
    for (int i = 0; i < count; ++i)
        csv += "X,m" + QByteArray::number(i) + ",n" + QByteArray::number(i) + "\n\n";
    const QString path = dir.filePath(QStringLiteral("shared.csv"));
    QVERIFY(writeFile(path, csv));

    Conversion conversion;
    conversion.load(path);
    const Table rows = conversion.rows();
    QCOMPARE(rows.size(), 3 * count);
    const QString &blank = rows.at(count + 1).at(0);
    QCOMPARE(blank, QStringLiteral("B"));
    for (int i = 0; i < count; ++i) {
        const QVector<QString> &alias = rows.at(i);
        const QVector<QString> &other = rows.at(count + 2 * i);
        QVERIFY(alias.at(1).isSharedWith(other.at(2)));
        QVERIFY(alias.at(2).isSharedWith(other.at(1)));
        QVERIFY(!alias.at(1).isSharedWith(alias.at(2)));
        QVERIFY(alias.at(3).isSharedWith(blank));
        QVERIFY(other.at(0).isSharedWith(rows.at(count).at(0)));
    }
}

QTEST_GUILESS_MAIN(TestCsvReader)
#include "tst_csvreader.moc"
