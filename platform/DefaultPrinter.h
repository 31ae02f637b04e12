#pragma once

#include <QPageSize>
#include <QString>

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QTextDocument;
class QTextEdit;

// Printing without a dialog, on the system's default printer.
namespace DefaultPrinter {

using Factory = std::function<std::unique_ptr<QPagedPaintDevice>()>;

// The default printer, or nullptr when the system has none.
std::unique_ptr<QPagedPaintDevice> create();
// Tests put another printer (a PDF file, or none) in its place; an empty
// factory restores the system's.
void setFactory(Factory factory);

// The paper the default printer takes by default, invalid when there is no
// printer, asked when the returned function is called: asking the system
// loads the print module and talks to the print service. The printer asked is
// the one that stands for the default now (a test's replacement stays).
std::function<QPageSize()> paperSizeLater();

// What printSelection() prints: the selected part, or the whole text.
std::unique_ptr<QTextDocument> selectionDocument(const QTextEdit *text);

// Prints the selected text, or all of it when nothing is selected, as one
// print job. Empty on success, else why it failed.
QString printSelection(const QTextEdit *text, QPagedPaintDevice *printer);

} // namespace DefaultPrinter
