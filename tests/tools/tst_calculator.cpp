/*
 * Drives a Calculator through key sequences written as text and checks its readout, memory flag,
 * input status and messages. It also checks cancel-entry undo and how keyboard characters map to
 * key actions. press() turns each space-separated token into one call on the calculator and
 * collects the messages those calls return. Every test builds its own Calculator, so no state
 * passes between tests or data rows.
 */
#include "tools/Calculator.h"

#include <QtTest>

namespace {

QString messageName(Calculator::Message message)
{
    // There is no default label, so a new enumerator that is not listed here draws a compiler
    // warning.
    switch (message) {
    case Calculator::Message::DigitLimit:
        return QStringLiteral("limit");
    case Calculator::Message::Overflow:
        return QStringLiteral("overflow");
    case Calculator::Message::DivideByZero:
        return QStringLiteral("divide");
    // None maps to an empty name. press() never appends it, because it skips None before calling
    // this.
    case Calculator::Message::None:
        break;
    }
    return QString();
}

// Presses the keys named by the space-separated tokens (digits, ".", the five
// operators, "M+", "M-", "MR", "MC", "C", "CE") and returns the messages.
QStringList press(Calculator &calculator, const QString &keys)
{
    // The position in this list is the index given to memoryKey: M+ is 0, M- 1, MR 2 and MC 3.
    const QStringList memoryKeys = {QStringLiteral("M+"), QStringLiteral("M-"), QStringLiteral("MR"),
                                    QStringLiteral("MC")};
    QStringList messages;
    // Empty parts are skipped, so an empty string presses no key.
    for (const QString &key : keys.split(u' ', Qt::SkipEmptyParts)) {
        Calculator::Message message = Calculator::Message::None;
        // Digits are tested first and "." next, so neither reaches the operator check even if
        // OperatorCaptions held it.
        if (key.size() == 1 && key.at(0).isDigit())
            message = calculator.digitKey(key);
        else if (key == QLatin1String("."))
            message = calculator.decimalKey();
        else if (key.size() == 1 && QLatin1String(Calculator::OperatorCaptions).contains(key.at(0)))
            message = calculator.operatorKey(key);
        else if (memoryKeys.contains(key))
            calculator.memoryKey(int(memoryKeys.indexOf(key)));
        else if (key == QLatin1String("C"))
            calculator.cancel();
        else if (key == QLatin1String("CE"))
            calculator.cancelEntry();
        else
            qFatal("unknown key %s", qPrintable(key));
        if (message != Calculator::Message::None)
            messages.append(messageName(message));
    }
    return messages;
}

// Fifteen digits. With the trailing point the readout reaches sixteen characters, the limit the
// rows below test.
const QString Fifteen = QStringLiteral("1 2 3 4 5 6 7 8 9 0 1 2 3 4 5");

} // namespace

class tst_Calculator : public QObject
{
    Q_OBJECT

private slots:
    void keySequences_data();
    void keySequences();
    void divisionByZeroKeepsDivisionPending();
    void cancelEntryUndoesExactlyOneKey_data();
    void cancelEntryUndoesExactlyOneKey();
    void refusedDigitTakesNoSnapshot();
    void keyboardCharacters_data();
    void keyboardCharacters();
};

