/*
 * Tests DefaultPrinter's two roles: turning a text edit's selection, or its whole text when
 * nothing is selected, into a document to print, and making printers from a replaceable factory.
 * The second test swaps in a factory that writes a PDF, then one that yields no printer, and
 * finally resets it with an empty function. printSelection returns an empty string on success and
 * a non-empty message when handed no printer.
 */
#include "platform/DefaultPrinter.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

class tst_DefaultPrinter : public QObject
{
    Q_OBJECT

private slots:
    void printsSelectionOrAll_data();
    void printsSelectionOrAll();
    void printsToReplacementAndFailsWithoutPrinter();
};

void tst_DefaultPrinter::printsSelectionOrAll_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("printed");

    // The tags are set as plain text, so they count as characters: position 3 is just after the
    // first "<p>".
    QTest::newRow("nothing selected") << 3 << 0 << "<p>uno</p>\n<p>dos</p>";
    QTest::newRow("part of a line") << 3 << 4 << "uno<";
    // Positions 8 to 15 take in the newline, which comes through as "\n" in the selection's text.
    QTest::newRow("across lines") << 8 << 7 << "p>\n<p>d";
}

void tst_DefaultPrinter::printsSelectionOrAll()
{
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, printed);

    QTextEdit text;
    text.setPlainText(QStringLiteral("<p>uno</p>\n<p>dos</p>"));
    QTextCursor cursor = text.textCursor();
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    text.setTextCursor(cursor);
    QCOMPARE(DefaultPrinter::selectionDocument(&text)->toPlainText(), printed);
}

void tst_DefaultPrinter::printsToReplacementAndFailsWithoutPrinter()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    DefaultPrinter::setFactory([pdf] {
        auto printer = std::make_unique<QPrinter>();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    });
    QTextEdit text;
    text.setPlainText(QStringLiteral("hola"));
    std::unique_ptr<QPagedPaintDevice> printer = DefaultPrinter::create();
    QVERIFY(printer);
    QCOMPARE(DefaultPrinter::printSelection(&text, printer.get()), QString());
    QVERIFY(QFileInfo(pdf).size() > 0);

    DefaultPrinter::setFactory([] { return std::unique_ptr<QPrinter>(); });
    QVERIFY(!DefaultPrinter::create());
    QVERIFY(!DefaultPrinter::printSelection(&text, nullptr).isEmpty());
    DefaultPrinter::setFactory({});
}

QTEST_MAIN(tst_DefaultPrinter)
#include "tst_defaultprinter.moc"
