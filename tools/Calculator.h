#pragma once

#include <QString>

#include <cstdint>

// The pocket calculator without its window: the readout text, the operands,
// the memory register and a one-key undo snapshot.
//
// The readout is the number as text. Digits are spliced into it and the
// arithmetic reads numbers back from it, so an entry without a fraction keeps
// a trailing point ("53."). Every key that changes something first takes a
// snapshot (markStatus), which "CE" brings back (cancelEntry).
//
// Recognising a point already typed: every readout holds a "." (entries keep a
// trailing one, results get one), so looking for a point in the text cannot
// tell the user's point from the display's. The decimal key therefore asks the
// state instead: the current entry has its point when an entry is being typed
// (status "NUMS" or "DIGI") and decimalMode() is set, which only the decimal
// key itself turns on and every new entry turns off. In every other status a
// new entry starts at "0.", or at "-0." after a minus that began a negative
// entry, so the sign is kept for the digits that follow.
class Calculator
{
public:
    enum class Message {
        None,
        DigitLimit,   // no room for another digit or point
        Overflow,     // the decimal key left the readout too long
        DivideByZero, // "/" pending and the second operand is zero
    };

    // Either the readout text it was taken from or a computed number; a
    // number keeps its full precision until it is shown.
    class Operand
    {
    public:
        static Operand fromText(const QString &text);
        static Operand fromNumber(double number);

        double value() const;
        QString toText() const;

    private:
        QString m_text;
        double m_number = 0.0;
        bool m_isText = false;
    };

    struct State
    {
        QString readout;
        Operand accumulator;
        Operand secondOperand;
        bool decimalMode = false;
        int16_t operandCount = 0;
        QString inputStatus;
        QString pendingOperator;
        double memoryValue = 0.0;
        QString memoryFlag;
    };

    // What a typed character stands for.
    struct KeyAction
    {
        enum Kind { Discard, Digit, Decimal, Operator } kind = Discard;
        int index = 0; // the digit, or the operator key's index
    };

    static constexpr int MaximumDigits = 15;
    static constexpr auto OperatorCaptions = "+-*/=";

    Calculator();

    QString readout() const { return m_state.readout; }
    QString memoryFlag() const { return m_state.memoryFlag; }
    QString inputStatus() const { return m_state.inputStatus; }
    QString pendingOperator() const { return m_state.pendingOperator; }
    int operandCount() const { return m_state.operandCount; }
    bool decimalMode() const { return m_state.decimalMode; }
    double memoryValue() const { return m_state.memoryValue; }

    void resetStatus();
    void markStatus();
    void restoreStatus();

    static bool hasDecimal(const QString &text);
    bool readoutFull() const;

    // Keys by caption: "0" to "9"; "+", "-", "*", "/", "=".
    Message digitKey(const QString &caption);
    Message decimalKey();
    Message operatorKey(const QString &caption);
    // 0 "M+", 1 "M-", 2 "MR", 3 "MC".
    void memoryKey(int index);
    void cancel();
    void cancelEntry();

    static KeyAction keyAction(QChar character);

private:
    bool isEntering() const;
    double readoutValue() const;

    State m_state;
    State m_savedStatus;
};
