/*
 * Pins down cStringBuilder's contract. Capacity grows in whole chunks of ChunkSize, 8192 by
 * default, and stays zero until text arrives. Insert and Remove take 0-based indexes, while Find
 * returns 1-based positions or 0. Bad arguments raise RuntimeError with a number and leave the
 * content untouched. Each test builds a fresh builder, so no state passes between tests, and each
 * _data method feeds rows to the test of the same name.
 */
#include "TextHelpers.h"

#include "json/Error.h"
#include "json/StringBuilder.h"

#include <QtTest>

class TestStringBuilder : public QObject
{
    Q_OBJECT

private slots:
    void newBuilderIsEmpty();
    void appendGrowsInWholeChunks_data();
    void appendGrowsInWholeChunks();
    void appendNLAddsCrLf();
    void insertAndRemove_data();
    void insertAndRemove();
    void outOfRangeLeavesContent_data();
    void outOfRangeLeavesContent();
    void find_data();
    void find();
    void heapMinimizeKeepsOneChunk();
    void theStringReplacesContent();
    void chunkSizeWrite_data();
    void chunkSizeWrite();
};

void TestStringBuilder::newBuilderIsEmpty()
{
    cStringBuilder sb;
    QCOMPARE(sb.Length(), 0);
    QCOMPARE(sb.Capacity(), 0);
    QCOMPARE(sb.ChunkSize(), 8192);
    QCOMPARE(qs(sb.toString()), QString());
}

// Capacity is the length rounded up to a multiple of the chunk: 8193 needs two chunks, 16384, and
// 20000 needs three, 3 x 8192 = 24576, while empty text allocates nothing.
void TestStringBuilder::appendGrowsInWholeChunks_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("capacity");
    QTest::newRow("nothing") << 0 << 0;
    QTest::newRow("three characters") << 3 << 8192;
    QTest::newRow("one chunk exactly") << 8192 << 8192;
    QTest::newRow("one past a chunk") << 8193 << 16384;
    QTest::newRow("twenty thousand") << 20000 << 24576;
}

void TestStringBuilder::appendGrowsInWholeChunks()
{
    QFETCH(int, length);
    QFETCH(int, capacity);
    cStringBuilder sb;
    std::u16string text;
    // Cycles through the alphabet so that content misplaced at a chunk boundary fails the
    // comparison below.
    for (int i = 0; i < length; ++i)
        text += static_cast<char16_t>(u'a' + i % 26);
    sb.Append(text);
    QCOMPARE(sb.Length(), length);
    QCOMPARE(sb.Capacity(), capacity);
    QVERIFY(sb.toString() == text);
}

void TestStringBuilder::appendNLAddsCrLf()
{
    cStringBuilder sb;
    // AppendNL adds its text followed by CR LF, so the next append starts after "\r\n".
    sb.AppendNL(u"ab");
    sb.AppendByVal(u"c");
    QCOMPARE(qs(sb.toString()), QStringLiteral("ab\r\nc"));
}

void TestStringBuilder::insertAndRemove_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("expected");
    // Indexes are 0-based, and inserting at 3, the length of "abc", appends at the end; removing
    // zero characters at the end is allowed.
    QTest::newRow("insert at start") << "insert" << 0 << 0 << "xabc";
    QTest::newRow("insert inside") << "insert" << 3 << 0 << "abcx";
    QTest::newRow("remove one inside") << "remove" << 1 << 1 << "ac";
    QTest::newRow("remove nothing at end") << "remove" << 3 << 0 << "abc";
    QTest::newRow("remove all") << "remove" << 0 << 3 << "";
}

void TestStringBuilder::insertAndRemove()
{
    QFETCH(QString, operation);
    QFETCH(int, index);
    QFETCH(int, length);
    QFETCH(QString, expected);
    cStringBuilder sb;
    sb.Append(u"abc");
    if (operation == "insert")
        sb.InsertByVal(index, u"x");
    else
        sb.Remove(index, length);
    QCOMPARE(qs(sb.toString()), expected);
    // These edits stay inside the one chunk that Append took, so capacity is unchanged.
    QCOMPARE(sb.Capacity(), 8192);
}

void TestStringBuilder::outOfRangeLeavesContent_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("length");
    // Insert accepts indexes 0 through the length, so 4 fails. Remove fails when index plus length
    // passes the end (2+2 > 3), when the index is past the end, or when either value is negative.
    QTest::newRow("insert past end") << "insert" << 4 << 0;
    QTest::newRow("insert negative") << "insert" << -1 << 0;
    QTest::newRow("remove past end") << "remove" << 2 << 2;
    QTest::newRow("remove from past end") << "remove" << 4 << 0;
    QTest::newRow("remove negative length") << "remove" << 1 << -1;
    QTest::newRow("remove negative index") << "remove" << -1 << 1;
}

void TestStringBuilder::outOfRangeLeavesContent()
{
    QFETCH(QString, operation);
    QFETCH(int, index);
    QFETCH(int, length);
    cStringBuilder sb;
    sb.Append(u"abc");
    try {
        if (operation == "insert")
            sb.Insert(index, u"x");
        else
            sb.Remove(index, length);
        QFAIL("no error raised");
    } catch (const RuntimeError& error) {
        // Every row raises number 9 from both methods, and the check after the catch shows that a
        // failed call changes nothing.
        QCOMPARE(static_cast<int>(error.number()), 9);
    }
    QCOMPARE(qs(sb.toString()), QStringLiteral("abc"));
}

