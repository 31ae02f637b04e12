#include "platform/DefaultPrinter.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace DefaultPrinter {

namespace {

Factory &replacement()
{
    static Factory factory;
    return factory;
}

} // namespace

std::unique_ptr<QPrinter> create()
{
    if (replacement())
        return replacement()();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info);
}

void setFactory(Factory factory)
{
    replacement() = std::move(factory);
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