void tst_Calculator::keySequences_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("readout");
    QTest::addColumn<QString>("memoryFlag");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("messages");

    const QStringList none;
    const QStringList limit = {QStringLiteral("limit")};
    const QStringList divide = {QStringLiteral("divide")};

    // No keys at all. The readout is "0." with a blank memory flag and status "NONE", the state C
    // also returns to.
    QTest::newRow("fresh") << ""
                           << "0."
                           << " "
                           << "NONE" << none;
    // With no operand yet, minus leaves the readout at "0." but moves the status to "OPS". The
    // next row then gives 5, not -5.
    QTest::newRow("minus on zero does nothing") << "-"
                                                << "0."
                                                << " "
                                                << "OPS" << none;
    QTest::newRow("minus first then 5 =") << "- 5 ="
                                          << "5."
                                          << " "
                                          << "OPS" << none;
    // The leading zero is kept in the readout, which shows "05." rather than "5.".
    QTest::newRow("leading zero stays") << "0 5"
                                        << "05."
                                        << " "
                                        << "NUMS" << none;
    QTest::newRow("digits before the point") << "5 3"
                                             << "53."
                                             << " "
                                             << "NUMS" << none;
    QTest::newRow("fifteen digits fill sixteen characters") << Fifteen << "123456789012345."
                                                            << " "
                                                            << "NUMS" << none;
    // The sixteenth digit is refused with the "limit" message and leaves the fifteen-digit readout
    // as it was.
    QTest::newRow("sixteenth digit refused") << Fifteen + " 6"
                                             << "123456789012345."
                                             << " "
                                             << "NUMS" << limit;
    // The point counts toward the limit as well. Adding it to "123456789012345." would need a
    // seventeenth character, so it is refused.
    QTest::newRow("point refused at sixteen characters") << Fifteen + " ."
                                                         << "123456789012345."
                                                         << " "
                                                         << "NUMS" << limit;
    // 14 digits, a point and one more digit make exactly sixteen characters, which is accepted.
    // The next row's extra digit is refused.
    QTest::newRow("fraction fills sixteen characters") << "1 2 3 4 5 6 7 8 9 0 1 2 3 4 . 5"
                                                       << "12345678901234.5"
                                                       << " "
                                                       << "NUMS" << none;
    QTest::newRow("fraction digit refused at sixteen") << "1 2 3 4 5 6 7 8 9 0 1 2 3 4 . 5 6"
                                                       << "12345678901234.5"
                                                       << " "
                                                       << "NUMS" << limit;
    // Right after an operator, minus starts a negative entry instead of replacing the operator.
    // The readout stays "0." with status "NEG".
    QTest::newRow("minus after an operand is a sign") << "5 + -"
                                                      << "0."
                                                      << " "
                                                      << "NEG" << none;
    QTest::newRow("negative entry") << "5 + - 3 0"
                                    << "-30."
                                    << " "
                                    << "NUMS" << none;
    // 5 + (-3) computes to 2.
    QTest::newRow("adding a negative") << "5 + - 3 ="
                                       << "2."
                                       << " "
                                       << "OPS" << none;
    QTest::newRow("minus replaces plus on zero") << "0 + - 3 ="
                                                 << "-3."
                                                 << " "
                                                 << "OPS" << none;
    // Dividing by zero gives the "divide" message, readout "0." and status "NUMS", not "OPS" as
    // after a computed result.
    QTest::newRow("division by zero") << "8 / 0 ="
                                      << "0."
                                      << " "
                                      << "NUMS" << divide;
    // The division is still pending with 8 as its operand: the new entry 4 and "=" give 8 / 4 = 2.
    QTest::newRow("division goes on after the message") << "8 / 0 = 4 ="
                                                        << "2."
                                                        << " "
                                                        << "OPS" << divide;
    QTest::newRow("simple sum") << "5 + 3 ="
                                << "8."
                                << " "
                                << "OPS" << none;
    // After "=" gives 8, minus acts as an operator, not a sign: 8 - 2 = 6.
    QTest::newRow("pending equals blocks the sign") << "5 + 3 = - 2 ="
                                                    << "6."
                                                    << " "
                                                    << "OPS" << none;
    // Pressing + computes the pending 2 * 3 = 6 first, so "=" then gives 6 + 4 = 10.
    QTest::newRow("operator computes the pending one") << "2 * 3 + 4 ="
                                                       << "10."
                                                       << " "
                                                       << "OPS" << none;
    // A result with a fraction has no trailing point: "3.5". Whole results show "8.".
    QTest::newRow("quotient with fraction") << "7 / 2 ="
                                            << "3.5"
                                            << " "
                                            << "OPS" << none;
    QTest::newRow("zero result") << "5 - 5 ="
                                 << "0."
                                 << " "
                                 << "OPS" << none;
    QTest::newRow("negative result") << "3 - 5 ="
                                     << "-2."
                                     << " "
                                     << "OPS" << none;
    QTest::newRow("fifteen significant digits") << "1 / 3 ="
                                                << "0.333333333333333"
                                                << " "
                                                << "OPS" << none;
    // The chain keeps more precision than the readout. Multiplying the shown 0.333333333333333 by
    // 3 would give 0.999999999999999, but the expected readout is "1.".
    QTest::newRow("chained result keeps full precision") << "1 / 3 * 3 ="
                                                         << "1."
                                                         << " "
                                                         << "OPS" << none;
    // 999999999999999 * 100 = 99999999999999900, which has seventeen digits and is shown in
    // exponent form with fifteen significant digits.
    QTest::newRow("large result in exponent form") << "9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 * 1 0 0 ="
                                                   << "9.99999999999999E+16"
                                                   << " "
                                                   << "OPS" << none;
    // 10^8 * 10^7 = 10^15 needs sixteen digits, so it goes to exponent form. Being whole, it still
    // ends in a point: "1E+15.".
    QTest::newRow("whole large result gets a point") << "1 0 0 0 0 0 0 0 0 * 1 0 0 0 0 0 0 0 ="
                                                     << "1E+15."
                                                     << " "
                                                     << "OPS" << none;
    QTest::newRow("equals alone") << "5 ="
                                  << "5."
                                  << " "
                                  << "OPS" << none;
    QTest::newRow("operator then equals") << "5 + ="
                                          << "5."
                                          << " "
                                          << "OPS" << none;
    // "=" with nothing entered shows "0." and moves the status to "OPS".
    QTest::newRow("equals on fresh state") << "= ="
                                           << "0."
                                           << " "
                                           << "OPS" << none;
    QTest::newRow("point first") << ". 5"
                                 << "0.5"
                                 << " "
                                 << "NUMS" << none;
    QTest::newRow("point after digits") << "3 . 1 4"
                                        << "3.14"
                                        << " "
                                        << "NUMS" << none;
    // A second point is ignored without the "limit" message, before or after fraction digits.
    QTest::newRow("second point ignored") << "3 . . 1"
                                          << "3.1"
                                          << " "
                                          << "NUMS" << none;
    QTest::newRow("point after fraction digits ignored") << "3 . 1 . 4"
                                                         << "3.14"
                                                         << " "
                                                         << "NUMS" << none;
    QTest::newRow("point starts a new entry after operator") << "5 + . 5 ="
                                                             << "5.5"
                                                             << " "
                                                             << "OPS" << none;
    QTest::newRow("negative fraction keeps its sign") << "5 + - . 5"
                                                      << "-0.5"
                                                      << " "
                                                      << "NUMS" << none;
    QTest::newRow("adding a negative fraction") << "5 + - . 5 ="
                                                << "4.5"
                                                << " "
                                                << "OPS" << none;
    // A point after a minus on a fresh state leaves "0." with status "DIGI".
    QTest::newRow("point after minus on fresh state") << "- ."
                                                      << "0."
                                                      << " "
                                                      << "DIGI" << none;
    // After a result, a point starts a new entry "0.2" instead of extending the result.
    QTest::newRow("point after result starts new entry") << "5 + 3 = . 2"
                                                         << "0.2"
                                                         << " "
                                                         << "NUMS" << none;
    QTest::newRow("memory plus shows the flag") << "5 M+"
                                                << "5."
                                                << "M"
                                                << "OPS" << none;
    // A recalled value shows a leading space, " 5.", and replaces the entry 7.
    QTest::newRow("memory recall has a leading space") << "5 M+ 7 MR"
                                                       << " 5."
                                                       << "M"
                                                       << "OPS" << none;
    QTest::newRow("memory recall of a fraction") << "2 . 5 M+ MR"
                                                 << " 2.5"
                                                 << "M"
                                                 << "OPS" << none;
    // A negative recall shows "-5.", with the minus sign and no leading space.
    QTest::newRow("memory minus recall") << "5 M- MR"
                                         << "-5."
                                         << "M"
                                         << "OPS" << none;
    // Recalling an empty memory still gives " 0." and leaves the flag blank.
    QTest::newRow("memory recall of zero") << "MR"
                                           << " 0."
                                           << " "
                                           << "OPS" << none;
    QTest::newRow("memory adds up") << "5 M+ 3 M+ MR"
                                    << " 8."
                                    << "M"
                                    << "OPS" << none;
    // M+ 5 then M- 5 brings the memory back to zero, which clears the "M" flag.
    QTest::newRow("memory back to zero clears the flag") << "5 M+ 5 M-"
                                                         << "5."
                                                         << " "
                                                         << "OPS" << none;
    QTest::newRow("memory clear") << "5 M+ MC"
                                  << "5."
                                  << " "
                                  << "OPS" << none;
    // C clears the memory and its flag as well as the entry, so the next row's recall gives " 0.".
    QTest::newRow("cancel clears memory") << "5 M+ C"
                                          << "0."
                                          << " "
                                          << "NONE" << none;
    QTest::newRow("recalled memory is an operand") << "5 M+ C MR"
                                                   << " 0."
                                                   << " "
                                                   << "OPS" << none;
    QTest::newRow("recall then add") << "5 M+ MR + 1 ="
                                     << "6."
                                     << "M"
                                     << "OPS" << none;
    // A digit after a recall starts a new entry, "7." and not "57.".
    QTest::newRow("digit after recall starts a new entry") << "5 M+ MR 7"
                                                           << "7."
                                                           << "M"
                                                           << "NUMS" << none;
    QTest::newRow("cancel") << "5 + 3 C"
                            << "0."
                            << " "
                            << "NONE" << none;
    // CE undoes only the last key, the 4, and leaves "3." with status "CE".
    QTest::newRow("cancel entry undoes a digit") << "5 + 3 4 CE"
                                                 << "3."
                                                 << " "
                                                 << "CE" << none;
    // A digit after CE starts a new entry instead of appending. Here it gives "7." and not "37.".
    QTest::newRow("digit after cancel entry starts anew") << "5 + 3 4 CE 7"
                                                          << "7."
                                                          << " "
                                                          << "NUMS" << none;
    QTest::newRow("cancel entry then compute") << "5 + 3 4 CE 7 ="
                                               << "12."
                                               << " "
                                               << "OPS" << none;
    // CE undoes the *, so 5 + stays pending. The 2 then starts a new entry, and = gives 5 + 2 = 7.
    QTest::newRow("cancel entry undoes an operator") << "5 + 3 * CE 2 ="
                                                     << "7."
                                                     << " "
                                                     << "OPS" << none;
    // CE undoes MC, so the memory value and its "M" flag come back.
    QTest::newRow("cancel entry undoes memory clear") << "5 M+ MC CE"
                                                      << "5."
                                                      << "M"
                                                      << "CE" << none;
    QTest::newRow("cancel entry on fresh state") << "CE"
                                                 << "0."
                                                 << " "
                                                 << "CE" << none;
    QTest::newRow("cancel entry twice") << "5 + 3 CE CE"
                                        << "5."
                                        << " "
                                        << "CE" << none;
    // CE right after C brings back the state before C, 5 + 3, and then 5 + 2 = 7.
    QTest::newRow("cancel then cancel entry") << "5 + 3 C CE 2 ="
                                              << "7."
                                              << " "
                                              << "OPS" << none;
    // After C, CE also restores the memory that C cleared, with its flag.
    QTest::newRow("cancel entry brings memory back after cancel") << "5 M+ 1 C CE"
                                                                  << "5."
                                                                  << "M"
                                                                  << "CE" << none;
}

