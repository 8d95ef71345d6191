// The strict scanner's walk over the outside of a document, as the records reader drives it: where it
// stops, the steps it knows there, and the answer each ValueStart stop needs.
#include "table/JsonPointer.h"
#include "table/JsonScanner.h"

#include <QTest>

#include <stdexcept>

using Table::JsonScanner;

class TestJsonScanner : public QObject
{
    Q_OBJECT

private slots:
    void strictness_data();
    void strictness();
    void walk_data();
    void walk();
    void answerIsRequired();
    void tookValueGoesOnAfterIt();
};

void TestJsonScanner::strictness_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("offset"); // of the fault; -1: none
    QTest::addColumn<QString>("what");
    // Control characters end at 0x1F: in a short string's byte-by-byte tail and in a long one's
    // eight-byte steps alike. DEL and bytes above are characters like any other.
    QTest::newRow("0x1F, short") << QByteArray("[\"a\x1f\"]") << 3 << "a control character in a string must be escaped";
    QTest::newRow("0x1F, long") << QByteArray("[\"abcdefghij\x1f"
                                              "klmnopqrstuvwxyz\"]")
                                << 12 << "a control character in a string must be escaped";
    QTest::newRow("NUL, long") << QByteArray("[\"abcdefghij\0klmnop\"]", 21) << 12
                               << "a control character in a string must be escaped";
    QTest::newRow("space and DEL") << QByteArray("[\" \x7f abcdefghijklmnop\x7f\"]") << -1 << "";
    QTest::newRow("leading zero") << QByteArray("[01]") << 2 << "invalid number";
    QTest::newRow("overlong UTF-8") << QByteArray("[\"\xe0\x80\x80\"]") << 2 << "invalid UTF-8";
    QTest::newRow("surrogate in UTF-8") << QByteArray("[\"\xed\xa0\x80\"]") << 2 << "invalid UTF-8";
    QTest::newRow("lone surrogate escape") << QByteArray(R"(["\ud800"])") << -1 << "";
}

void TestJsonScanner::strictness()
{
    QFETCH(QByteArray, json);
    QFETCH(int, offset);
    QFETCH(QString, what);
    const auto fault = JsonScanner::findFault(std::string_view(json.data(), static_cast<size_t>(json.size())), true);
    if (offset < 0) {
        QVERIFY2(!fault, fault ? fault->what.c_str() : "");
        return;
    }
    QVERIFY(fault);
    QCOMPARE(fault->offset, static_cast<size_t>(offset));
    QCOMPARE(QString::fromStdString(fault->what), what);
}

// Each stop of a walk that follows objects and passes everything else, written "<pointer" at a start
// and ">pointer" at an end, fed `piece` bytes at a time.
static QString walkOf(const std::string& json, size_t piece)
{
    JsonScanner scanner(JsonScanner::Context::Values, JsonScanner::Strings::Utf8, JsonScanner::TopValues::Stop);
    QStringList stops;
    JsonScanner::Then then;
    size_t given = std::min(piece, json.size());
    for (;;) {
        const JsonScanner::Stop stop = scanner.scan(json.data(), given, given == json.size(), then);
        then = {};
        const QString where = QString::fromStdString(Table::pointerTo(scanner.path()));
        switch (stop.kind) {
        case JsonScanner::Stop::NeedMore:
            given = std::min(given + piece, json.size());
            continue;
        case JsonScanner::Stop::ValueStart:
            stops << "<" + where;
            then = json[stop.offset] == '{' ? JsonScanner::Then::follow() : JsonScanner::Then::pass();
            continue;
        case JsonScanner::Stop::ValueEnd:
            stops << ">" + where;
            continue;
        case JsonScanner::Stop::Fault:
            stops << QStringLiteral("fault at %1: %2").arg(stop.offset).arg(scanner.fault());
            break;
        case JsonScanner::Stop::Done:
            break;
        }
        return stops.join(' ');
    }
}

