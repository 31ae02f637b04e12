#pragma once

#include "tools/Countdown.h"

#include <QWidget>

class CommonDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The countdown launcher: counts down the time entered in its three boxes
// once a second, minimized, then beeps twice, hands the chosen file to the
// desktop and hides itself.
class Execute : public QWidget
{
    Q_OBJECT

public:
    static constexpr auto Caption = "EJECUTAR ";

    explicit Execute(QWidget *parent = nullptr);

    const Countdown &countdown() const { return m_countdown; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void createTimeRow();
    void createButtons();
    void createProgramRow();

    void updateRemaining();
    void browse();
    void start();
    void pause();
    void reload();
    void timerTick();
    void launch();

    Countdown m_countdown;
    QWidget *m_picture2 = nullptr;
    QLineEdit *m_fields[3] = {}; // hours, minutes, seconds
    QLabel *m_remainingLabel = nullptr;
    QLineEdit *m_program = nullptr;
    QPushButton *m_reload = nullptr;
    QTimer *m_timer = nullptr;
    CommonDialog *m_dialog = nullptr;
};
