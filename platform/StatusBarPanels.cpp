#include "platform/StatusBarPanels.h"

#include "platform/Units.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <QTimer>

namespace StatusBarPanels {

namespace {

void showNow(QLabel *panel, Kind kind)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    panel->setText(kind == Kind::Date ? locale.toString(now.date(), QLocale::ShortFormat)
                                      : locale.toString(now.time(), QLocale::ShortFormat));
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
        auto *clock = new QTimer(panel);
        QObject::connect(clock, &QTimer::timeout, panel, [panel, kind] { showNow(panel, kind); });
        clock->start(1000);
    }
    return panel;
}

} // namespace StatusBarPanels