void tst_Calculator::keySequences()
{
    QFETCH(QString, keys);
    QFETCH(QString, readout);
    QFETCH(QString, memoryFlag);
    QFETCH(QString, status);
    QFETCH(QStringList, messages);

    Calculator calculator;
    // The messages are compared first, since they come out of press() as the keys are sent.
    QCOMPARE(press(calculator, keys), messages);
    QCOMPARE(calculator.readout(), readout);
    QCOMPARE(calculator.memoryFlag(), memoryFlag);
    QCOMPARE(calculator.inputStatus(), status);
}

void tst_Calculator::divisionByZeroKeepsDivisionPending()
{
    Calculator calculator;
    // A division by zero stays pending even when the next key is another operator: "/" remains,
    // with the 8 as its only operand.
    QCOMPARE(press(calculator, QStringLiteral("8 / 0 +")), QStringList{QStringLiteral("divide")});
    QCOMPARE(calculator.pendingOperator(), QStringLiteral("/"));
    QCOMPARE(calculator.operandCount(), 1);
    // CE after the refused division gives no message and keeps "/" pending, with readout "0.".
    QCOMPARE(press(calculator, QStringLiteral("CE")), QStringList());
    QCOMPARE(calculator.readout(), QStringLiteral("0."));
    QCOMPARE(calculator.pendingOperator(), QStringLiteral("/"));
}

