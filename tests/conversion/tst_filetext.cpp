/*
 * Tests how a file is read into UTF-16 text. ReadFileToStringFSO returns the text in pieces of at
 * most 65536 code units, and pieceCount predicts how many pieces a length gives. readFileText
 * returns the whole decoded text and can take a limit on its length. decodableLength finds how
 * much of a byte block ends on whole characters, so that blocks read one after another never split
 * a character. Read failures raise a FileError that names the path.
 */
#include "TestFiles.h"

#include "conversion/FileError.h"
#include "conversion/FileText.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Main;

class TestFileText : public QObject
{
    Q_OBJECT

private slots:
    void cutsIntoPieces_data();
    void cutsIntoPieces();
    void decodesSystemEncoding_data();
    void decodesSystemEncoding();
    void decodesAcrossBlocks_data();
    void decodesAcrossBlocks();
    void cutsBlocksAfterWholeCharacters_data();
    void cutsBlocksAfterWholeCharacters();
    void failsOnUnreadableInput();
    void refusesTextsOverTheLimit();

private:
    // One directory serves every test function, because there is no init; tests that reuse a file
    // name write over the earlier content.
    QTemporaryDir m_dir;
};

void TestFileText::cutsIntoPieces_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("pieces");
    // An empty file yields no pieces at all, not one empty piece.
    QTest::newRow("empty file") << 0 << QList<int> {};
    QTest::newRow("one character") << 1 << QList<int> { 1 };
    QTest::newRow("one short of a piece") << 65535 << QList<int> { 65535 };
    QTest::newRow("one piece exactly") << 65536 << QList<int> { 65536 };
    QTest::newRow("one past a piece") << 65537 << QList<int> { 65536, 1 };
    // 140000 = 65536 + 65536 + 8928, so only the last piece is short.
    QTest::newRow("three pieces") << 140000 << QList<int> { 65536, 65536, 8928 };
}

void TestFileText::cutsIntoPieces()
{
    QFETCH(int, length);
    QFETCH(QList<int>, pieces);
    QByteArray bytes;
    // Cycling ASCII letters makes each byte one UTF-16 unit, so the piece lengths count bytes and
    // the joined text can be compared with a Latin-1 decode.
    for (int i = 0; i < length; ++i)
        bytes += static_cast<char>('a' + i % 26);
    const auto read = ReadFileToStringFSO(writeFile(m_dir.filePath("pieces.json"), bytes));
    QList<int> lengths;
    std::u16string joined;
    for (const auto& piece : read) {
        lengths << static_cast<int>(piece.size());
        joined += piece;
    }
    QCOMPARE(lengths, pieces);
    QCOMPARE(QString::fromStdU16String(joined), QString::fromLatin1(bytes));
    QCOMPARE(pieceCount(length), static_cast<int64_t>(pieces.size()));
}

void TestFileText::decodesSystemEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("line breaks stay") << QByteArray("{\"a\":1}\r\n{\"b\":2}\n") << "{\"a\":1}\r\n{\"b\":2}\n";
    // Only a mark at the very start is dropped; a later one is kept, as the mark-inside case
    // shows.
    QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBF{}") << "{}";
    QTest::newRow("multi-byte characters") << QByteArray("caf\xC3\xA9 \xF0\x9F\x98\x80") << QString::fromUtf8("café 😀");
    QTest::newRow("invalid byte") << QByteArray("a\xFF"
                                                "b")
                                  << QString("a\uFFFDb");
    QTest::newRow("sequence cut off at the end") << QByteArray("ab\xC3") << QString("ab\uFFFD");
    // 0xE2 starts a three-byte sequence but '(' cannot continue it, so one replacement character
    // stands for the lone byte and '(' is decoded as itself.
    QTest::newRow("invalid sequence then a character") << QByteArray("a\xE2(b") << QString("a\uFFFD(b");
    QTest::newRow("mark inside the text kept") << QByteArray("a,\xEF\xBB\xBF") << QString("a,\uFEFF");
    // The explicit length of 3 keeps the NUL and the b, which a plain string literal would stop
    // before.
    QTest::newRow("nul byte kept") << QByteArray("a\0b", 3) << QString::fromLatin1("a\0b", 3);
}

void TestFileText::decodesSystemEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdU16String(readFileText(writeFile(m_dir.filePath("decode.json"), bytes))), text);
}

