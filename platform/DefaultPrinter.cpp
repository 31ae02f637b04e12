#include "platform/DefaultPrinter.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace DefaultPrinter {

namespace {

QString &outputFile()
{
    static QString path;
    return path;
}

} // namespace

std::unique_ptr<QPrinter> create()
{
    if (!outputFile().isEmpty()) {
        auto printer = std::make_unique<QPrinter>();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(outputFile());
        return printer;
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info);
}

void setOutputFile(const QString &pdfPath)
{
    outputFile() = pdfPath;
}

QString printSelection(const QTextEdit *text, QPrinter *printer)
{
    if (!printer || !printer->isValid())
        return QStringLiteral("No hay ninguna impresora predeterminada");
    const QTextCursor cursor = text->textCursor();
    QTextDocument document;
    document.setDefaultFont(text->document()->defaultFont());
    if (cursor.hasSelection())
        QTextCursor(&document).insertFragment(cursor.selection());
    else
        QTextCursor(&document).insertFragment(QTextDocumentFragment(text->document()));
    document.print(printer);
    if (printer->printerState() == QPrinter::Error)
        return QStringLiteral("La impresora no pudo imprimir el documento");
    return QString();
}

} // namespace DefaultPrinter