// After the first keys, CE must give back exactly the state before the last key.
void tst_Calculator::cancelEntryUndoesExactlyOneKey_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("lastKey");

    QTest::newRow("digit") << "5 + 3"
                           << "4";
    QTest::newRow("point") << "5 + 3"
                           << ".";
    QTest::newRow("operator") << "5 + 3"
                              << "=";
    QTest::newRow("sign") << "5 +"
                          << "-";
    QTest::newRow("memory plus") << "5"
                                 << "M+";
    QTest::newRow("memory recall") << "5 M+ 2 +"
                                   << "MR";
    QTest::newRow("division by zero") << "8 / 0"
                                      << "=";
}

void tst_Calculator::cancelEntryUndoesExactlyOneKey()
{
    QFETCH(QString, before);
    QFETCH(QString, lastKey);

    // expected stops before lastKey. The other calculator presses lastKey and then CE, and the two
    // must match in every state that can be read.
    Calculator expected;
    press(expected, before);
    Calculator calculator;
    press(calculator, before + u' ' + lastKey + QStringLiteral(" CE"));

    QCOMPARE(calculator.readout(), expected.readout());
    QCOMPARE(calculator.memoryFlag(), expected.memoryFlag());
    QCOMPARE(calculator.memoryValue(), expected.memoryValue());
    QCOMPARE(calculator.pendingOperator(), expected.pendingOperator());
    QCOMPARE(calculator.operandCount(), expected.operandCount());
    QCOMPARE(calculator.decimalMode(), expected.decimalMode());
    // The status is checked on its own, because the expected calculator shows the status of its
    // last key instead.
    QCOMPARE(calculator.inputStatus(), QStringLiteral("CE"));
}

