/*
 * Pins down how JSON::Reader reads text one value at a time. Each ReadJsonText call starts at the
 * 1-based position it is given, moves the position past what it read, and returns a value or none;
 * ReadErrors then gives that call's log entries. readAll replays those calls into a Transcript,
 * which the table-driven tests compare with expected values and logs. The rows record exactly what
 * the reader gives for quotes, comments, bad literals, deep nesting and duplicate keys, and values
 * are written back in compact form with JSON::WriteJson.
 */
#include "TextHelpers.h"

#include "json/JsonReader.h"
#include "json/JsonWriter.h"

#include <QtTest>

using JSON::Reader;

namespace {

// What successive ReadJsonText calls give: each value written compactly ("none" when no value came
// back, which ends the sequence) and the error log after each call.
struct Transcript
{
    QStringList values;
    QStringList errors;
};

// maxCalls caps the loop, so input that never gives none cannot hang the test.
Transcript readAll(const std::u16string& text, int maxCalls = 100)
{
    Transcript transcript;
    Reader reader(text);
    int32_t position = 1;
    for (int call = 0; call < maxCalls; ++call) {
        const auto value = reader.ReadJsonText(position);
        transcript.values << (value ? qs(JSON::WriteJson(*value)) : QStringLiteral("none"));
        // Errors are fetched after every call. The expected lists keep each call's entries apart,
        // with "" for a call that logged nothing.
        transcript.errors << qs(reader.ReadErrors());
        if (!value)
            break;
    }
    return transcript;
}

} // namespace

class TestJsonReader : public QObject
{
    Q_OBJECT

private slots:
    void readsValueByValue_data();
    void readsValueByValue();
    void leavesPositionJustPastWhatItRead();
    void invalidLiteralEndsTheArray_data();
    void invalidLiteralEndsTheArray();
    void deepNestingIsAFailure_data();
    void deepNestingIsAFailure();
    void duplicateKeyInLargeMap();
    void stringEscapes_data();
    void stringEscapes();
};

