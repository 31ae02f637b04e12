/*
 * Builds the calculator window's keys and display and passes every key click and typed character
 * on to the Calculator member, which holds all the arithmetic and memory state. After each action
 * the window redraws the readout and memory flag from the calculator, shows any message it
 * returned in a modal box, and moves the focus, normally to the "=" key. The keys are created
 * before the display, and both before the event filters go in, because only children that exist at
 * that point get a filter.
 */
#include "tools/frmCalculator.h"

#include "platform/Forms.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Back colour of the C, CE and copy keys.
const QColor KeyGrey(128, 128, 128);

// Left and top corner handed to Forms::place, in the same units as every other placement here.
struct KeyPlace
{
    int left;
    int top;
};

// Digit keys 0 to 9; "0" is a double-width key.
const KeyPlace DigitPlaces[10] = {{120, 2280}, {120, 1800},  {660, 1800}, {1200, 1800}, {120, 1320},
                                  {660, 1320}, {1200, 1320}, {120, 840},  {660, 840},   {1200, 840}};

struct OperatorKey
{
    KeyPlace place;
    int width;
    const char *font;
    double points;
};

// Indexed like Calculator::OperatorCaptions, which supplies each caption; index 4 is "=", the wide
// key that focusEquals picks.
const OperatorKey OperatorKeys[5] = {
    {{1860, 1320}, 420, "Courier", 9.75},  // +
    {{2400, 1320}, 420, "Courier", 15},    // -
    {{1860, 1800}, 420, "Courier New", 9}, // *
    {{2400, 1800}, 420, "Courier", 9.75},  // /
    {{1860, 2280}, 975, "Courier", 15},    // =
};

// Index i is what memoKeyClick passes to Calculator::memoryKey, and the key's row follows it.
const char *const MemoryCaptions[4] = {"M+", "M-", "MR", "MC"};

void setButtonColor(QPushButton *button, const QColor &color)
{
    QPalette pal = button->palette();
    pal.setColor(QPalette::Button, color);
    button->setPalette(pal);
}

// Two lines joined by CR LF: the calculator's digit limit, then the reason given.
QString digitLimitText(const char *reason)
{
    return QStringLiteral("Maximum digits  %1\r\n%2").arg(Calculator::MaximumDigits).arg(QLatin1String(reason));
}

} // namespace

// No maximize button is asked for, the size is frozen after placement, and closing the window
// deletes it.
frmCalculator::frmCalculator(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmCalculator"));
    setWindowTitle(QString::fromUtf8(Caption));
    setAttribute(Qt::WA_DeleteOnClose);
    Forms::setFont(this, QStringLiteral("Arial"), 8.25, true);
    Forms::place(this, 2580, 1485, 3480, 2805);
    setFixedSize(size());

    createKeys();
    createDisplay();
    // Must come after both create calls, because children made later would get no filter.
    previewKeysOfAllControls();
    showState();
}

QPushButton *frmCalculator::addKey(const QString &name, const QString &caption, int left, int top, int width,
                                   int height)
{
    auto *key = new QPushButton(caption, this);
    key->setObjectName(name);
    Forms::place(key, left, top, width, height);
    return key;
}

void frmCalculator::createKeys()
{
    // Counts down, so MC is created first and M+ last, which sets the default tab order; row tops
    // are 840 + 480 × i, so M+ sits at 840 and MC at 2280.
    for (int i = 3; i >= 0; --i) {
        QPushButton *key =
            addKey(QStringLiteral("MemoKey(%1)").arg(i), QLatin1String(MemoryCaptions[i]), 2940, 840 + 480 * i);
        connect(key, &QPushButton::clicked, this, [this, i] { memoKeyClick(i); });
    }
    for (int i = 0; i < 10; ++i) {
        // The "0" key is 960 wide against 420 for the other digits.
        const int width = i == 0 ? 960 : 420;
        m_numKeys[i] = addKey(QStringLiteral("NumKey(%1)").arg(i), QString::number(i), DigitPlaces[i].left,
                              DigitPlaces[i].top, width);
        Forms::setFont(m_numKeys[i], QStringLiteral("Courier"), 9.75, true);
        connect(m_numKeys[i], &QPushButton::clicked, this, [this, i] { numKeyClick(i); });
    }
    for (int i = 0; i < 5; ++i) {
        const OperatorKey &op = OperatorKeys[i];
        // The caption is also what operatorKey receives, so it must stay the character Calculator
        // expects.
        const QString caption(QLatin1Char(Calculator::OperatorCaptions[i]));
        m_operators[i] = addKey(QStringLiteral("Operator(%1)").arg(i), caption, op.place.left, op.place.top, op.width);
        Forms::setFont(m_operators[i], QLatin1String(op.font), op.points, true);
        connect(m_operators[i], &QPushButton::clicked, this, [this, i] { operatorClick(i); });
    }

    QPushButton *cancel = addKey(QStringLiteral("Cancel"), QStringLiteral("C"), 1860, 840);
    setButtonColor(cancel, KeyGrey);
    connect(cancel, &QPushButton::clicked, this, &frmCalculator::cancelClick);
    QPushButton *cancelEntry = addKey(QStringLiteral("CancelEntry"), QStringLiteral("CE"), 2400, 840);
    setButtonColor(cancelEntry, KeyGrey);
    connect(cancelEntry, &QPushButton::clicked, this, &frmCalculator::cancelEntryClick);

    m_decimal = addKey(QStringLiteral("Decimal"), QStringLiteral("."), 1200, 2280);
    Forms::setFont(m_decimal, QStringLiteral("System"), 9.75, true);
    connect(m_decimal, &QPushButton::clicked, this, &frmCalculator::decimalClick);
}

