/*
 * Reads the number at the start of a text, rounds half to even into a 16-bit integer, and prints
 * numbers with up to 15 significant digits and an exponent of at least two digits.
 */
#include "platform/Numbers.h"

#include <cmath>
#include <limits>

namespace Numbers {

double leadingNumber(const QString &text)
{
    int i = 0;
    const int n = text.size();
    auto isDigit = [&](int at) { return at < n && text.at(at) >= u'0' && text.at(at) <= u'9'; };

    // Only spaces and tabs are skipped, so "  -12.5abc" gives -12.5 while "x1" gives 0.
    while (i < n && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    const int start = i;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    bool anyDigit = false;
    while (isDigit(i)) {
        ++i;
        anyDigit = true;
    }
    if (i < n && text.at(i) == u'.') {
        ++i;
        while (isDigit(i)) {
            ++i;
            anyDigit = true;
        }
    }
    // A sign or point without digits, such as "-" or ".", reads as 0.
    if (!anyDigit)
        return 0.0;
    int end = i;
    if (i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
        int j = i + 1;
        if (j < n && (text.at(j) == u'+' || text.at(j) == u'-'))
            ++j;
        // The exponent counts only when a digit follows it, so "3e" and "3e+x" read as 3.
        if (isDigit(j)) {
            while (isDigit(j))
                ++j;
            end = j;
        }
    }
    const QString number = text.mid(start, end - start);
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (ok)
        return value;
    // Out of range exponents: keep the sign, let the magnitude saturate.
    const double huge = std::numeric_limits<double>::infinity();
    // A '-' after the start can only be the exponent's, so a failing "1e-999" gives 0, while
    // "-1e999" gives negative infinity.
    if (number.contains(u'-') && number.indexOf(u'-') > 0)
        return 0.0;
    return number.startsWith(u'-') ? -huge : huge;
}

double roundHalfEven(double value)
{
    // Under the default rounding mode this rounds ties to even: 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(value);
}

bool toInt16(double value, int16_t *result)
{
    const double rounded = roundHalfEven(value);
    // The test is written negated so that NaN fails too; 32767.5 rounds to 32768 and is refused.
    if (!(rounded >= -32768.0 && rounded <= 32767.0))
        return false;
    *result = static_cast<int16_t>(rounded);
    return true;
}

QString generalNumber(double value)
{
    if (value == 0.0)
        return QStringLiteral("0");
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");

    // The text is uppercased so that 1e20 prints as "1E+20".
    QString text = QString::number(value, 'g', 15).toUpper();
    const int e = text.indexOf(u'E');
    if (e < 0)
        return text;
    // Qt writes "1E+15" / "1E-05" already; make sure the exponent has two digits.
    QString mantissa = text.left(e);
    QString exponent = text.mid(e + 1);
    const QChar sign = exponent.at(0);
    QString digits = exponent.mid(1);
    while (digits.size() < 2)
        digits.prepend(u'0');
    return mantissa + u'E' + sign + digits;
}

QString signedNumber(double value)
{
    const QString text = generalNumber(value);
    // A value that is not negative gets a space where a minus sign would go: 5 gives " 5", and
    // -0.0 also gives " 0".
    return value >= 0 ? u' ' + text : text;
}

} // namespace Numbers