void TestJsonReader::readsValueByValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("errors");

    const QString none = "none";
    const QString invalid = "Invalid JSON";
    // Each call stops at a comma between members, and the next call starts there, so the text
    // comes back as smaller objects. The nested "b" ends after its first member, and "y" then
    // comes back on its own. The last call, with only the end left, gives none and logs "Invalid
    // JSON".
    QTest::newRow("worked example") << R"({"a":1,"b":{"x":true,"y":null},"c":[1,2]})"
                                    << QStringList { R"({"a":1})", R"({"b":{"x":true}})", R"({"y":null})",
                                           R"({"c":[1,2]})", none }
                                    << QStringList { "", "", "", "", invalid };
    QTest::newRow("empty object") << "{}" << QStringList { "{}", none } << QStringList { "", invalid };
    QTest::newRow("empty array") << "[]" << QStringList { "[]", none } << QStringList { "", invalid };
    QTest::newRow("lone brace") << "{" << QStringList { none } << QStringList { invalid };
    // Blanks before a value are skipped, but a brace with nothing after it gives no value.
    QTest::newRow("blanks and brace") << " \t {" << QStringList { none } << QStringList { invalid };
    QTest::newRow("empty text") << "" << QStringList { none } << QStringList { invalid };
    QTest::newRow("document and line break") << "{\"a\":1}\r\n"
                                             << QStringList { R"({"a":1})", none } << QStringList { "", invalid };
    QTest::newRow("two members") << R"({"a":1,"b":2})" << QStringList { R"({"a":1})", R"({"b":2})", none }
                                 << QStringList { "", "", invalid };
    // A comma right before the closing brace yields an empty object on the next call.
    QTest::newRow("trailing comma") << R"({"a":1,})" << QStringList { R"({"a":1})", "{}", none }
                                    << QStringList { "", "", invalid };
    // Without a comma, the second "a" is read into the same object, found to be a duplicate, and
    // the object ends with what it already had.
    QTest::newRow("duplicate key without comma")
        << R"({"a":1 "a":2})" << QStringList { R"({"a":1})", none } << QStringList { "Duplicate key: a\r\n", invalid };
    QTest::newRow("single quotes") << "{'a':'x'}" << QStringList { R"({"a":"x"})", none }
                                   << QStringList { "", invalid };
    QTest::newRow("unquoted name") << R"({a:"x"})" << QStringList { R"({"a":"x"})", none }
                                   << QStringList { "", invalid };
    // Blanks inside a name are dropped. An apostrophe inside a double-quoted name throws the
    // reading off: the rest becomes the name its:1}, and the log reports a missing brace.
    QTest::newRow("blank in name") << R"({"first name":1})" << QStringList { R"({"firstname":1})", none }
                                   << QStringList { "", invalid };
    QTest::newRow("apostrophe in name") << R"({"it's":1})" << QStringList { R"({"its:1}":})", none }
                                        << QStringList { "Missing '}': {\"it's\":1}\r\n", invalid };
    // The missing colon is logged at position 6, where the 1 stands, and the member is still read.
    QTest::newRow("name without colon") << R"({"a" 1})" << QStringList { R"({"a":1})", none }
                                        << QStringList { "Invalid Key at position 6 : a\r\n", invalid };
    // Block and line comments are skipped like blanks, and so are a lone / or * between tokens.
    QTest::newRow("block comment") << R"({/* c */ "a":1})" << QStringList { R"({"a":1})", none }
                                   << QStringList { "", invalid };
    QTest::newRow("line comment") << "{\"a\":1 // c\n}" << QStringList { R"({"a":1})", none }
                                  << QStringList { "", invalid };
    QTest::newRow("lone slash and star between tokens")
        << R"({"a":/1*})" << QStringList { R"({"a":1})", none } << QStringList { "", invalid };
    // Parentheses around the value are skipped.
    QTest::newRow("parentheses") << R"(({"a":1}))" << QStringList { R"({"a":1})", none } << QStringList { "", invalid };
    QTest::newRow("escapes") << R"({"a":"x\/y\u00e9\q"})" << QStringList { R"({"a":"x\/y\u00E9q"})", none }
                             << QStringList { "", invalid };
    // An unclosed string runs to the end of the text. The value keeps it, and the log shows the
    // text from the opening brace.
    QTest::newRow("unclosed string") << R"({"a":"abc)" << QStringList { R"({"a":"abc"})", none }
                                     << QStringList { "Missing '}': {\"a\":\"abc\r\n", invalid };
    QTest::newRow("plus and exponent") << R"({"a":+1e2})" << QStringList { R"({"a":100})", none }
                                       << QStringList { "", invalid };
    // A number that cannot be read drops its member and logs a type mismatch under the member's
    // name.
    QTest::newRow("lone minus") << R"({"a":-})" << QStringList { "{}", none }
                                << QStringList { "Type mismatch: a\r\n", invalid };
    // 1e40 is past the decimal range, so the log says Overflow instead.
    QTest::newRow("number overflow") << R"({"a":1e40})" << QStringList { "{}", none }
                                     << QStringList { "Overflow: a\r\n", invalid };
    // The final 2 is not taken as a number, and the written list shows an empty slot after 1.
    QTest::newRow("number cut off by the end")
        << "[1,2" << QStringList { "[1,]", none } << QStringList { "Missing ']': [1,2\r\n", invalid };
    // A comma before ] logs the ] as a type mismatch, while a comma after [ is skipped without an
    // entry.
    QTest::newRow("comma before closing bracket")
        << "[1,]" << QStringList { "[1]", none } << QStringList { "Type mismatch: ]\r\n", invalid };
    QTest::newRow("comma after opening bracket")
        << "[,1]" << QStringList { "[1]", none } << QStringList { "", invalid };
    // The first call ends inside the first record's second member. The rest comes back as
    // fragments over five more calls.
    QTest::newRow("array of records") << R"([{"a":1,"b":"x"},{"a":2,"b":"y"}])"
                                      << QStringList { R"([{"a":1},"b"])", "{}", "{}", R"({"{a":2})", R"({"b":"y"})",
                                             none }
                                      << QStringList { "Type mismatch: :\"x\"},{\"a\":2,\"b\":\"y\"\r\n",
                                             "Invalid Key at position 16 : x\r\nType mismatch: x\r\n", "", "", "",
                                             invalid };
    // A failure in a nested object is logged for the inner name and again for the enclosing
    // member, and the outer object is cut short.
    QTest::newRow("failure travels up") << R"({"a":{"b":-},"c":1})"
                                        << QStringList { R"({"a":{}})", "{}", R"({"c":1})", none }
                                        << QStringList { "Type mismatch: b\r\nType mismatch: a\r\n", "", "", invalid };
    // A literal that does not spell true is read as false and logged, and the rest is then read as
    // a name. A bad null leaves an empty value. A literal that starts with true but goes on is
    // taken as true without a literal error.
    QTest::newRow("invalid boolean")
        << R"({"a":tru})" << QStringList { R"({"a":false,"tru}":})", none }
        << QStringList { "Invalid Boolean at position 6 : tru}\r\nMissing '}': {\"a\":tru}\r\n", invalid };
    QTest::newRow("invalid null") << R"({"a":nul,"b":1})" << QStringList { R"({"a":,"nul,b":1})", none }
                                  << QStringList { "Invalid null value at position 6 : nul,\"b\":1}\r\n", invalid };
    QTest::newRow("literal prefix only compared") << R"({"a":trueX})" << QStringList { R"({"a":true,"X}":})", none }
                                                  << QStringList { "Missing '}': {\"a\":trueX}\r\n", invalid };
    QTest::newRow("nested array") << R"({"a":[1]})" << QStringList { R"({"a":[1]})", none }
                                  << QStringList { "", invalid };
    // A first character other than an opening bracket is read as though it were {.
    QTest::newRow("anything else is read as an object")
        << R"(x"a":1})" << QStringList { R"({"a":1})", none } << QStringList { "", invalid };
    // A trailing x is never read, so no entry is logged for it.
    QTest::newRow("last character alone is not read")
        << R"({"a":1}x)" << QStringList { R"({"a":1})", none } << QStringList { "", invalid };
}

