// Text in the encodings people give with --encoding, decoded and encoded
// strictly, whatever the pieces it comes in.
#include "core/textencoding.h"

#include <QtTest>

// QtTest runs each _data slot first and then the slot of the same name once per row. Columns are
// fetched by name, so a column renamed in one slot must be renamed in the other too.
class TestTextEncoding : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void decodes_data();
    void decodes();
    void byteOrderMarks_data();
    void byteOrderMarks();
    void encodes_data();
    void encodes();
};

void TestTextEncoding::names_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("known"); // empty: no such encoding

    QTest::newRow("latin1") << QByteArray("latin1") << "ISO-8859-1";
    QTest::newRow("windows-1252") << QByteArray("windows-1252") << "windows-1252";
    QTest::newRow("cp1252") << QByteArray("cp1252") << "windows-1252";
    QTest::newRow("iso-8859-15") << QByteArray("iso-8859-15") << "ISO-8859-15";
    QTest::newRow("koi8-r") << QByteArray("koi8-r") << "KOI8-R";
    QTest::newRow("shift_jis") << QByteArray("shift_jis") << "Shift_JIS";
    QTest::newRow("utf8") << QByteArray("utf8") << "UTF-8";
    // A name that is not known, an empty one and a blank one expect the same result: an invalid
    // encoding whose name() is empty.
    QTest::newRow("unknown") << QByteArray("klingon") << QString();
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("blank") << QByteArray(" ") << QString();
}

void TestTextEncoding::names()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, known);
    const TextEncoding encoding = TextEncoding::named(name);
    QCOMPARE(encoding.isValid(), !known.isEmpty());
    QCOMPARE(encoding.name(), known);
    QCOMPARE(encoding.isUtf8(), known == QLatin1String("UTF-8"));
}

void TestTextEncoding::decodes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text"); // up to the first invalid bytes
    QTest::addColumn<bool>("valid");

    // windows-1252 gives no character to 0x81, yet the row counts it as valid and expects U+0081,
    // after 0x80 as the euro sign and 0x9c as œ.
    QTest::newRow("windows-1252") << QByteArray("windows-1252") << QByteArray("caf\xe9 \x80\x9c\x81")
                                  << QString::fromUtf8("café €œ\u0081") << true;
    QTest::newRow("iso-8859-15") << QByteArray("iso-8859-15") << QByteArray("\xa4\xbc") << QString::fromUtf8("€Œ")
                                 << true;
    QTest::newRow("koi8-r") << QByteArray("koi8-r") << QByteArray("\xf0\xd2\xc9\xd7\xc5\xd4")
                            << QString::fromUtf8("Привет") << true;
    QTest::newRow("shift_jis") << QByteArray("shift_jis") << QByteArray("\x93\xfa\x96\x7b") << QString::fromUtf8("日本")
                               << true;
    // The length is given because the bytes contain zeros, at the first of which a plain literal
    // would end. 3D D8 00 DE are the units D83D DE00, one character outside the basic plane.
    QTest::newRow("UTF-16LE, a pair of surrogates") << QByteArray("UTF-16LE") << QByteArray("a\0=\xd8\x00\xde", 6)
                                                    << QString::fromUtf8("a😀") << true;
    // The literal is in two pieces because a hex escape takes in all hex digits after it: "\xfbc"
    // would be one escape.
    QTest::newRow("ISO-8859-8 leaves a byte out") << QByteArray("ISO-8859-8") << QByteArray("ab\xfb" "c")
                                                  << QStringLiteral("ab") << false;
    // 93 FA is a whole character. The second 93 needs a trail byte, which 0A cannot be, so the
    // text ends after the first character.
    QTest::newRow("shift_jis, no second byte") << QByteArray("shift_jis") << QByteArray("\x93\xfa\x93\x0a")
                                               << QString::fromUtf8("日") << false;
    QTest::newRow("UTF-16LE, a lone surrogate") << QByteArray("UTF-16LE") << QByteArray("a\0=\xd8" "b\0", 6)
                                                << QStringLiteral("a") << false;
    QTest::newRow("UTF-16LE, cut short at the end") << QByteArray("UTF-16LE") << QByteArray("a\0b", 3)
                                                    << QStringLiteral("a") << false;
    QTest::newRow("shift_jis, cut short at the end") << QByteArray("shift_jis") << QByteArray("x\x93")
                                                     << QStringLiteral("x") << false;
}

