/*
 * Checks that Decimal::parse reads number text with an optional sign, point and exponent, and that
 * toString writes the value back in plain form. Bad or out-of-range text must raise a RuntimeError
 * carrying a given number. u16 and qs convert between QString and the std::u16string used by the
 * JSON code. The accepted rows pin down the range: a coefficient of at most
 * 79228162514264337593543950335, which is 2^96 − 1, and at most 28 digits after the point, with
 * extra digits rounded half to even.
 */
#include "TextHelpers.h"

#include "json/Decimal.h"
#include "json/Error.h"

#include <QtTest>

using JSON::Decimal;

class TestDecimal : public QObject
{
    Q_OBJECT

private slots:
    void parsesAndWritesPlainDecimal_data();
    void parsesAndWritesPlainDecimal();
    void rejects_data();
    void rejects();
};

void TestDecimal::parsesAndWritesPlainDecimal_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    // The written form has no exponent, no leading zeros, no trailing fraction zeros and no point
    // with nothing after it. A minus sign on zero is dropped.
    QTest::newRow("integer") << "42"
                             << "42";
    QTest::newRow("exponent") << "1e2"
                              << "100";
    QTest::newRow("plus and exponent") << "+1e2"
                                       << "100";
    QTest::newRow("trailing zero dropped") << "1.50"
                                           << "1.5";
    QTest::newRow("leading zeros") << "007"
                                   << "7";
    QTest::newRow("negative exponent") << "1E-2"
                                       << "0.01";
    QTest::newRow("negative fraction") << "-0.50"
                                       << "-0.5";
    QTest::newRow("negative zero") << "-0"
                                   << "0";
    QTest::newRow("negative zero fraction") << "-0.000"
                                            << "0";
    QTest::newRow("point first") << ".5"
                                 << "0.5";
    QTest::newRow("point last") << "5."
                                << "5";
    QTest::newRow("exponent with plus") << "2.5E+3"
                                        << "2500";
    // Zero stays zero whatever the exponent, so this is not an overflow.
    QTest::newRow("zero with huge exponent") << "0e999999999999999999"
                                             << "0";
    QTest::newRow("many leading zeros") << "0000000000000000000000000000000000012.5"
                                        << "12.5";
    QTest::newRow("largest coefficient") << "79228162514264337593543950335"
                                         << "79228162514264337593543950335";
    QTest::newRow("largest negative") << "-79228162514264337593543950335"
                                      << "-79228162514264337593543950335";
    // e28 moves the point 28 places, giving the largest coefficient exactly.
    QTest::newRow("largest with exponent") << "7.9228162514264337593543950335e28"
                                           << "79228162514264337593543950335";
    QTest::newRow("fraction of largest") << "7922816251426433759354395033.5"
                                         << "7922816251426433759354395033.5";
    // Keeping the .6 would make the coefficient 79228162514264337593543950336, one past the
    // largest, so the fraction is rounded away and the integer part rounds up to …034.
    QTest::newRow("fraction past largest rounds") << "7922816251426433759354395033.6"
                                                  << "7922816251426433759354395034";
    // Here the half is dropped, because rounding up would give a coefficient past the largest.
    QTest::newRow("largest plus a half stays") << "79228162514264337593543950335.5"
                                               << "79228162514264337593543950335";
    QTest::newRow("scale 28") << "0.0000000000000000000000000001"
                              << "0.0000000000000000000000000001";
    QTest::newRow("beyond scale 28 rounds up") << "0.00000000000000000000000000016"
                                               << "0.0000000000000000000000000002";
    // A half in the last place rounds to the even digit: 0.5 of the last unit goes to 0, while 1.5
    // goes to 2. Any digit after the 5 rounds up.
    QTest::newRow("half below scale 28 to even") << "0.00000000000000000000000000005"
                                                 << "0";
    QTest::newRow("half above odd to even") << "0.00000000000000000000000000015"
                                            << "0.0000000000000000000000000002";
    QTest::newRow("half with tail rounds up") << "0.000000000000000000000000000050001"
                                              << "0.0000000000000000000000000001";
    // A value too small for 28 fraction digits becomes 0 rather than an error.
    QTest::newRow("far too small") << "1e-40"
                                   << "0";
    // 32 fraction digits are rounded to 28: …56789 followed by 012 becomes …5679.
    QTest::newRow("long fraction rounds") << "0.12345678901234567890123456789012"
                                          << "0.1234567890123456789012345679";
    // Only 29 significant digits are kept: the 1 plus 28 fraction digits.
    QTest::newRow("long mantissa to 29 digits") << "1.2345678901234567890123456789012"
                                                << "1.2345678901234567890123456789";
    // With 28 integer digits, one fraction digit remains, so .25 and .35 round to the even digits
    // .2 and .4.
    QTest::newRow("half to even down") << "1234567890123456789012345678.25"
                                       << "1234567890123456789012345678.2";
    QTest::newRow("half to even up") << "1234567890123456789012345678.35"
                                     << "1234567890123456789012345678.4";
    QTest::newRow("exponent cancels fraction") << "1.5e1"
                                               << "15";
    QTest::newRow("exponent leaves fraction") << "123e-2"
                                              << "1.23";
}

void TestDecimal::parsesAndWritesPlainDecimal()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QCOMPARE(qs(Decimal::parse(u16(text)).toString()), written);
}

void TestDecimal::rejects_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("error");
    // Malformed text gives number 13: a lone sign or point, a second point or sign, or an exponent
    // without digits. Values past the largest coefficient give 6, including exponents that push
    // the digits too far.
    QTest::newRow("empty") << "" << 13;
    QTest::newRow("lone minus") << "-" << 13;
    QTest::newRow("lone plus") << "+" << 13;
    QTest::newRow("lone point") << "." << 13;
    QTest::newRow("two points") << "1.2.3" << 13;
    QTest::newRow("trailing sign") << "1-" << 13;
    QTest::newRow("doubled sign") << "--1" << 13;
    QTest::newRow("exponent without digits") << "1e" << 13;
    QTest::newRow("exponent sign only") << "1e+" << 13;
    QTest::newRow("exponent alone") << "e5" << 13;
    QTest::newRow("point in exponent") << "1e2.5" << 13;
    QTest::newRow("one past largest") << "79228162514264337593543950336" << 6;
    // 30 digits exceed the 29 allowed, and even the exponent 29 on 1 gives a 30-digit value.
    QTest::newRow("thirty digits") << "100000000000000000000000000000" << 6;
    QTest::newRow("exponent too large") << "1e29" << 6;
    QTest::newRow("huge exponent") << "1e999999999999999999999" << 6;
    // A fraction does not save an integer part that is already past the largest coefficient.
    QTest::newRow("integer part too large with fraction") << "79228162514264337593543950336.1" << 6;
}

void TestDecimal::rejects()
{
    QFETCH(QString, text);
    QFETCH(int, error);
    try {
        Decimal::parse(u16(text));
        // Reached only if parse returns; QFAIL ends the test here.
        QFAIL("no error raised");
    } catch (const RuntimeError& e) {
        QCOMPARE(static_cast<int>(e.number()), error);
    }
}

QTEST_GUILESS_MAIN(TestDecimal)
#include "tst_decimal.moc"
