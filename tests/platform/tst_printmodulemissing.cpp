// Without the print module (a broken install), nothing prints and the user is
// told why; nothing crashes and the documents stay as they are. The module is
// loaded once per process, so this is a program of its own.
#include "platform/CommonDialog.h"
#include "platform/DefaultPrinter.h"
#include "platform/PrintModule.h"
#include "platform/RichTextBox.h"
#include "support/ModalScript.h"

#include <QMessageBox>
#include <QPagedPaintDevice>
#include <QTemporaryDir>
#include <QtTest>

class tst_PrintModuleMissing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void printDialogSaysWhyAndCancels();
    void nothingPrints();

private:
    QTemporaryDir m_folder;
};

void tst_PrintModuleMissing::initTestCase()
{
    PrintModule::setModulePath(m_folder.filePath(QStringLiteral("libtarvelin-print.so")));
}

void tst_PrintModuleMissing::printDialogSaysWhyAndCancels()
{
    QWidget owner;
    CommonDialog dialog(&owner);
    dialog.setDialogTitle(QStringLiteral("Afdrukken"));
    QString shown;
    ModalScript script({[&shown](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            shown = box->text();
        modal->close();
    }});
    QVERIFY(!dialog.showPrinter());
    QVERIFY(!dialog.printer());
    QCOMPARE(script.titles, QStringList({QStringLiteral("tst_printmodulemissing")}));
    QVERIFY2(shown.startsWith(QStringLiteral("No se pudo cargar la impresión:\n")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("libtarvelin-print.so")), qPrintable(shown));
}

void tst_PrintModuleMissing::nothingPrints()
{
    QVERIFY(!DefaultPrinter::create());
    QVERIFY(!DefaultPrinter::paperSizeLater()().isValid());
    RichTextBox text;
    text.setPlainText(QStringLiteral("Querida Ana"));
    QCOMPARE(DefaultPrinter::printSelection(&text, nullptr), QStringLiteral("No hay ninguna impresora predeterminada"));
    QVERIFY(!text.selPrint(nullptr));
    QCOMPARE(text.toPlainText(), QStringLiteral("Querida Ana"));
    QVERIFY(!PrintModule::failure().isEmpty());
}

QTEST_MAIN(tst_PrintModuleMissing)
#include "tst_printmodulemissing.moc"
