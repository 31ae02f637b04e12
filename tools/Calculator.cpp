/*
 * Runs a pocket calculator's key logic on a State whose readout is text, so digits and points are
 * spliced in as characters and arithmetic reads the number back from that text. Every key handler
 * that changes something first copies the whole State into one snapshot slot, which cancelEntry
 * restores. operatorKey counts finished operands, stores the first in the accumulator, and applies
 * the pending operator once a second arrives. Memory keys make the readout the only operand.
 */
#include "tools/Calculator.h"

#include "platform/Numbers.h"

namespace {

// Values of State::inputStatus. isEntering treats only Digits and Point as an entry in progress.
// Negative makes the next digit or point start a signed entry.
const QString Nothing = QStringLiteral("NONE");
const QString Digits = QStringLiteral("NUMS");
const QString Point = QStringLiteral("DIGI");
const QString Operated = QStringLiteral("OPS");
const QString Negative = QStringLiteral("NEG");
const QString EntryCancelled = QStringLiteral("CE");

} // namespace

Calculator::Operand Calculator::Operand::fromText(const QString &text)
{
    Operand operand;
    operand.m_text = text;
    operand.m_isText = true;
    return operand;
}

Calculator::Operand Calculator::Operand::fromNumber(double number)
{
    Operand operand;
    operand.m_number = number;
    return operand;
}

// A text operand is parsed again on every call, so it yields whatever number leads its text, for
// example 53 for "53.".
double Calculator::Operand::value() const
{
    return m_isText ? Numbers::leadingNumber(m_text) : m_number;
}

QString Calculator::Operand::toText() const
{
    return m_isText ? m_text : Numbers::generalNumber(m_number);
}

Calculator::Calculator()
{
    resetStatus();
    // CE before any other key brings back the fresh state, not a blank readout.
    markStatus();
}

void Calculator::resetStatus()
{
    // Assigning a fresh State also zeroes memoryValue and the operands, so C clears the memory
    // register as well.
    m_state = State();
    m_state.readout = QStringLiteral("0.");
    m_state.inputStatus = Nothing;
    m_state.pendingOperator = QStringLiteral(" ");
    m_state.memoryFlag = QStringLiteral(" ");
}

void Calculator::markStatus()
{
    // There is only one snapshot slot, so each mark overwrites the last one and CE can undo only
    // the most recent change.
    m_savedStatus = m_state;
}

void Calculator::restoreStatus()
{
    m_state = m_savedStatus;
}

bool Calculator::hasDecimal(const QString &text)
{
    return text.contains(u'.');
}

bool Calculator::readoutFull() const
{
    // The size counts the sign and the point, so "123456789012345." (16 characters) is full, and
    // "-12345678901234." is full at 14 digits.
    return m_state.readout.size() > MaximumDigits;
}

bool Calculator::isEntering() const
{
    return m_state.inputStatus == Digits || m_state.inputStatus == Point;
}

double Calculator::readoutValue() const
{
    return Numbers::leadingNumber(m_state.readout);
}

Calculator::Message Calculator::digitKey(const QString &caption)
{
    // The limit check comes before markStatus, so a rejected digit leaves the snapshot untouched.
    if (isEntering() && readoutFull())
        return Message::DigitLimit;
    markStatus();
    QString &readout = m_state.readout;
    if (!isEntering()) {
        readout = QStringLiteral(".");
        m_state.decimalMode = false;
    }
    // Without a point typed yet, the digit goes in before the trailing point: "7." and then "2"
    // gives "72.". In decimal mode it is appended instead: "72." and then "5" gives "72.5".
    if (m_state.decimalMode)
        readout += caption;
    else
        readout = readout.left(readout.indexOf(u'.')) + caption + u'.';
    // After "5 * -" the digit "7" first gives "7." and then "-7.", because the sign is added after
    // the splice.
    if (m_state.inputStatus == Negative)
        readout.prepend(u'-');
    m_state.inputStatus = Digits;
    return Message::None;
}

Calculator::Message Calculator::decimalKey()
{
    if (isEntering() && m_state.decimalMode)
        return Message::None;
    // A readout of 16 characters has no room left for the point that decimal mode would add.
    if (isEntering() && m_state.readout.size() == MaximumDigits + 1)
        return Message::DigitLimit;
    markStatus();
    if (m_state.inputStatus == Negative)
        m_state.readout = QStringLiteral("-0.");
    else if (!isEntering())
        m_state.readout = QStringLiteral("0.");
    m_state.decimalMode = true;
    m_state.inputStatus = Point;
    // Restoring the snapshot taken just above undoes this key completely.
    if (readoutFull()) {
        restoreStatus();
        return Message::Overflow;
    }
    return Message::None;
}