// Whole or a byte at a time, the same text, ending where the bytes turn
// invalid.
void TestTextEncoding::decodes()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const TextEncoding encoding = TextEncoding::named(name);
    QVERIFY(encoding.isValid());
    {
        // The output starts with ">" to show that decode() appends to the string and leaves what
        // it already holds.
        TextDecoder decoder(encoding);
        QString out = QStringLiteral(">");
        QCOMPARE(decoder.decode(bytes.constData(), bytes.size(), out, true), valid);
        QCOMPARE(out, QLatin1Char('>') + text);
    }
    TextDecoder decoder(encoding);
    QString out;
    bool ok = true;
    // Stops at the first failure, since the expected text ends there and more bytes could add to
    // it.
    for (int i = 0; i < bytes.size() && ok; ++i)
        ok = decoder.decode(bytes.constData() + i, 1, out);
    // An empty last call tells the decoder that the input is over. Without it, half a character at
    // the end, such as "x\x93", could still be waiting for its second byte.
    if (ok)
        ok = decoder.decode(nullptr, 0, out, true);
    QCOMPARE(ok, valid);
    QCOMPARE(out, text);
}

void TestTextEncoding::byteOrderMarks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name"); // empty: no mark
    QTest::addColumn<int>("markSize");

    QTest::newRow("UTF-8") << QByteArray("\xef\xbb\xbf" "A") << "UTF-8" << 3;
    QTest::newRow("UTF-16LE") << QByteArray("\xff\xfe" "A\0", 4) << "UTF-16LE" << 2;
    QTest::newRow("UTF-16BE") << QByteArray("\xfe\xff\0A", 4) << "UTF-16BE" << 2;
    // This mark begins with FF FE, the whole UTF-16LE mark, so the longer one has to win. The four
    // bytes FF FE 00 00 give markSize 4, not 2.
    QTest::newRow("UTF-32LE") << QByteArray("\xff\xfe\0\0A\0\0\0", 8) << "UTF-32LE" << 4;
    QTest::newRow("UTF-32BE") << QByteArray("\0\0\xfe\xff\0\0\0A", 8) << "UTF-32BE" << 4;
    QTest::newRow("none") << QByteArray("A,b") << QString() << 0;
    QTest::newRow("half a mark") << QByteArray("\xef\xbb") << QString() << 0;
}

void TestTextEncoding::byteOrderMarks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    // Starts at a value no row expects, so a call that leaves it unset fails even where the answer
    // is 0.
    int markSize = -1;
    const TextEncoding encoding = TextEncoding::fromByteOrderMark(bytes, &markSize);
    QCOMPARE(encoding.name(), name);
    QTEST(markSize, "markSize");
}

void TestTextEncoding::encodes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes"); // up to the first character it can't hold
    QTest::addColumn<int>("unencodable");

    QTest::newRow("ISO-8859-1") << QByteArray("ISO-8859-1") << QString::fromUtf8("café") << QByteArray("caf\xe9") << -1;
    // The number is the index of the first character that does not fit: é is 0, the line break 1,
    // the euro sign 2. What came before it stays in the output.
    QTest::newRow("ISO-8859-1, no euro") << QByteArray("ISO-8859-1") << QString::fromUtf8("é\n€x")
                                         << QByteArray("\xe9\n") << 2;
    // Indexes count UTF-16 units, and a pair that does not fit is reported at its first half: "a"
    // is 0, the pair starts at 1.
    QTest::newRow("ISO-8859-1, a pair of surrogates") << QByteArray("ISO-8859-1") << QString::fromUtf8("a😀b")
                                                      << QByteArray("a") << 1;
    QTest::newRow("windows-1252") << QByteArray("windows-1252") << QString::fromUtf8("€œ") << QByteArray("\x80\x9c")
                                  << -1;
    QTest::newRow("koi8-r, no Greek") << QByteArray("koi8-r") << QString::fromUtf8("Приветα") << QByteArray("\xf0\xd2\xc9\xd7\xc5\xd4")
                                      << 6;
}

void TestTextEncoding::encodes()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    TextEncoder encoder(TextEncoding::named(name));
    QByteArray out = ">";
    // encode() returns that index, or -1 when the whole text fitted, and appends its bytes after
    // the ">".
    QTEST(encoder.encode(text, out), "unencodable");
    QCOMPARE(out, '>' + bytes);
    // The encoder starts afresh after a character it could not hold.
    out.clear();
    // Uses the same encoder on purpose: in the rows that failed, nothing of the refused character
    // may show up in this output.
    QCOMPARE(encoder.encode(QStringLiteral("ok"), out), -1);
    QCOMPARE(out, QByteArray("ok"));
}

QTEST_GUILESS_MAIN(TestTextEncoding)
#include "tst_textencoding.moc"