void TestJsonScanner::walk_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("stops");
    QTest::newRow("members, a passed array")
        << QByteArray(R"({"a":[1,{"x":2}],"b":{"c":"\u00e9"}})") << "< </a >/a </b </b/c >/b/c >/b >";
    QTest::newRow("escaped and repeated names") << QByteArray(R"({"a\/b":1,"~":{"a\"":null},"~":2})")
                                                << "< </a~1b >/a~1b </~0 </~0/a\" >/~0/a\" >/~0 </~0 >/~0 >";
    QTest::newRow("surrogate pair and lone half in a name")
        << QByteArray(R"({"\ud83d\ude00\ud800":1})") << QString::fromUtf8("< </😀\xEF\xBF\xBD >/😀\xEF\xBF\xBD >");
    QTest::newRow("values one after another") << QByteArray("1 {\"a\":true}\n[2]") << "< > < </a >/a > < >";
    QTest::newRow("glued values") << QByteArray("1{}") << "< > fault at 1: expected whitespace before the next value";
    QTest::newRow("fault inside a followed object")
        << QByteArray(R"({"a":1,"b":tru})") << "< </a >/a </b fault at 14: invalid literal";
    QTest::newRow("cut UTF-8 in a name") << QByteArray("{\"\xC3\":1}") << "< fault at 2: invalid UTF-8";
    QTest::newRow("ends inside") << QByteArray(R"({"a":[)") << "< </a fault at 6: the file ends inside a value";
}

void TestJsonScanner::walk()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, stops);
    for (const size_t piece : { size_t(1), size_t(3), size_t(json.size()) })
        QCOMPARE(walkOf(json.toStdString(), piece), stops);
}

// A ValueStart stop with no answer would silently read the value somehow: it throws instead, and an
// answer where none is asked for throws too.
void TestJsonScanner::answerIsRequired()
{
    const std::string json = R"({"a":1})";
    JsonScanner scanner(JsonScanner::Context::Values, JsonScanner::Strings::Utf8, JsonScanner::TopValues::Stop);
    QVERIFY_THROWS_EXCEPTION(std::logic_error, scanner.scan(json.data(), json.size(), true, JsonScanner::Then::pass()));
    QCOMPARE(scanner.scan(json.data(), json.size(), true).kind, JsonScanner::Stop::ValueStart);
    QVERIFY_THROWS_EXCEPTION(std::logic_error, scanner.scan(json.data(), json.size(), true));
    QCOMPARE(scanner.scan(json.data(), json.size(), true, JsonScanner::Then::pass()).kind, JsonScanner::Stop::ValueEnd);
}

// A value read elsewhere (a large array, split as it is read) is not scanned: the scanner goes on after
// it, counting it as an element, and stops at no end of it.
void TestJsonScanner::tookValueGoesOnAfterIt()
{
    const std::string json = R"([{"a":[9,9,9]},{"b":1}])";
    JsonScanner scanner(JsonScanner::Context::Values, JsonScanner::Strings::Utf8, JsonScanner::TopValues::Stop);
    auto scan = [&](JsonScanner::Then then = {}) { return scanner.scan(json.data(), json.size(), true, then); };
    QCOMPARE(scan().kind, JsonScanner::Stop::ValueStart);
    QCOMPARE(scan(JsonScanner::Then::follow()).kind, JsonScanner::Stop::ValueStart); // /0
    QCOMPARE(scan(JsonScanner::Then::follow()).kind, JsonScanner::Stop::ValueStart); // /0/a
    QCOMPARE(Table::pointerTo(scanner.path()), "/0/a");
    const size_t afterArray = json.find(']') + 1;
    JsonScanner::Stop stop = scan(JsonScanner::Then::took(afterArray));
    QCOMPARE(stop.kind, JsonScanner::Stop::ValueEnd); // /0
    QCOMPARE(Table::pointerTo(scanner.path()), "/0");
    stop = scan();
    QCOMPARE(stop.kind, JsonScanner::Stop::ValueStart);
    QCOMPARE(Table::pointerTo(scanner.path()), "/1");
}

QTEST_GUILESS_MAIN(TestJsonScanner)
#include "tst_jsonscanner.moc"
