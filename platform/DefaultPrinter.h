#pragma once

#include <QString>

#include <memory>

class QPrinter;
class QTextEdit;

// Printing without a dialog, on the system's default printer.
namespace DefaultPrinter {

// The default printer, or nullptr when the system has none. After
// setOutputFile() it is a PDF printer writing to that file instead.
std::unique_ptr<QPrinter> create();
// Sends later prints to a PDF file (for tests); an empty path undoes it.
void setOutputFile(const QString &pdfPath);

// Prints the selected text, or all of it when nothing is selected, as one
// print job. Empty on success, else why it failed.
QString printSelection(const QTextEdit *text, QPrinter *printer);

} // namespace DefaultPrinter
