/*
 * Shortens a file name with a trailing "..." until it fits the button's width less 15 pixels,
 * measuring through any width function.
 */
#include "photos/CaptionRule.h"

#include "platform/Numbers.h"

#include <QFontMetrics>

namespace CaptionRule {

QString fit(const QString &name, int buttonWidth, const TextWidth &width)
{
    const QString ellipsis = QStringLiteral("...");
    const double room = Numbers::roundHalfEven(buttonWidth - 15);
    double limit = room;
    if (width(name) > limit)
        limit = Numbers::roundHalfEven(limit - width(ellipsis));
    QString caption = name;
    while (!caption.isEmpty() && width(caption) > limit)
        caption.chop(1);
    // The limit drops below room only when the ellipsis was subtracted, so only a shortened name
    // gets "...". It may be bare "..." when nothing fits.
    return limit < room ? caption + ellipsis : caption;
}

QString fit(const QString &name, int buttonWidth, const QFontMetrics &metrics)
{
    return fit(name, buttonWidth, [&metrics](const QString &text) { return metrics.horizontalAdvance(text); });
}

} // namespace CaptionRule