void TestJsonReader::readsValueByValue()
{
    QFETCH(QString, text);
    QFETCH(QStringList, values);
    QFETCH(QStringList, errors);
    const Transcript transcript = readAll(u16(text));
    QCOMPARE(transcript.values, values);
    QCOMPARE(transcript.errors, errors);
}

void TestJsonReader::leavesPositionJustPastWhatItRead()
{
    // The text is 41 characters long, so 42 is one past its end, and the call that gives none
    // leaves the position there.
    const std::u16string text = uR"({"a":1,"b":{"x":true,"y":null},"c":[1,2]})";
    Reader reader(text);
    int32_t position = 1;
    QList<int> positions;
    while (reader.ReadJsonText(position))
        positions << position;
    // On the comma after 1, on the comma after true, on the inner closing brace, past the end.
    QCOMPARE(positions, (QList<int> { 7, 21, 31, 42 }));
    QCOMPARE(position, 42);
}

void TestJsonReader::invalidLiteralEndsTheArray_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<int>("position");
    // An invalid literal ends the array with the elements read so far, and the position is left on
    // the literal's first character. A failed boolean still adds false.
    QTest::newRow("boolean") << "[1,tru,2]"
                             << "[1,false]"
                             << "Invalid Boolean at position 4 : tru,2]\r\n"
                             << 4;
    QTest::newRow("null") << "[nul]"
                          << "[]"
                          << "Invalid null value at position 2 : nul]\r\n"
                          << 2;
    // Each enclosing array meets the same literal in turn and ends there too.
    QTest::newRow("nested") << "[[f]]"
                            << "[[false],false]"
                            << "Invalid Boolean at position 3 : f]]\r\nInvalid Boolean at position 3 : f]]\r\n"
                            << 3;
}

void TestJsonReader::invalidLiteralEndsTheArray()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(QString, errors);
    QFETCH(int, position);
    const std::u16string input = u16(text);
    Reader reader(input);
    int32_t at = 1;
    const auto read = reader.ReadJsonText(at);
    QVERIFY(read.has_value());
    QCOMPARE(qs(JSON::WriteJson(*read)), value);
    QCOMPARE(qs(reader.ReadErrors()), errors);
    QCOMPARE(at, position);
    // Reading the same text again from the start must still end in none.
    QCOMPARE(readAll(input).values.last(), QStringLiteral("none"));
}

void TestJsonReader::deepNestingIsAFailure_data()
{
    QTest::addColumn<QString>("opening");
    QTest::addColumn<int>("levels");
    QTest::newRow("arrays") << "[" << 100000;
    QTest::newRow("objects") << "{\"a\":" << 100000;
    // Exactly maxDepth levels must not trip the limit, while 100000 levels must.
    QTest::newRow("arrays at the limit") << "[" << Reader::maxDepth;
}

