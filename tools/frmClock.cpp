/*
 * Shows the local time in a fixed-size window centred on the primary screen and redrawn by a
 * one-second timer; the label stays blank until the first tick, since showTime runs only from the
 * timer.
 */
#include "tools/frmClock.h"

#include "platform/Forms.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTime>
#include <QTimer>

frmClock::frmClock(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmClock"));
    setWindowTitle(QString::fromUtf8(Caption));
    setAttribute(Qt::WA_DeleteOnClose);
    Forms::setBackground(this, QColor(0, 0, 128));
    Forms::resizeTwips(this, 3705, 1245);
    // Keeps the size that resizeTwips set.
    setFixedSize(size());

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setAlignment(Qt::AlignCenter);
    Forms::setFont(m_label, QStringLiteral("Times New Roman"), 48, true);
    // The label's back colour is the system colour for menu text.
    Forms::setBackground(m_label, m_label->palette().color(QPalette::WindowText));
    Forms::setTextColor(m_label, QColor(0, 0, 255));
    Forms::place(m_label, 120, 120, 3495, 1095);

    // Parented to the window, so it stops and goes away with it.
    auto *timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("Timer1"));
    connect(timer, &QTimer::timeout, this, &frmClock::showTime);
    timer->start(1000);

    // Centres on the screen's free area, leaving out parts such as taskbars; skipped when there is
    // no screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString frmClock::timeText(const QTime &time)
{
    // "HH" gives 24-hour time, for example 14:05:09.
    return time.toString(QStringLiteral("HH:mm:ss"));
}

void frmClock::showTime()
{
    m_label->setText(timeText(QTime::currentTime()));
}
