#pragma once

#include <QPageSize>
#include <QString>

#include <memory>

class QPagedPaintDevice;
class QWidget;

// Printers and the print dialog. Qt Print Support brings CUPS and the
// libraries behind it, and a session may never print, so it lives in a module
// of its own that is loaded the first time a printer or the print dialog is
// needed, not at every start. Printers are handed out as the paged paint
// devices they are, which is all that drawing on them needs.
class PrintModule
{
public:
    // What the print dialog offers and preselects.
    struct DialogRequest
    {
        QString title;
        bool pageRange = true;
        bool selection = false;
    };

    // What the module exports, through one function that returns it.
    struct Functions
    {
        // The system's default printer, or null when it has none.
        QPagedPaintDevice *(*createDefaultPrinter)();
        // The paper the default printer takes by default; invalid without a printer.
        QPageSize (*defaultPaperSize)();
        // A printer for the print dialog to set up, at the printer's resolution.
        QPagedPaintDevice *(*createPrinter)();
        // Shows the modal print dialog for printer; true when the user accepted it.
        bool (*runDialog)(QPagedPaintDevice *printer, QWidget *owner, const DialogRequest &request);
        // Whether printer can print: false for a printer that is not there.
        bool (*isReady)(const QPagedPaintDevice *printer);
        // Whether the last print job on printer failed.
        bool (*hasFailed)(const QPagedPaintDevice *printer);
    };
    static constexpr auto FunctionsName = "tarvelinPrintFunctions";
    using FunctionsGetter = const Functions *(*)();

    static std::unique_ptr<QPagedPaintDevice> createDefaultPrinter();
    static QPageSize defaultPaperSize();
    static std::unique_ptr<QPagedPaintDevice> createPrinter();
    static bool runDialog(QPagedPaintDevice *printer, QWidget *owner, const DialogRequest &request);
    static bool isReady(const QPagedPaintDevice *printer);
    static bool hasFailed(const QPagedPaintDevice *printer);

    // Why the module could not be loaded; empty while it loads or has not
    // been asked for. Without it there is no printer and no dialog.
    static QString failure();
    static QString modulePath();
    // Tests load the module from another path; it counts only before printing
    // is first needed, since the module is loaded once.
    static void setModulePath(const QString &path);
};
