/*
 * Table-driven checks of the Numbers helpers: reading the leading number from text, half-to-even
 * rounding, range-checked conversion to int16_t, general number formatting, and a form padded for
 * the sign. Each test function passes its data rows straight to one helper. No test needs a
 * running application, so QTEST_APPLESS_MAIN is used.
 */
#include "platform/Numbers.h"

#include <QtTest>

#include <cmath>

class tst_Numbers : public QObject
{
    Q_OBJECT

private slots:
    void leadingNumber_data();
    void leadingNumber();
    void roundHalfEven_data();
    void roundHalfEven();
    void toInt16Range();
    void generalNumber_data();
    void generalNumber();
    void signedNumber();
};

void tst_Numbers::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");

    QTest::newRow("plain") << "42" << 42.0;
    QTest::newRow("leading spaces and sign") << "   -7.5" << -7.5;
    QTest::newRow("plus sign") << "+3" << 3.0;
    // Parsing stops at the first character that cannot extend the number and keeps what came
    // before it: 12abc gives 12, 1.2.3 gives 1.2, and 1,000 gives 1 because commas are not read.
    QTest::newRow("stops at letter") << "12abc" << 12.0;
    QTest::newRow("trailing point") << "5." << 5.0;
    QTest::newRow("only fraction") << ".25" << 0.25;
    QTest::newRow("exponent") << "1.5E3x" << 1500.0;
    QTest::newRow("negative exponent") << "25e-1" << 2.5;
    // An exponent marker with no digits after it is dropped rather than treated as an error: 7e
    // and 7e+ both give 7.
    QTest::newRow("incomplete exponent") << "7e" << 7.0;
    QTest::newRow("exponent sign only") << "7e+" << 7.0;
    // Text with no digits at all gives 0; there is no failure signal.
    QTest::newRow("no digits") << "abc" << 0.0;
    QTest::newRow("sign only") << "-" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("second point stops") << "1.2.3" << 1.2;
    QTest::newRow("memory form") << " 5." << 5.0;
    QTest::newRow("grouping stops") << "1,000" << 1.0;
}

void tst_Numbers::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(Numbers::leadingNumber(text), value);
}

void tst_Numbers::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");

    // Exact halves go to the even neighbour (12.5 to 12, 37.5 to 38, 0.5 to 0, -2.5 to -2);
    // anything that is not an exact half goes to the nearer integer.
    QTest::newRow("12.5") << 12.5 << 12.0;
    QTest::newRow("37.5") << 37.5 << 38.0;
    QTest::newRow("-2.5") << -2.5 << -2.0;
    QTest::newRow("2.4999") << 2.4999 << 2.0;
    QTest::newRow("2.5001") << 2.5001 << 3.0;
    QTest::newRow("0.5") << 0.5 << 0.0;
    QTest::newRow("1.5") << 1.5 << 2.0;
}

void tst_Numbers::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(double, rounded);
    QCOMPARE(Numbers::roundHalfEven(value), rounded);
}

void tst_Numbers::toInt16Range()
{
    int16_t result = 0;
    // The results match rounding half to even before the range check. 32767.4 becomes 32767 and
    // fits, and -32768.5 becomes -32768 and fits. 32767.5 becomes 32768 and is refused.
    QVERIFY(Numbers::toInt16(32767.4, &result));
    QCOMPARE(result, int16_t(32767));
    QVERIFY(Numbers::toInt16(-32768.5, &result));
    QCOMPARE(result, int16_t(-32768));
    QVERIFY(!Numbers::toInt16(32767.5, &result));
    QVERIFY(!Numbers::toInt16(std::nan(""), &result));
    // A refused conversion, including NaN, leaves result holding the last accepted value.
    QCOMPARE(result, int16_t(-32768));
}

void tst_Numbers::generalNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("integer") << 8.0 << "8";
    QTest::newRow("negative") << -3.0 << "-3";
    QTest::newRow("fraction") << 0.5 << "0.5";
    // At most fifteen significant digits are shown, so one third stops after fifteen threes.
    QTest::newRow("one third") << 1.0 / 3.0 << "0.333333333333333";
    QTest::newRow("fifteen digits") << 123456789012345.0 << "123456789012345";
    // From 1e15 upward the exponent form is used, with a sign and at least two exponent digits,
    // while 123456789012345 still prints in full.
    QTest::newRow("large") << 1e15 << "1E+15";
    QTest::newRow("large mantissa") << 2.5e20 << "2.5E+20";
    QTest::newRow("small") << 0.0001 << "0.0001";
    // Small values switch at 0.00001: 0.0001 stays plain, while 0.00001 becomes 1E-05.
    QTest::newRow("very small") << 0.00001 << "1E-05";
    QTest::newRow("huge exponent") << -1.5e300 << "-1.5E+300";
}

void tst_Numbers::generalNumber()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(Numbers::generalNumber(value), text);
}

void tst_Numbers::signedNumber()
{
    // Zero and positive numbers get a leading space where a minus sign would go, so 5 and -5 have
    // the same width.
    QCOMPARE(Numbers::signedNumber(5), QStringLiteral(" 5"));
    QCOMPARE(Numbers::signedNumber(0), QStringLiteral(" 0"));
    QCOMPARE(Numbers::signedNumber(-5), QStringLiteral("-5"));
}

QTEST_APPLESS_MAIN(tst_Numbers)
#include "tst_numbers.moc"
