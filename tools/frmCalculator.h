#pragma once

#include "tools/Calculator.h"

#include <QWidget>

class QLabel;
class QPushButton;

// The four-function calculator window. The arithmetic lives in Calculator;
// the window routes keys and typed characters to it, shows its messages and
// moves the focus the way the keys expect.
class frmCalculator : public QWidget
{
    Q_OBJECT

public:
    static constexpr auto Caption = "Calculadora. (Orvane)";

    explicit frmCalculator(QWidget *parent = nullptr);

    const Calculator &calculator() const { return m_calculator; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPushButton *addKey(const QString &name, const QString &caption, int left, int top, int width = 420,
                        int height = 360);
    void createKeys();
    void createDisplay();
    void previewKeysOfAllControls();

    void numKeyClick(int index);
    void decimalClick();
    void operatorClick(int index);
    void memoKeyClick(int index);
    void cancelClick();
    void cancelEntryClick();
    void copyButtonClick();
    bool formKeyPress(const QString &text);

    void showState();
    void showMessage(Calculator::Message message);
    void focusEquals();

    Calculator m_calculator;
    QPushButton *m_numKeys[10] = {};
    QPushButton *m_operators[5] = {};
    QPushButton *m_decimal = nullptr;
    QLabel *m_readout = nullptr;
    QLabel *m_memoFlag = nullptr;
};