Calculator::Message Calculator::operatorKey(const QString &caption)
{
    markStatus();
    const QString entry = m_state.readout;
    const bool minus = caption == QLatin1String("-");
    // A finished entry counts as one more operand, so the switch below sees 2 when a second number
    // has just been typed.
    if (isEntering())
        ++m_state.operandCount;

    switch (m_state.operandCount) {
    case 0:
        if (minus && m_state.inputStatus != Negative && readoutValue() != 0.0) {
            m_state.readout.prepend(u'-');
            m_state.inputStatus = Negative;
        }
        break;
    case 1:
        m_state.accumulator = Operand::fromText(m_state.readout);
        // With a pending "=" a minus is a new operator, never a sign.
        if (minus && !isEntering() && m_state.pendingOperator != QLatin1String("=") && readoutValue() != 0.0) {
            m_state.readout = QStringLiteral("-");
            m_state.inputStatus = Negative;
        }
        break;
    default: {
        m_state.secondOperand = Operand::fromText(entry);
        const double first = m_state.accumulator.value();
        const double second = m_state.secondOperand.value();
        const QString &pending = m_state.pendingOperator;
        if (pending == QLatin1String("+")) {
            m_state.accumulator = Operand::fromNumber(first + second);
        } else if (pending == QLatin1String("-")) {
            m_state.accumulator = Operand::fromNumber(first - second);
        } else if (pending == QLatin1String("*")) {
            m_state.accumulator = Operand::fromNumber(first * second);
        } else if (pending == QLatin1String("/")) {
            // Restoring the snapshot undoes the operand count increment, so the "/" stays pending
            // and the entry can be retyped.
            if (second == 0.0) {
                restoreStatus();
                return Message::DivideByZero;
            }
            m_state.accumulator = Operand::fromNumber(first / second);
        } else if (pending == QLatin1String("=")) {
            // A pending "=" discards the accumulator, so the new entry simply becomes the result.
            m_state.accumulator = Operand::fromNumber(second);
        }
        // For example, "5 * 3 +" gives 15 here, shown as "15." after the point is added below,
        // with "+" now pending.
        m_state.readout = m_state.accumulator.toText();
        m_state.operandCount = 1;
        break;
    }
    }

    // While a negative entry is being started, the earlier operator stays pending and applies to
    // that entry.
    if (m_state.inputStatus != Negative) {
        m_state.inputStatus = Operated;
        m_state.pendingOperator = caption;
    }
    // Every readout keeps a point, and any zero result is shown as "0.".
    if (!hasDecimal(m_state.readout))
        m_state.readout = readoutValue() == 0.0 ? QStringLiteral("0.") : m_state.readout + u'.';
    return Message::None;
}

void Calculator::memoryKey(int index)
{
    markStatus();
    switch (index) {
    case 0:
        m_state.memoryValue += readoutValue();
        break;
    case 1:
        m_state.memoryValue -= readoutValue();
        break;
    case 2:
        m_state.readout = Numbers::signedNumber(m_state.memoryValue);
        if (!hasDecimal(m_state.readout))
            m_state.readout += u'.';
        break;
    case 3:
        m_state.memoryValue = 0.0;
        break;
    }
    m_state.memoryFlag = m_state.memoryValue != 0.0 ? QStringLiteral("M") : QStringLiteral(" ");
    // Whatever memory key was pressed, the readout becomes the accumulator. Because the pending
    // operator is kept, a number typed next becomes its second operand.
    m_state.inputStatus = Operated;
    m_state.operandCount = 1;
    m_state.accumulator = Operand::fromText(m_state.readout);
    m_state.secondOperand = Operand::fromNumber(0.0);
}

void Calculator::cancel()
{
    // The snapshot is left alone, so a CE right after C brings back the state from before the key
    // pressed before C.
    resetStatus();
}

void Calculator::cancelEntry()
{
    restoreStatus();
    // "CE" is neither an entry status nor Negative, so the next digit starts a fresh entry.
    m_state.inputStatus = EntryCancelled;
}

Calculator::KeyAction Calculator::keyAction(QChar character)
{
    if (character >= u'0' && character <= u'9')
        return {KeyAction::Digit, character.digitValue()};
    if (character == u'.')
        return {KeyAction::Decimal, 0};
    // Return is mapped to index 4, which is "=" in OperatorCaptions.
    if (character == u'\r')
        return {KeyAction::Operator, 4};
    const int op = QLatin1String(OperatorCaptions).indexOf(character);
    if (op >= 0)
        return {KeyAction::Operator, op};
    return {};
}
