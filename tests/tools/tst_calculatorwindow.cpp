/*
 * Drives the calculator window through its real buttons and its keyboard, then checks the readout,
 * the memory flag, message boxes, focus and the clipboard. init builds a fresh window for each
 * test and cleanup deletes it, so neither readout nor memory state carries over between rows.
 * Clicked input goes through click, which turns a space-separated list of key tokens into button
 * object names with buttonFor. Typed input is sent with QTest key clicks instead. Data-driven
 * tests pair a key sequence with the exact expected readout text, which keeps a trailing point on
 * whole numbers, as in "8.".
 */
#include "tools/frmCalculator.h"

#include "platform/Units.h"
#include "support/MessageRecorder.h"

#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {

// This text is raised when a sixteenth digit is refused, or a point after fifteen digits. Both the
// clicked-sequence tests and the message-box tests compare against it.
const QString DigitLimitText = QStringLiteral("Maximum digits  15\r\nCannot add another digit");

// Maps a key token, as written in test data, to the object name of its button. A single digit d
// becomes NumKey(d). Operators, memory keys, the two cancel keys and the copy key come from the
// table. A token found in neither place yields an empty QString.
QString buttonFor(const QString &token)
{
    // Operator indexes run +, -, *, /, = as 0 to 4, and memory keys M+, M-, MR, MC as 0 to 3.
    // These match the object names checked in keyCaptionsAndPlaces_data.
    static const QHash<QString, QString> names = {
        {QStringLiteral("."), QStringLiteral("Decimal")},     {QStringLiteral("+"), QStringLiteral("Operator(0)")},
        {QStringLiteral("-"), QStringLiteral("Operator(1)")}, {QStringLiteral("*"), QStringLiteral("Operator(2)")},
        {QStringLiteral("/"), QStringLiteral("Operator(3)")}, {QStringLiteral("="), QStringLiteral("Operator(4)")},
        {QStringLiteral("M+"), QStringLiteral("MemoKey(0)")}, {QStringLiteral("M-"), QStringLiteral("MemoKey(1)")},
        {QStringLiteral("MR"), QStringLiteral("MemoKey(2)")}, {QStringLiteral("MC"), QStringLiteral("MemoKey(3)")},
        {QStringLiteral("C"), QStringLiteral("Cancel")},      {QStringLiteral("CE"), QStringLiteral("CancelEntry")},
        {QStringLiteral("<"), QStringLiteral("CopyButton")},
    };
    // Only one-character digit tokens take this path, so "10" is not a key and must be written as
    // "1 0".
    if (token.size() == 1 && token.at(0).isDigit())
        return QStringLiteral("NumKey(%1)").arg(token);
    return names.value(token);
}

} // namespace

class tst_CalculatorWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowLooksAsDesigned();
    void keyCaptionsAndPlaces_data();
    void keyCaptionsAndPlaces();
    void clickedSequences_data();
    void clickedSequences();
    void messageBoxes_data();
    void messageBoxes();
    void typedSequences_data();
    void typedSequences();
    void discardedCharacterStillTakesSnapshot();
    void refusedDigitThenCancelEntry_data();
    void refusedDigitThenCancelEntry();
    void focusMovesToEquals();
    void focusStaysOnOperatorAfterDivisionMessage();
    void copyButton_data();
    void copyButton();

private:
    // Each helper looks its child up by object name on every call, so it always sees the window of
    // the current test.
    QLabel *readout() const { return m_window->findChild<QLabel *>(QStringLiteral("Readout")); }
    QLabel *memoFlag() const { return m_window->findChild<QLabel *>(QStringLiteral("lblMemoFlag")); }
    QPushButton *button(const QString &name) const { return m_window->findChild<QPushButton *>(name); }
    void click(const QString &keys);

    // A QPointer reads as null once the window is destroyed elsewhere, which makes the delete in
    // cleanup a no-op rather than a second delete.
    QPointer<frmCalculator> m_window;
};

void tst_CalculatorWindow::init()
{
    m_window = new frmCalculator;
    m_window->show();
    // Activating the window lets keyboard input sent with QTest key clicks reach it in the typed
    // tests.
    QApplication::setActiveWindow(m_window);
}

void tst_CalculatorWindow::cleanup()
{
    delete m_window;
}

void tst_CalculatorWindow::click(const QString &keys)
{
    // SkipEmptyParts drops empty pieces, so in copyButton an empty key list followed by " <"
    // yields just the copy key.
    for (const QString &token : keys.split(u' ', Qt::SkipEmptyParts)) {
        QPushButton *key = button(buttonFor(token));
        // The failure message names the token that has no button.
        QVERIFY2(key, qPrintable(token));
        QTest::mouseClick(key, Qt::LeftButton);
    }
}

