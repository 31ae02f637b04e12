#pragma once

#include <QString>

class QLabel;
class QTime;
class QStatusBar;

// The panels of a status bar control: labels named "<bar>.Panels(i)",
// counted from 1, side by side in the bar. Date and time panels keep
// themselves current.
namespace StatusBarPanels {

enum class Kind { Text, Date, Time };

// stretch as for QStatusBar::addPermanentWidget.
QLabel *add(QStatusBar *bar, Kind kind, int minimumWidthTwips, const QString &text = QString(), int stretch = 1);

// Milliseconds from now until a clock that shows minutes (or seconds) shows
// another text: the panels wake then, not more often.
int msUntilNextChange(const QTime &now, bool showsSeconds);

} // namespace StatusBarPanels
