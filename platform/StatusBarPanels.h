#pragma once

#include <QString>

class QLabel;
class QStatusBar;

// The panels of a status bar control: labels named "<bar>.Panels(i)",
// counted from 1, side by side in the bar. Date and time panels keep
// themselves current.
namespace StatusBarPanels {

enum class Kind { Text, Date, Time };

// stretch as for QStatusBar::addPermanentWidget.
QLabel *add(QStatusBar *bar, Kind kind, int minimumWidthTwips, const QString &text = QString(), int stretch = 1);

} // namespace StatusBarPanels