void tst_Calculator::refusedDigitTakesNoSnapshot()
{
    Calculator calculator;
    press(calculator, Fifteen);
    // 9 is refused with "limit", so CE undoes the key before it, the fifteenth digit, leaving
    // fourteen digits.
    QCOMPARE(press(calculator, QStringLiteral("9 CE")), QStringList{QStringLiteral("limit")});
    // The snapshot is still the one taken before the fifteenth digit.
    QCOMPARE(calculator.readout(), QStringLiteral("12345678901234."));
}

void tst_Calculator::keyboardCharacters_data()
{
    QTest::addColumn<QChar>("character");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");

    using Action = Calculator::KeyAction;
    // For digits, index is the digit's own value.
    QTest::newRow("0") << QChar(u'0') << int(Action::Digit) << 0;
    QTest::newRow("9") << QChar(u'9') << int(Action::Digit) << 9;
    QTest::newRow("point") << QChar(u'.') << int(Action::Decimal) << 0;
    // Operators take indexes 0 to 4 in the order + - * / =, and Enter ('\r') maps to the same
    // index as "=".
    QTest::newRow("plus") << QChar(u'+') << int(Action::Operator) << 0;
    QTest::newRow("minus") << QChar(u'-') << int(Action::Operator) << 1;
    QTest::newRow("times") << QChar(u'*') << int(Action::Operator) << 2;
    QTest::newRow("divide") << QChar(u'/') << int(Action::Operator) << 3;
    QTest::newRow("equals") << QChar(u'=') << int(Action::Operator) << 4;
    QTest::newRow("enter") << QChar(u'\r') << int(Action::Operator) << 4;
    // Comma, letters, space, escape and backspace are all discarded.
    QTest::newRow("comma") << QChar(u',') << int(Action::Discard) << 0;
    QTest::newRow("letter") << QChar(u'c') << int(Action::Discard) << 0;
    QTest::newRow("space") << QChar(u' ') << int(Action::Discard) << 0;
    QTest::newRow("escape") << QChar(u'\x1b') << int(Action::Discard) << 0;
    QTest::newRow("backspace") << QChar(u'\b') << int(Action::Discard) << 0;
}

void tst_Calculator::keyboardCharacters()
{
    QFETCH(QChar, character);
    QFETCH(int, kind);
    QFETCH(int, index);

    const Calculator::KeyAction action = Calculator::keyAction(character);
    QCOMPARE(int(action.kind), kind);
    // A discarded character's index is not checked.
    if (action.kind != Calculator::KeyAction::Discard)
        QCOMPARE(action.index, index);
}

// The calculator needs no widgets, so the test runs under a QCoreApplication.
QTEST_GUILESS_MAIN(tst_Calculator)
#include "tst_calculator.moc"