void tst_CalculatorWindow::windowLooksAsDesigned()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Calculadora. (Orvane)"));
    QCOMPARE(m_window->parentWidget(), nullptr);
    // Equal minimum and maximum sizes keep the window from being resized. The expected size is
    // given in the units that Units::toPixels converts.
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
    QCOMPARE(m_window->size(), QSize(Units::toPixels(3480), Units::toPixels(2805)));
    QVERIFY(m_window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!m_window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    // A fresh readout shows "0." and the memory flag is a single space; the flag becomes "M" once
    // memory holds a non-zero value.
    QCOMPARE(readout()->text(), QStringLiteral("0."));
    QCOMPARE(readout()->parentWidget()->objectName(), QStringLiteral("Frame1"));
    QCOMPARE(readout()->geometry(), Units::rectToPixels(60, 180, 2475, 375));
    QVERIFY(readout()->alignment().testFlag(Qt::AlignRight));
    QCOMPARE(readout()->palette().color(QPalette::Window), QColor(0, 0, 192));
    QCOMPARE(readout()->palette().color(QPalette::WindowText), QColor(255, 255, 128));
    QCOMPARE(memoFlag()->text(), QStringLiteral(" "));
    QCOMPARE(memoFlag()->toolTip(), QStringLiteral("If M, memory  not zero"));
    QCOMPARE(button(QStringLiteral("CopyButton"))->toolTip(), QStringLiteral("Copy to clipboard"));

    QDir().mkpath(QStringLiteral("/tmp/tarvelin-shots"));
    // Entering 12.5 and adding it to memory before the grab makes the saved image show a fraction
    // and the set memory flag.
    click(QStringLiteral("1 2 . 5 M+"));
    m_window->grab().save(QStringLiteral("/tmp/tarvelin-shots/calculator.png"));
}

// Each row gives a button's object name, its caption and its rectangle in the units that
// Units::rectToPixels converts. Most keys share the default 420 by 360 size, while 0 and = are
// wider and the copy key is 315 square.
void tst_CalculatorWindow::keyCaptionsAndPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");

    const auto row = [](const char *name, const char *caption, int left, int top, int width = 420, int height = 360) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(caption)
                            << QRect(left, top, width, height);
    };
    row("MemoKey(3)", "MC", 2940, 2280);
    row("MemoKey(2)", "MR", 2940, 1800);
    row("MemoKey(1)", "M-", 2940, 1320);
    row("MemoKey(0)", "M+", 2940, 840);
    row("NumKey(7)", "7", 120, 840);
    row("NumKey(8)", "8", 660, 840);
    row("NumKey(9)", "9", 1200, 840);
    row("Cancel", "C", 1860, 840);
    row("CancelEntry", "CE", 2400, 840);
    row("NumKey(4)", "4", 120, 1320);
    row("NumKey(5)", "5", 660, 1320);
    row("NumKey(6)", "6", 1200, 1320);
    row("Operator(0)", "+", 1860, 1320);
    row("Operator(1)", "-", 2400, 1320);
    row("NumKey(1)", "1", 120, 1800);
    row("NumKey(2)", "2", 660, 1800);
    row("NumKey(3)", "3", 1200, 1800);
    row("Operator(2)", "*", 1860, 1800);
    row("Operator(3)", "/", 2400, 1800);
    row("NumKey(0)", "0", 120, 2280, 960);
    row("Decimal", ".", 1200, 2280);
    row("Operator(4)", "=", 1860, 2280, 975);
    row("CopyButton", "<", 120, 240, 315, 315);
}

void tst_CalculatorWindow::keyCaptionsAndPlaces()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);

    QPushButton *key = button(name);
    QVERIFY(key);
    QCOMPARE(key->text(), caption);
    QCOMPARE(key->geometry(), Units::rectToPixels(twips.x(), twips.y(), twips.width(), twips.height()));
}

