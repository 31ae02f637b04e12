/*
 * Makes the default printer through a replaceable factory held in a function-local static, or
 * through PrintModule when none is set. It also prints a QTextEdit's selection, or its whole text,
 * on a given printer and returns an error message, or an empty string on success.
 */
#include "platform/DefaultPrinter.h"

#include "platform/PrintModule.h"

#include <QPagedPaintDevice>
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

std::unique_ptr<QPagedPaintDevice> create()
{
    if (replacement())
        return replacement()();
    return PrintModule::createDefaultPrinter();
}

std::function<QPageSize()> paperSizeLater()
{
    // The factory is copied now, so a replacement set or cleared after this call does not change
    // which printer the returned function asks.
    return [factory = replacement()] {
        if (factory) {
            const std::unique_ptr<QPagedPaintDevice> printer = factory();
            return printer ? printer->pageLayout().pageSize() : QPageSize();
        }
        return PrintModule::defaultPaperSize();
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
    // The new document takes the editor's default font, so unformatted text prints in the same
    // font.
    document->setDefaultFont(text->document()->defaultFont());
    if (cursor.hasSelection())
        QTextCursor(document.get()).insertFragment(cursor.selection());
    else
        QTextCursor(document.get()).insertFragment(QTextDocumentFragment(text->document()));
    return document;
}

QString printSelection(const QTextEdit *text, QPagedPaintDevice *printer)
{
    if (!PrintModule::isReady(printer))
        return QStringLiteral("No hay ninguna impresora predeterminada");
    selectionDocument(text)->print(printer);
    if (PrintModule::hasFailed(printer))
        return QStringLiteral("La impresora no pudo imprimir el documento");
    return QString();
}

} // namespace DefaultPrinter
