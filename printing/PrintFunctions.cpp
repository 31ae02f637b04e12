#include "platform/PrintModule.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

QPagedPaintDevice *createDefaultPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    return info.isNull() ? nullptr : new QPrinter(info);
}

QPageSize defaultPaperSize()
{
    // The printer's list entry is enough: no printer needs to be opened.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    return info.isNull() ? QPageSize() : info.defaultPageSize();
}

QPagedPaintDevice *createPrinter()
{
    return new QPrinter(QPrinter::HighResolution);
}

bool runDialog(QPagedPaintDevice *device, QWidget *owner, const PrintModule::DialogRequest &request)
{
    auto *printer = dynamic_cast<QPrinter *>(device);
    if (!printer)
        return false;
    QPrintDialog dialog(printer, owner);
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    QAbstractPrintDialog::PrintDialogOptions options = dialog.options();
    options.setFlag(QAbstractPrintDialog::PrintPageRange, request.pageRange);
    options.setFlag(QAbstractPrintDialog::PrintSelection, request.selection);
    dialog.setOptions(options);
    // The printer remembers the last range; each showing starts from the request.
    dialog.setPrintRange(request.selection ? QAbstractPrintDialog::Selection : QAbstractPrintDialog::AllPages);
    return dialog.exec() == QDialog::Accepted;
}

// Other paged devices (a PDF writer) are always there and report no failure.
bool isReady(const QPagedPaintDevice *device)
{
    const auto *printer = dynamic_cast<const QPrinter *>(device);
    return !printer || printer->isValid();
}

bool hasFailed(const QPagedPaintDevice *device)
{
    const auto *printer = dynamic_cast<const QPrinter *>(device);
    return printer && printer->printerState() == QPrinter::Error;
}

constexpr PrintModule::Functions Functions{createDefaultPrinter, defaultPaperSize, createPrinter,
                                           runDialog,            isReady,          hasFailed};

} // namespace

// The module's one entry point, looked up by name when printing is first needed.
extern "C" Q_DECL_EXPORT const PrintModule::Functions *tarvelinPrintFunctions()
{
    static_assert(std::is_same_v<decltype(&tarvelinPrintFunctions), PrintModule::FunctionsGetter>);
    return &Functions;
}