// Each row lists the clicked keys, the expected readout text, the memory-flag text and the exact
// list of message texts.
void tst_CalculatorWindow::clickedSequences_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QStringList>("messages");

    const QStringList none;
    QTest::newRow("every digit key") << "1 2 3 4 5 6 7 8 9 0"
                                     << "1234567890."
                                     << " " << none;
    QTest::newRow("sum") << "5 + 3 ="
                         << "8."
                         << " " << none;
    // A minus right after a plus still gives 2 from 5 and 3, whether it acts as the entry's sign
    // or replaces the operator.
    QTest::newRow("sign then subtract") << "5 + - 3 ="
                                        << "2."
                                        << " " << none;
    // After =, an operator continues from the result: 5 + 3 gives 8, then 8 - 2 gives 6.
    QTest::newRow("chained") << "5 + 3 = - 2 ="
                             << "6."
                             << " " << none;
    // Operators apply left to right. 6 * 7 is 42, and 42 / 4 shows "10.5", with no trailing point
    // because the value has a fraction.
    QTest::newRow("times and divide") << "6 * 7 / 4 ="
                                      << "10.5"
                                      << " " << none;
    // Sixteen digits are clicked but only the first fifteen are kept, and the refusal raises
    // exactly one message.
    QTest::newRow("digit limit") << "1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6"
                                 << "123456789012345."
                                 << " " << QStringList{DigitLimitText};
    // The division is refused with a message, and the readout falls back to "0.".
    QTest::newRow("division by zero") << "8 / 0 ="
                                      << "0."
                                      << " " << QStringList{QStringLiteral("Can't divide by zero")};
    // MR replaces the 2 being entered with the memory value shown with a leading space, " 5.",
    // while the flag reads M.
    QTest::newRow("memory flag and recall") << "5 M+ 2 MR"
                                            << " 5."
                                            << "M" << none;
    // MC empties memory, so the flag returns to a space, but the readout keeps the 5.
    QTest::newRow("memory clear") << "5 M+ MC"
                                  << "5."
                                  << " " << none;
    // C clears memory as well as the readout, so the flag also returns to a space.
    QTest::newRow("cancel clears memory") << "5 M+ C"
                                          << "0."
                                          << " " << none;
    // CE takes back only the last digit key, so 34 returns to 3 instead of the whole entry being
    // cleared.
    QTest::newRow("cancel entry") << "5 + 3 4 CE"
                                  << "3."
                                  << " " << none;
    // After CE the next digit starts a new entry instead of appending. The 6 replaces the 3, so 5
    // + 6 gives 11, not 41.
    QTest::newRow("cancel entry then digit") << "5 + 3 4 CE 6 ="
                                             << "11."
                                             << " " << none;
}

void tst_CalculatorWindow::clickedSequences()
{
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(QString, flag);
    QFETCH(QStringList, messages);

    // The recorder collects messages raised during the clicks. Comparing its texts with an empty
    // list asserts that no message appeared.
    TestSupport::MessageRecorder recorder;
    click(keys);
    QCOMPARE(recorder.texts(), messages);
    QCOMPARE(readout()->text(), shown);
    QCOMPARE(memoFlag()->text(), flag);
}

// Each row checks the text, title and icon of a message. The digit-limit message has no icon,
// while division by zero uses a warning icon and a title of its own.
void tst_CalculatorWindow::messageBoxes_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");

    QTest::newRow("digit limit") << "1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6" << DigitLimitText << "Tarvelin"
                                 << int(QMessageBox::NoIcon);
    // A point pressed after fifteen digits is refused with the same message as a sixteenth digit.
    QTest::newRow("point at the limit") << "1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 ." << DigitLimitText << "Tarvelin"
                                        << int(QMessageBox::NoIcon);
    QTest::newRow("division by zero") << "8 / 0 ="
                                      << "Can't divide by zero"
                                      << "Calculator" << int(QMessageBox::Warning);
}

void tst_CalculatorWindow::messageBoxes()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(int, icon);

    TestSupport::MessageRecorder recorder;
    click(keys);
    // Exactly one message must appear, so a warning repeated within one key sequence fails this
    // check.
    QCOMPARE(recorder.messages().size(), 1);
    const TestSupport::MessageRecorder::Message &message = recorder.messages().constFirst();
    QCOMPARE(message.text, text);
    QCOMPARE(message.title, title);
    QCOMPARE(int(message.icon), icon);
}

// Rows hold typed characters rather than button tokens, which tests the keyboard mapping. Both =
// and a carriage return finish the sum.
void tst_CalculatorWindow::typedSequences_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("sum with equals") << "5+3="
                                     << "8.";
    QTest::newRow("sum with enter") << "5+3\r"
                                    << "8.";
    // There is no precedence: 9 * 4 = 36, 36 / 6 = 6, 6 - 1 = 5 and 5 + 2 = 7.
    QTest::newRow("all operators") << "9*4/6-1+2="
                                   << "7.";
    QTest::newRow("point") << "2.5*2="
                           << "5.";
    // Characters with no matching key, such as letters, are dropped without touching the entry.
    QTest::newRow("letters discarded") << "1a2b"
                                       << "12.";
    // The characters go to the focused = button, yet a space must not press it, so the readout
    // keeps the 3 being entered.
    QTest::newRow("space does not press the focused key") << "5+3 "
                                                          << "3.";
    // A comma is dropped like a letter, so "1,5" reads as 15.
    QTest::newRow("comma is not a point") << "1,5"
                                          << "15.";
    QTest::newRow("negative entry") << "5+-3="
                                    << "2.";
}

