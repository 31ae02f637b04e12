#pragma once

#include <QWidget>

class QLabel;
class QTime;

// A digital clock: the local time of day in large digits, updated every
// second from the first tick on.
class frmClock : public QWidget
{
    Q_OBJECT

public:
    static constexpr auto Caption = "Reloj";

    explicit frmClock(QWidget *parent = nullptr);

    // 24-hour "hh:mm:ss".
    static QString timeText(const QTime &time);

private:
    void showTime();

    QLabel *m_label = nullptr;
};