void TestStringBuilder::find_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("toFind");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("compare");
    QTest::addColumn<int>("expected");
    // Results are 1-based positions of the match, or 0 for none; compare 1 ignores case and
    // compare 0 matches exactly.
    QTest::newRow("inside") << "abc"
                            << "b" << 0 << 0 << 2;
    QTest::newRow("on the last character") << "abc"
                                           << "c" << 0 << 0 << 3;
    QTest::newRow("ignoring case") << "abc"
                                   << "B" << 1 << 1 << 2;
    QTest::newRow("case differs") << "abc"
                                  << "B" << 1 << 0 << 0;
    // Start is 1-based too, and a match beginning at start counts: from 2 or from 3 in "abab", the
    // second "ab" is found at 3. A start below 1 searches from the beginning, while a start past
    // the length finds nothing, as does an empty search text.
    QTest::newRow("from a later start") << "abab"
                                        << "ab" << 2 << 0 << 3;
    QTest::newRow("start is the match") << "abab"
                                        << "ab" << 3 << 0 << 3;
    QTest::newRow("negative start") << "abc"
                                    << "a" << -5 << 0 << 1;
    QTest::newRow("start past content") << "abc"
                                        << "a" << 4 << 0 << 0;
    QTest::newRow("runs past content") << "abc"
                                       << "cd" << 1 << 0 << 0;
    QTest::newRow("empty text") << "abc"
                                << "" << 1 << 0 << 0;
    // Case folding covers non-ASCII letters, so é matches É at position 2.
    QTest::newRow("non-ASCII ignoring case") << QString::fromUtf8("xÉy") << QString::fromUtf8("é") << 1 << 1 << 2;
}

void TestStringBuilder::find()
{
    QFETCH(QString, content);
    QFETCH(QString, toFind);
    QFETCH(int, start);
    QFETCH(int, compare);
    QFETCH(int, expected);
    cStringBuilder sb;
    sb.Append(u16(content));
    QCOMPARE(sb.Find(u16(toFind), start, compare), expected);
}

void TestStringBuilder::heapMinimizeKeepsOneChunk()
{
    cStringBuilder sb;
    const std::u16string text(20000, u'x');
    sb.Append(text);
    // Removing 19000 of 20000 characters leaves 1000 in a capacity of 24576, and "yz" then brings
    // the length to 1002.
    sb.Remove(0, 19000);
    sb.Append(u"yz"); // stale characters after the content must not show
    // HeapMinimize shrinks capacity to the fewest whole chunks that hold the length: 1002 fits in
    // one, 8192.
    sb.HeapMinimize();
    QCOMPARE(sb.Capacity(), 8192);
    QCOMPARE(qs(sb.toString()), QString(1000, 'x') + "yz");
    // Position 1002 holds "z", so finding "x" from there returns 0: the search stops at the length
    // and never sees the x's left beyond it.
    QCOMPARE(sb.Find(u"x", 1002, 0), 0);

    cStringBuilder empty;
    empty.Append(u"abc");
    empty.Remove(0, 3);
    // With no content HeapMinimize still keeps one chunk, unlike TheString with empty text or
    // Clear, which both drop capacity to 0.
    empty.HeapMinimize();
    QCOMPARE(empty.Capacity(), 8192);
}

void TestStringBuilder::theStringReplacesContent()
{
    cStringBuilder sb;
    sb.Append(std::u16string(9000, u'a'));
    // Replacing the content with shorter text keeps the two chunks that 9000 characters needed.
    sb.TheString(u"short");
    QCOMPARE(qs(sb.toString()), QStringLiteral("short"));
    QCOMPARE(sb.Capacity(), 16384);

    sb.TheString(u"");
    QCOMPARE(sb.Length(), 0);
    QCOMPARE(sb.Capacity(), 0);

    // With a chunk of 10, the 21 characters below need three chunks, 30.
    sb.ChunkSize(10);
    sb.TheString(u"0123456789abcdefghij!");
    QCOMPARE(sb.Capacity(), 30);
    sb.Clear();
    QCOMPARE(sb.Capacity(), 0);
    QCOMPARE(sb.Length(), 0);
}

void TestStringBuilder::chunkSizeWrite_data()
{
    QTest::addColumn<int>("chunkSize");
    QTest::addColumn<int>("error");
    QTest::newRow("small chunk") << 2 << 0;
    // Zero and negative sizes raise 5, and either way the size stays 8192. 1073741823 doubles to
    // 2147483646, which fits in an int, while doubling 1073741824 would pass INT_MAX, so it raises
    // 6.
    QTest::newRow("zero refused") << 0 << 5;
    QTest::newRow("negative refused") << -8 << 5;
    QTest::newRow("largest that doubles") << 1073741823 << 0;
    QTest::newRow("doubling overflows") << 1073741824 << 6;
}

void TestStringBuilder::chunkSizeWrite()
{
    QFETCH(int, chunkSize);
    QFETCH(int, error);
    cStringBuilder sb;
    int raised = 0;
    try {
        sb.ChunkSize(chunkSize);
    } catch (const RuntimeError& e) {
        raised = static_cast<int>(e.number());
    }
    QCOMPARE(raised, error);
    QCOMPARE(sb.ChunkSize(), error ? 8192 : chunkSize);
    // With a chunk of 2, five characters need three chunks (6), and inserting two more makes 7, so
    // capacity rises to 8.
    if (chunkSize == 2) {
        sb.Append(u"abcde");
        QCOMPARE(sb.Capacity(), 6);
        sb.Insert(2, u"XY");
        QCOMPARE(qs(sb.toString()), QStringLiteral("abXYcde"));
        QCOMPARE(sb.Capacity(), 8);
    }
}

QTEST_GUILESS_MAIN(TestStringBuilder)
#include "tst_stringbuilder.moc"