void frmCalculator::createDisplay()
{
    auto *frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    Forms::setFont(frame, QStringLiteral("System"), 9.75, true);
    Forms::place(frame, 810, 60, 2595, 615);

    m_readout = new QLabel(frame);
    m_readout->setObjectName(QStringLiteral("Readout"));
    m_readout->setFrameShape(QFrame::Box);
    m_readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Forms::setFont(m_readout, QStringLiteral("MS Sans Serif"), 9.75, true);
    Forms::setBackground(m_readout, QColor(0, 0, 192));
    Forms::setTextColor(m_readout, QColor(255, 255, 128));
    Forms::place(m_readout, 60, 180, 2475, 375);

    QPushButton *copy = addKey(QStringLiteral("CopyButton"), QStringLiteral("<"), 120, 240, 315, 315);
    setButtonColor(copy, KeyGrey);
    copy->setToolTip(QStringLiteral("Copy to clipboard"));
    connect(copy, &QPushButton::clicked, this, &frmCalculator::copyButtonClick);

    m_memoFlag = new QLabel(QStringLiteral("M"), this);
    m_memoFlag->setObjectName(QStringLiteral("lblMemoFlag"));
    m_memoFlag->setFrameShape(QFrame::Box);
    m_memoFlag->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_memoFlag->setToolTip(QStringLiteral("If M, memory  not zero"));
    Forms::setFont(m_memoFlag, QStringLiteral("Arial"), 8.25);
    Forms::setTextColor(m_memoFlag, QColor(128, 0, 0));
    Forms::place(m_memoFlag, 540, 300, 225, 255);
}

// Every typed character reaches the calculator before the focused control.
void frmCalculator::previewKeysOfAllControls()
{
    installEventFilter(this);
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
}

bool frmCalculator::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are taken over; other events go the usual way.
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Tab and Backtab are let through so the focus can still move between keys.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return false;
    // Return and Enter are handed on as a carriage return, whatever text the key event carries.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return formKeyPress(QStringLiteral("\r"));
    return formKeyPress(key->text());
}

// Handles one typed character; keys that type nothing go on to the controls.
bool frmCalculator::formKeyPress(const QString &text)
{
    // Keys with no text, such as arrows, stay with the focused control; every key with text is
    // used up here even when keyAction discards it, so Space never presses the focused button.
    if (text.isEmpty())
        return false;
    m_calculator.markStatus();
    const Calculator::KeyAction action = Calculator::keyAction(text.at(0));
    switch (action.kind) {
    case Calculator::KeyAction::Digit:
        numKeyClick(action.index);
        break;
    case Calculator::KeyAction::Decimal:
        decimalClick();
        break;
    case Calculator::KeyAction::Operator:
        operatorClick(action.index);
        break;
    case Calculator::KeyAction::Discard:
        break;
    }
    return true;
}

void frmCalculator::numKeyClick(int index)
{
    // The calculator gets the key's caption, not its index.
    const Calculator::Message message = m_calculator.digitKey(m_numKeys[index]->text());
    showState();
    showMessage(message);
    focusEquals();
}

void frmCalculator::decimalClick()
{
    // Focus goes to "." first and stays there when the result overflowed, since focusEquals is
    // then skipped.
    m_decimal->setFocus();
    const Calculator::Message message = m_calculator.decimalKey();
    showState();
    showMessage(message);
    if (message != Calculator::Message::Overflow)
        focusEquals();
}

void frmCalculator::operatorClick(int index)
{
    // As with ".", the operator keeps the focus when the calculator refuses a division by zero.
    m_operators[index]->setFocus();
    const Calculator::Message message = m_calculator.operatorKey(m_operators[index]->text());
    showState();
    showMessage(message);
    if (message != Calculator::Message::DivideByZero)
        focusEquals();
}

void frmCalculator::memoKeyClick(int index)
{
    m_calculator.memoryKey(index);
    showState();
    focusEquals();
}

void frmCalculator::cancelClick()
{
    m_calculator.cancel();
    showState();
    focusEquals();
}

void frmCalculator::cancelEntryClick()
{
    m_calculator.cancelEntry();
    showState();
    focusEquals();
}

void frmCalculator::copyButtonClick()
{
    // Copies the readout exactly as shown.
    QApplication::clipboard()->setText(m_readout->text());
}

void frmCalculator::showState()
{
    // Called after every action so that both labels always match the calculator's state.
    m_readout->setText(m_calculator.readout());
    m_memoFlag->setText(m_calculator.memoryFlag());
}

void frmCalculator::showMessage(Calculator::Message message)
{
    // No box at all when the calculator had nothing to say.
    if (message == Calculator::Message::None)
        return;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title = QStringLiteral("Tarvelin");
    QString text;
    // The two digit messages share a title and show no icon; dividing by zero gets a warning icon
    // and its own title.
    switch (message) {
    case Calculator::Message::DigitLimit:
        text = digitLimitText("Cannot add another digit");
        break;
    case Calculator::Message::Overflow:
        text = digitLimitText("Result overflowed");
        break;
    case Calculator::Message::DivideByZero:
        icon = QMessageBox::Warning;
        title = QStringLiteral("Calculator");
        text = QStringLiteral("Can't divide by zero");
        break;
    case Calculator::Message::None:
        break;
    }
    // Modal: the window waits here until the box is closed.
    QMessageBox box(icon, title, text, QMessageBox::Ok, this);
    box.exec();
}

void frmCalculator::focusEquals()
{
    // Index 4 is the "=" key in OperatorKeys.
    m_operators[4]->setFocus();
}
