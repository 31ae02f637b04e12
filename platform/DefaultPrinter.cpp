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

std::function<QPageSize()> paperSizeLater()
{
    return [factory = replacement()] {
        if (factory) {
            const std::unique_ptr<QPrinter> printer = factory();
            return printer ? printer->pageLayout().pageSize() : QPageSize();
        }
        // The printer's list entry is enough: no printer needs to be opened.
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        return info.isNull() ? QPageSize() : info.defaultPageSize();
    };
}

void setFactory(Factory factory)
{
    replacement() = std::move(factory);
}

std::unique_ptr<QTextDocument> selectionDocument(const QTextEdit *text)
{
    const QTextCursor cursor = text->textCursor();
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(text->document()->defaultFont());
    if (cursor.hasSelection())
        QTextCursor(document.get()).insertFragment(cursor.selection());
    else
        QTextCursor(document.get()).insertFragment(QTextDocumentFragment(text->document()));
    return document;
}

QString printSelection(const QTextEdit *text, QPrinter *printer)
{
    if (!printer || !printer->isValid())
        return QStringLiteral("No hay ninguna impresora predeterminada");
    selectionDocument(text)->print(printer);
    if (printer->printerState() == QPrinter::Error)
        return QStringLiteral("La impresora no pudo imprimir el documento");
    return QString();
}

} // namespace DefaultPrinter