void TestJsonReader::deepNestingIsAFailure()
{
    QFETCH(QString, opening);
    QFETCH(int, levels);
    std::u16string text;
    for (int i = 0; i < levels; ++i)
        text += u16(opening);
    Reader reader(text);
    int32_t position = 1;
    auto first = reader.ReadJsonText(position);
    QVERIFY(first.has_value());
    const QString errors = qs(reader.ReadErrors());
    // Past the limit, the first read still gives a value, and the log opens with these entries and
    // holds one per level of the limit.
    if (levels > Reader::maxDepth) {
        QVERIFY2(errors.startsWith("Nesting too deep: "), qPrintable(errors.left(80)));
        QCOMPARE(errors.count("Nesting too deep: "), Reader::maxDepth);
    } else {
        QVERIFY2(!errors.contains("Nesting too deep"), qPrintable(errors.left(80)));
    }
    // The rest reads on to the end, call by call, and every value can be written.
    int calls = 1;
    // Each later call must give a value that can be written, and there can be no more calls than
    // levels, which also keeps the loop finite.
    while (auto value = reader.ReadJsonText(position)) {
        QVERIFY(!JSON::WriteJson(*value).empty());
        QVERIFY(++calls <= levels);
    }
}

void TestJsonReader::duplicateKeyInLargeMap()
{
    // 1000 members are separated by blanks only, followed by a repeat of k500 and a new k1000.
    std::u16string text = u"{";
    for (int i = 0; i < 1000; ++i)
        text += u"\"k" + u16(QString::number(i)) + u"\":" + u16(QString::number(i)) + u" ";
    text += u"\"k500\":0 \"k1000\":1}";
    Reader reader(text);
    int32_t position = 1;
    const auto value = reader.ReadJsonText(position);
    QVERIFY(value.has_value());
    // The duplicate ends the object, so k1000 is never added and the map keeps k0 to k999. Only
    // one duplicate is logged.
    QCOMPARE(value->map().size(), size_t { 1000 });
    QCOMPARE(qs(WriteJson(*value->map().find(u"k999"))), QStringLiteral("999"));
    QCOMPARE(qs(reader.ReadErrors()), QStringLiteral("Duplicate key: k500\r\n"));
}

void TestJsonReader::stringEscapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short escapes") << R"("\"\'\\\/\b\f\n\r\t")" << QString("\"'\\/\b\f\n\r\t");
    QTest::newRow("unknown escape reads the character") << R"("\q\A")"
                                                        << "qA";
    QTest::newRow("apostrophe string holds double quote") << R"('a"b')"
                                                          << "a\"b";
    QTest::newRow("double quote string holds apostrophe") << R"("a'b")"
                                                          << "a'b";
    QTest::newRow("unicode upper and lower") << R"("\u00e9\u00C9")" << QString::fromUtf8("éÉ");
    QTest::newRow("unicode with blanks") << "\"\\u\t4\n1\""
                                         << "A";
    QTest::newRow("unicode stops at non-digit") << R"("\u4x12")" << QString(QChar(0x4));
    QTest::newRow("unicode without digits") << R"("\uxyzwab")" << QString(QChar(0)) + "ab";
    QTest::newRow("unicode runs over the quote") << R"("\u41"xy"z)"
                                                 << "Ay";
    // A lone high surrogate and raw control characters are kept as they are.
    QTest::newRow("lone surrogate kept") << R"("\uD800")" << QString(QChar(0xD800));
    QTest::newRow("control characters kept") << "\"a\tb\nc\""
                                             << "a\tb\nc";
    // A backslash right before the end adds nothing.
    QTest::newRow("backslash at the end") << R"("ab\)"
                                          << "ab";
}

void TestJsonReader::stringEscapes()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The string is the first element of an unclosed array, so each row tests string reading
    // alone.
    std::u16string input = u"[";
    input += u16(text);
    Reader reader(input);
    int32_t position = 1;
    const auto value = reader.ReadJsonText(position);
    QVERIFY(value.has_value());
    QVERIFY(value->list().size() >= 1);
    QCOMPARE(qs(value->list()[0].text()), expected);
}

QTEST_GUILESS_MAIN(TestJsonReader)
#include "tst_jsonreader.moc"
