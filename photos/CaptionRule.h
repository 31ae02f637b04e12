#pragma once

#include <QString>

#include <functional>

class QFontMetrics;

// Fits a file name under its thumbnail: a name that fits in the button's
// width less 15 pixels is shown whole; a longer one is cut from the right
// until it fits in that room less the width of "...", and "..." follows.
namespace CaptionRule {

using TextWidth = std::function<double(const QString &)>;

QString fit(const QString &name, int buttonWidth, const TextWidth &width);
QString fit(const QString &name, int buttonWidth, const QFontMetrics &metrics);

} // namespace CaptionRule
