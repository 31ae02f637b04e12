// The shared common dialog: filter strings, file dialogs and the print dialog.

#include "platform/CommonDialog.h"
#include "support/ModalScript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QTest>

// Drives CommonDialog's modal dialogs through ModalScript, which is handed each modal widget and
// records the titles it sees.
class tst_CommonDialog : public QObject
{
    Q_OBJECT

private slots:
    void nameFilters_data();
    void nameFilters();
    void saveOverExistingFile_data();
    void saveOverExistingFile();
    void cancelReturnsNoFileName();
    void printRangeFollowsFlags();
};

void tst_CommonDialog::nameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");

    // Pairs are split on "|". A description that already names its pattern is kept; others get the
    // patterns in brackets, with "*.*" shown as "*". A lone description with no pattern gives
    // nothing.
    QTest::newRow("descriptions with their patterns")
        << "Archivos de texto formateado (*.rtf)|*.rtf|Archivos de texto (*.txt)|*.txt|Todos los archivos|*.*"
        << QStringList{"Archivos de texto formateado (*.rtf)", "Archivos de texto (*.txt)", "Todos los archivos (*)"};
    QTest::newRow("one entry") << "bitmap (*.bmp)|*.bmp" << QStringList{"bitmap (*.bmp)"};
    // Patterns split on ";" are joined with spaces inside one bracket.
    QTest::newRow("several patterns") << "Páginas|*.htm;*.html" << QStringList{"Páginas (*.htm *.html)"};
    QTest::newRow("description names other patterns")
        << "Imágenes (*.png)|*.png;*.gif" << QStringList{"Imágenes (*.png) (*.png *.gif)"};
    QTest::newRow("every file named in the description") << "Todo (*.*)|*.*" << QStringList{"Todo (*.*)"};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("description without pattern") << "Solo" << QStringList{};
}

void tst_CommonDialog::nameFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(CommonDialog::nameFilters(filter), expected);
}

void tst_CommonDialog::saveOverExistingFile_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("askFirst");

    QTest::newRow("no flags: replaced without asking") << 0 << false;
    // A nonzero flags value that is not FileOverwritePrompt still replaces the file with no
    // question.
    QTest::newRow("print flags left over") << 0x109 << false;
    QTest::newRow("asks first") << int(CommonDialog::FileOverwritePrompt) << true;
}

void tst_CommonDialog::saveOverExistingFile()
{
    QFETCH(int, flags);
    QFETCH(bool, askFirst);

    // Creates an empty file, so the save dialog has something to replace.
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("existe.rtf"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QWidget owner;
    CommonDialog dialog(&owner);
    dialog.setDialogTitle(QStringLiteral("Guardar"));
    dialog.setFlags(flags);
    dialog.setFileName(existing);

    bool asked = false;
    ModalScript script({[&](QWidget *modal) {
        auto *files = qobject_cast<QFileDialog *>(modal);
        QVERIFY(files);
        // Only the non-native dialog has the fileNameEdit child that the script types into.
        QVERIFY(files->testOption(QFileDialog::DontUseNativeDialog));
        files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(existing);
        // A question about replacing the file comes up inside accept().
        ModalScript replace({[&](QWidget *question) {
            asked = qobject_cast<QMessageBox *>(question) != nullptr;
            if (asked)
                static_cast<QMessageBox *>(question)->button(QMessageBox::Yes)->click();
        }});
        static_cast<QDialog *>(files)->accept();
    }});
    QVERIFY(dialog.showSave());
    // Exactly one title: the inner script handles the question box, so the outer script records
    // only the file dialog.
    QCOMPARE(script.titles, QStringList{"Guardar"});
    QCOMPARE(asked, askFirst);
    QCOMPARE(dialog.fileName(), existing);
}

void tst_CommonDialog::cancelReturnsNoFileName()
{
    QWidget owner;
    CommonDialog dialog(&owner);
    // A cancelled dialog clears the previous name instead of returning it.
    dialog.setFileName(QStringLiteral("/tmp/anterior.rtf"));
    ModalScript script({cancelDialog()});
    QVERIFY(!dialog.showOpen());
    QCOMPARE(script.titles.size(), 1);
    QCOMPARE(dialog.fileName(), QString());
}

void tst_CommonDialog::printRangeFollowsFlags()
{
    QWidget owner;
    CommonDialog dialog(&owner);
    QList<QAbstractPrintDialog::PrintRange> ranges;
    // The printer keeps the range of an accepted dialog; it must not carry over.
    for (const int flags : {CommonDialog::PrintSelection | CommonDialog::PrintNoPageNums,
                            int(CommonDialog::PrintNoPageNums), CommonDialog::PrintSelection | 0}) {
        // The same dialog is reused across passes, so the second pass shows whether a Selection
        // accepted in the first one carries over.
        dialog.setFlags(flags);
        ModalScript script({acceptDialog([&](QWidget *modal) {
            if (auto *print = qobject_cast<QPrintDialog *>(modal))
                ranges.append(print->printRange());
        })});
        QVERIFY(dialog.showPrinter());
    }
    // PrintSelection gives Selection; without it the range falls back to AllPages.
    QCOMPARE(ranges,
             QList<QAbstractPrintDialog::PrintRange>(
                 {QAbstractPrintDialog::Selection, QAbstractPrintDialog::AllPages, QAbstractPrintDialog::Selection}));
}

QTEST_MAIN(tst_CommonDialog)
#include "tst_commondialog.moc"
