#pragma once

#include <QRect>
#include <QString>

// The photo explorer's remembered placement: "left, top, width, height" in
// twips, and whether it was maximized.
namespace WindowPlacement {

// Parts missing or empty keep the current value; each other part reads as the
// number at its start (0 when there is none), rounded halves to even.
QRect parse(const QString &text, const QRect &current);
QString format(const QRect &twips);

// "True" in any letter case, or a number other than 0; anything else is false.
bool readMaximized(const QString &text);
QString formatMaximized(bool maximized);

} // namespace WindowPlacement
