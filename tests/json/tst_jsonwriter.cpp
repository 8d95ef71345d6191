/*
 * Checks WriteJson and EscapeText by turning their UTF-16 output into a QString and comparing it
 * with fixed expected text. writesEachKind builds values through the two local helpers and covers
 * each value kind and nesting. escapeText is data-driven: escapeText_data supplies rows of input
 * and expected output, and QtTest runs them one by one.
 */
#include "TextHelpers.h"

#include "json/JsonWriter.h"

#include <QtTest>

using namespace JSON;

namespace {

// Parses decimal text so the writer's normalised form can be checked: "-0.50" is written as -0.5,
// "-0" as 0, "1e2" as 100, "007" as 7 and "1E-2" as 0.01.
JsonValue number(const char16_t* text)
{
    return JsonValue(Decimal::parse(text));
}

// Wraps one key and value in a single-member map, so each case below isolates how one member is
// written.
JsonValue mapOf(std::u16string key, JsonValue value)
{
    JsonMap map;
    map.add(std::move(key), std::move(value));
    return JsonValue(std::move(map));
}

} // namespace

class TestJsonWriter : public QObject
{
    Q_OBJECT

private slots:
    void writesEachKind();
    void escapeText_data();
    void escapeText();
};

void TestJsonWriter::writesEachKind()
{
    // A default JsonValue writes nothing at all, and inside a map or list it leaves its slot
    // empty, as in {"a":} and [1,].
    QCOMPARE(qs(WriteJson(JsonValue())), QString());
    QCOMPARE(qs(WriteJson(JsonValue(JsonValue::Null {}))), QStringLiteral("null"));
    QCOMPARE(qs(WriteJson(JsonValue(true))), QStringLiteral("true"));
    QCOMPARE(qs(WriteJson(JsonValue(false))), QStringLiteral("false"));
    QCOMPARE(qs(WriteJson(number(u"-0.50"))), QStringLiteral("-0.5"));
    QCOMPARE(qs(WriteJson(number(u"-0"))), QStringLiteral("0"));
    QCOMPARE(qs(WriteJson(JsonValue(JsonMap()))), QStringLiteral("{}"));
    QCOMPARE(qs(WriteJson(JsonValue(JsonList()))), QStringLiteral("[]"));
    QCOMPARE(qs(WriteJson(mapOf(u"a", JsonValue(JsonMap())))), QStringLiteral(R"({"a":{}})"));
    QCOMPARE(qs(WriteJson(mapOf(u"a", JsonValue()))), QStringLiteral(R"({"a":})"));
    // Key text holding ':' and '}' is copied as is, so structural characters in keys get no
    // special handling.
    QCOMPARE(qs(WriteJson(mapOf(u"its:1}", JsonValue()))), QStringLiteral(R"({"its:1}":})"));
    // String values go through escaping, so the quote becomes \" and the slash \/, while the next
    // case expects a key's backslash and quote to be written as given.
    QCOMPARE(qs(WriteJson(mapOf(u"k", JsonValue(std::u16string(u"a\"b/c"))))), QStringLiteral(R"({"k":"a\"b\/c"})"));
    QCOMPARE(qs(WriteJson(mapOf(u"back\\slash\"", JsonValue(true)))), QStringLiteral(R"({"back\slash"":true})"));

    JsonList list;
    list.append(number(u"1"));
    list.append(JsonValue());
    QCOMPARE(qs(WriteJson(JsonValue(std::move(list)))), QStringLiteral("[1,]"));

    JsonMap members;
    // Members are written in the order they were added, z before a, not sorted by key.
    members.add(u"z", number(u"1e2"));
    members.add(u"a", number(u"007"));
    JsonList items;
    items.append(number(u"1E-2"));
    items.append(JsonValue(JsonValue::Null {}));
    items.append(JsonValue(std::move(members)));
    QCOMPARE(qs(WriteJson(mapOf(u"x", JsonValue(std::move(items))))),
        QStringLiteral(R"({"x":[0.01,null,{"z":100,"a":7}]})"));
}

void TestJsonWriter::escapeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << "abc XYZ ~!"
                           << "abc XYZ ~!";
    // Each of these eight characters has a two-character escape, and the slash is escaped too,
    // unlike the apostrophe below.
    QTest::newRow("short escapes") << "\"\\/\b\f\n\r\t"
                                   << R"(\"\\\/\b\f\n\r\t)";
    QTest::newRow("apostrophe stays") << "it's"
                                      << "it's";
    QTest::newRow("nul") << QString(QChar(0)) << R"(\u0000)";
    QTest::newRow("other control") << QString(QChar(0x1F)) << R"(\u001F)";
    QTest::newRow("delete") << QString(QChar(0x7F)) << R"(\u007F)";
    QTest::newRow("latin letter") << QString::fromUtf8("é") << R"(\u00E9)";
    QTest::newRow("euro sign") << QString(QChar(0x20AC)) << R"(\u20AC)";
    // The emoji is two UTF-16 code units, and each is escaped on its own, giving a surrogate pair.
    QTest::newRow("beyond the BMP") << QString::fromUtf8("😀") << R"(\uD83D\uDE00)";
    QTest::newRow("mixed") << QString::fromUtf8("a/é\"z") << R"(a\/\u00E9\"z)";
    QTest::newRow("empty") << ""
                           << "";
}

void TestJsonWriter::escapeText()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(qs(EscapeText(u16(text))), escaped);
}

QTEST_GUILESS_MAIN(TestJsonWriter)
#include "tst_jsonwriter.moc"
