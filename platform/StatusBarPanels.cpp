#include "platform/StatusBarPanels.h"

#include "platform/Units.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <QTimer>

namespace StatusBarPanels {

namespace {

bool timeShowsSeconds()
{
    return QLocale().timeFormat(QLocale::ShortFormat).contains(u's');
}

// A label repaints, and the window flushes it, on every setText; the text
// is set only when it reads differently.
void showNow(QLabel *panel, Kind kind)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    const QString text = kind == Kind::Date ? locale.toString(now.date(), QLocale::ShortFormat)
                                            : locale.toString(now.time(), QLocale::ShortFormat);
    if (panel->text() != text)
        panel->setText(text);
}

void keepCurrent(QLabel *panel, Kind kind)
{
    auto *clock = new QTimer(panel);
    clock->setSingleShot(true);
    clock->setTimerType(Qt::PreciseTimer);
    const bool showsSeconds = kind == Kind::Time && timeShowsSeconds();
    QObject::connect(clock, &QTimer::timeout, panel, [panel, kind, clock, showsSeconds] {
        showNow(panel, kind);
        clock->start(msUntilNextChange(QTime::currentTime(), showsSeconds));
    });
    clock->start(msUntilNextChange(QTime::currentTime(), showsSeconds));
}

} // namespace

QLabel *add(QStatusBar *bar, Kind kind, int minimumWidthTwips, const QString &text, int stretch)
{
    const int index = int(bar->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).size()) + 1;
    auto *panel = new QLabel(text, bar);
    panel->setObjectName(QStringLiteral("%1.Panels(%2)").arg(bar->objectName()).arg(index));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setMinimumWidth(Units::toPixels(minimumWidthTwips));
    bar->addPermanentWidget(panel, stretch);
    if (kind != Kind::Text) {
        panel->setAlignment(Qt::AlignCenter);
        showNow(panel, kind);
        keepCurrent(panel, kind);
    }
    return panel;
}

int msUntilNextChange(const QTime &now, bool showsSeconds)
{
    // A few milliseconds past the change, so that a timer that fires a
    // little early still reads the new second or minute.
    constexpr int Margin = 5;
    const int intoSecond = now.msec();
    const int period = showsSeconds ? 1000 : 60000;
    const int into = showsSeconds ? intoSecond : now.second() * 1000 + intoSecond;
    return period - into + Margin;
}

} // namespace StatusBarPanels
