/*
 * Converts the explorer's stored placement text to and from a rectangle in twips and a maximized
 * flag, tolerating partial or malformed text.
 */
#include "photos/WindowPlacement.h"

#include "platform/Numbers.h"

#include <QStringList>

#include <algorithm>

namespace WindowPlacement {

namespace {

// Twips far beyond any screen are cut back rather than overflowing.
int wholeTwips(const QString &part)
{
    // Half-even rounding: "12.5" gives 12 and "13.5" gives 14; the clamp to ±1e8 keeps the int
    // conversion in range.
    const double value = Numbers::roundHalfEven(Numbers::leadingNumber(part.trimmed()));
    return int(std::clamp(value, -1e8, 1e8));
}

} // namespace

QRect parse(const QString &text, const QRect &current)
{
    // Splits on ", " exactly; resize pads a short list with empty parts and drops any beyond four,
    // so "100, 200" keeps the current width and height.
    QStringList parts = text.isEmpty() ? QStringList() : text.split(QStringLiteral(", "));
    parts.resize(4);
    const int now[4] = {current.left(), current.top(), current.width(), current.height()};
    int values[4];
    for (int k = 0; k < 4; ++k) {
        values[k] = parts.at(k).isEmpty() ? now[k] : wholeTwips(parts.at(k));
    }
    return QRect(values[0], values[1], values[2], values[3]);
}

QString format(const QRect &twips)
{
    return QStringLiteral("%1, %2, %3, %4").arg(twips.left()).arg(twips.top()).arg(twips.width()).arg(twips.height());
}

bool readMaximized(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    bool isNumber = false;
    // A number such as "1" or "-1" reads as true, and "0" reads as false.
    const double number = trimmed.toDouble(&isNumber);
    return isNumber && number != 0;
}

QString formatMaximized(bool maximized)
{
    return maximized ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace WindowPlacement
