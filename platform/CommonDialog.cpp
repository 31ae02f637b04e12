/*
 * Runs Qt's own, non-native file, colour and print dialogs for a CommonDialog, reading and writing
 * its shared properties. File dialogs turn the pipe-separated filter into Qt name filters,
 * remember the chosen filter as a 1-based index, and start in the given folder or in the previous
 * file's folder. The printer is made on first use through PrintModule and then kept, and a pending
 * page layout is applied to it once and then dropped.
 */
#include "platform/CommonDialog.h"

#include "platform/PrintModule.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPagedPaintDevice>

#include <utility>

namespace {

constexpr auto PrintUnavailableText = "No se pudo cargar la impresión:\n%1";

} // namespace

CommonDialog::CommonDialog(QWidget *owner)
    : QObject(owner)
    , m_owner(owner)
{ }

CommonDialog::~CommonDialog() = default;

QStringList CommonDialog::nameFilters(const QString &filter)
{
    QStringList result;
    const QStringList parts = filter.split(u'|');
    // Parts are read two at a time, and a trailing description without patterns is dropped.
    // Example: "Text|*.txt;*.log|All|*.*" gives "Text (*.txt *.log)" and "All (*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString &description = parts.at(i);
        QString patterns = parts.at(i + 1);
        patterns.replace(u';', u' ');
        // A description that already ends in its patterns is shown as it is.
        if (description.endsWith(QStringLiteral(" (") + patterns + u')')) {
            result.append(description);
            continue;
        }
        // "*.*" means every file, also those without an extension.
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        result.append(description + QStringLiteral(" (") + patterns + u')');
    }
    return result;
}

bool CommonDialog::showFileDialog(bool save)
{
    QFileDialog dialog(m_owner, m_title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(m_flags & FileOverwritePrompt));
    const QStringList filters = nameFilters(m_filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // m_filterIndex is 1-based; an index outside the list falls back to the first filter.
        dialog.selectNameFilter(filters.value(m_filterIndex - 1, filters.first()));
    }
    const QFileInfo previous(m_fileName);
    if (!m_initDir.isEmpty())
        dialog.setDirectory(m_initDir);
    else if (!m_fileName.isEmpty() && previous.dir().exists())
        dialog.setDirectory(previous.absolutePath());
    if (!m_fileName.isEmpty())
        dialog.selectFile(previous.fileName());

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        m_fileName.clear();
        return false;
    }
    m_fileName = dialog.selectedFiles().constFirst();
    // Stored back 1-based; a selected filter not found in the list gives indexOf -1, which becomes
    // 1.
    m_filterIndex = qMax(1, filters.indexOf(dialog.selectedNameFilter()) + 1);
    return true;
}

bool CommonDialog::showOpen()
{
    return showFileDialog(false);
}

bool CommonDialog::showSave()
{
    return showFileDialog(true);
}

bool CommonDialog::showColor()
{
    QColorDialog dialog(m_color, m_owner);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (!m_title.isEmpty())
        dialog.setWindowTitle(m_title);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_color = dialog.selectedColor();
    return true;
}

bool CommonDialog::showPrinter()
{
    if (!m_printer)
        m_printer = PrintModule::createPrinter();
    if (!m_printer) {
        QMessageBox::warning(m_owner, QCoreApplication::applicationName(),
                             QString::fromUtf8(PrintUnavailableText).arg(PrintModule::failure()));
        return false;
    }
    if (m_pageLayout)
        m_printer->setPageLayout(*std::exchange(m_pageLayout, std::nullopt));
    return PrintModule::runDialog(m_printer.get(), m_owner,
                                  {m_title, !(m_flags & PrintNoPageNums), bool(m_flags & PrintSelection)});
}
