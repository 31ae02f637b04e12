#pragma once

#include <QString>

#include <cstdint>

// Number conversions shared by the windows: reading a number from the start of
// a text, rounding to whole numbers the way the forms expect, and the plain
// number texts shown to the user.
namespace Numbers {

// Reads leading spaces, an optional sign, digits, an optional "." with digits
// and an optional exponent; stops at the first character that does not fit.
// A text without digits reads as 0.
double leadingNumber(const QString &text);

// Nearest whole number, halves to the even neighbour (12.5 -> 12, 37.5 -> 38).
double roundHalfEven(double value);

// roundHalfEven into a signed 16-bit range; false when the value does not fit.
bool toInt16(double value, int16_t *result);

// Minus for negatives, no leading space, no grouping, no trailing point,
// up to 15 significant digits, exponent form ("1E+15", "1E-05") for very
// large or very small magnitudes.
QString generalNumber(double value);

// As generalNumber, with one leading space for zero and positive values.
QString signedNumber(double value);

} // namespace Numbers