void TestFileText::decodesAcrossBlocks_data()
{
    // Files are read a megabyte at a time; these cross that boundary in the middle of a character.
    QTest::addColumn<QByteArray>("bytes");
    // Appended to every row, so each long input also checks that a mark after the start survives
    // as U+FEFF once many blocks have gone by.
    const QByteArray later = QByteArray(",\xEF\xBB\xBFx"); // a mark after the start is a character
    // The leading a puts every two-byte character at an odd offset, so any block size that is even
    // cuts one in half.
    QTest::newRow("no short byte for a megabyte") << "a" + QByteArray("\xC3\xA9").repeated(600000) + later;
    QTest::newRow("short bytes throughout") << "a" + QByteArray("\xC3\xA9,").repeated(400000) + later;
    QTest::newRow("letters only, three megabytes") << QByteArray("abcdefghij").repeated(300000) + later;
    // Three bytes a character: block boundaries fall in every place of one.
    QTest::newRow("CJK text") << QByteArray("\xE4\xB8\xAD\xE6\x96\x87 ").repeated(300000) + later;
    // Each four-byte character starts at an offset of 2 mod 4 after "ab", so a block size
    // divisible by four cuts one after its second byte.
    QTest::newRow("four-byte characters") << "ab" + QByteArray("\xF0\x9F\x98\x80").repeated(600000) + later;
}

void TestFileText::cutsBlocksAfterWholeCharacters_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("length");
#ifndef Q_OS_WIN
    QTest::newRow("nothing") << QByteArray() << 0;
    QTest::newRow("letters") << QByteArray("abcdefgh") << 8;
    QTest::newRow("whole two-byte character") << QByteArray("ab\xC3\xA9") << 4;
    // A lead byte without its continuation is held back, so only "ab" is decodable now.
    QTest::newRow("first of two bytes") << QByteArray("ab\xC3") << 2;
    QTest::newRow("whole CJK character") << QByteArray("a\xE4\xB8\xAD") << 4;
    QTest::newRow("two of three bytes") << QByteArray("a\xE4\xB8") << 1;
    QTest::newRow("one of three bytes") << QByteArray("a\xE4") << 1;
    QTest::newRow("whole four-byte character") << QByteArray("a\xF0\x9F\x98\x80") << 5;
    QTest::newRow("three of four bytes") << QByteArray("a\xF0\x9F\x98") << 1;
    // Continuation bytes with no lead byte before them are not a partial character waiting for
    // more, so nothing is held back.
    QTest::newRow("stray continuation bytes") << QByteArray("a\x80\x80\x80") << 4;
#endif
}

void TestFileText::cutsBlocksAfterWholeCharacters()
{
#ifdef Q_OS_WIN
    // The data function adds no rows on Windows, so the skip is the only result there.
    QSKIP("the rule for UTF-8; Windows code pages keep the cut after a byte below 0x40");
#endif
    QFETCH(QByteArray, bytes);
    QFETCH(int, length);
    QCOMPARE(decodableLength(bytes), qsizetype(length));
}

void TestFileText::decodesAcrossBlocks()
{
    QFETCH(QByteArray, bytes);
    const std::u16string text = readFileText(writeFile(m_dir.filePath("blocks.json"), bytes));
    // Qt's one-shot UTF-8 decode of the same bytes serves as the reference, so any character split
    // at a block boundary would show up as a difference.
    QCOMPARE(QString::fromStdU16String(text), QString::fromUtf8(bytes));
}

void TestFileText::failsOnUnreadableInput()
{
    // The directory's own path covers an entry that exists but cannot be read as a file.
    for (const QString& path : { m_dir.filePath("missing.json"), m_dir.path() }) {
        try {
            ReadFileToStringFSO(path);
            // Reached only when no exception was thrown.
            QFAIL(qPrintable("no error for " + path));
        } catch (const FileError& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(path), error.what());
        }
    }
}

void TestFileText::refusesTextsOverTheLimit()
{
    // Multi-byte characters: the limit counts UTF-16 code units, not bytes.
    const QString path = writeFile(m_dir.filePath("large.json"), QByteArray("\xC3\xA9").repeated(10));
    // The limit includes its own value: exactly 10 units pass, and 9 fails on the same file.
    QCOMPARE(readFileText(path, 10).size(), size_t(10));
    QVERIFY_THROWS_EXCEPTION(FileError, readFileText(path, 9));
}

QTEST_GUILESS_MAIN(TestFileText)
#include "tst_filetext.moc"