void tst_CalculatorWindow::typedSequences()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    // Sending the characters to the = button rather than to the window shows that keys still reach
    // the calculator while a button has focus.
    QTest::keyClicks(button(QStringLiteral("Operator(4)")), typed);
    QCOMPARE(readout()->text(), shown);
}

void tst_CalculatorWindow::discardedCharacterStillTakesSnapshot()
{
    QTest::keyClicks(m_window, QStringLiteral("5+3"));
    QTest::keyClick(m_window, Qt::Key_X);
    click(QStringLiteral("CE"));
    // Without the snapshot of the discarded key, CE would take back the "3".
    QCOMPARE(readout()->text(), QStringLiteral("3."));
    QCOMPARE(m_window->calculator().inputStatus(), QStringLiteral("CE"));

    // Typed after CE, 7 replaces the readout instead of extending it to 37.
    QTest::keyClick(m_window, Qt::Key_7);
    QCOMPARE(readout()->text(), QStringLiteral("7."));
}

// A refused digit key takes no snapshot, but typing it does before the key runs.
void tst_CalculatorWindow::refusedDigitThenCancelEntry_data()
{
    QTest::addColumn<bool>("typed");
    QTest::addColumn<QString>("shown");

    // When the 6 is clicked, CE returns to the snapshot taken before the typed 5, dropping it.
    // When the 6 is typed, it took its own snapshot of all fifteen digits, and CE restores that.
    QTest::newRow("clicked") << false << "12345678901234.";
    QTest::newRow("typed") << true << "123456789012345.";
}

void tst_CalculatorWindow::refusedDigitThenCancelEntry()
{
    QFETCH(bool, typed);
    QFETCH(QString, shown);

    TestSupport::MessageRecorder recorder;
    QTest::keyClicks(m_window, QStringLiteral("123456789012345"));
    if (typed)
        QTest::keyClick(m_window, Qt::Key_6);
    else
        click(QStringLiteral("6"));
    QCOMPARE(recorder.texts(), QStringList{DigitLimitText});
    click(QStringLiteral("CE"));
    QCOMPARE(readout()->text(), shown);
}

// Focus is moved to another key before each click, so each listed key must itself move focus to =.
void tst_CalculatorWindow::focusMovesToEquals()
{
    const QStringList keys = {QStringLiteral("5"),  QStringLiteral("."), QStringLiteral("+"),
                              QStringLiteral("M+"), QStringLiteral("C"), QStringLiteral("CE")};
    for (const QString &key : keys) {
        button(QStringLiteral("NumKey(9)"))->setFocus();
        click(key);
        QCOMPARE(m_window->focusWidget(), button(QStringLiteral("Operator(4)")));
    }
}

// The zero division is raised by the + that follows 8 / 0. After the message, focus must stay on
// that + button rather than move to =.
void tst_CalculatorWindow::focusStaysOnOperatorAfterDivisionMessage()
{
    TestSupport::MessageRecorder recorder;
    click(QStringLiteral("8 / 0 +"));
    QCOMPARE(recorder.messages().size(), 1);
    QCOMPARE(m_window->focusWidget(), button(QStringLiteral("Operator(0)")));
}

// Each row clicks its keys and then the copy key. The clipboard must then hold the readout text
// exactly, including a trailing point and the leading space of a recalled memory value.
void tst_CalculatorWindow::copyButton_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("copied");

    QTest::newRow("fresh") << ""
                           << "0.";
    QTest::newRow("entry with trailing point") << "5 3"
                                               << "53.";
    QTest::newRow("fraction") << "2 . 5"
                              << "2.5";
    QTest::newRow("memory recall keeps its space") << "5 M+ MR"
                                                   << " 5.";
}

void tst_CalculatorWindow::copyButton()
{
    QFETCH(QString, keys);
    QFETCH(QString, copied);

    // Presetting the clipboard ensures the compared value was written by the copy key and not left
    // over from earlier.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    click(keys + QStringLiteral(" <"));
    QCOMPARE(QApplication::clipboard()->text(), copied);
}

QTEST_MAIN(tst_CalculatorWindow)
#include "tst_calculatorwindow.moc"
