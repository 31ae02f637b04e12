#pragma once

#include <QColor>
#include <QObject>
#include <QPageLayout>
#include <QString>

#include <memory>
#include <optional>

class QPagedPaintDevice;
class QWidget;

// One dialog object shared by several commands: each command sets the
// properties it needs and the others keep what the last command left.
// Each Show... runs the matching modal Qt dialog and reports whether the
// user accepted it; a cancelled file dialog leaves fileName() empty.
class CommonDialog : public QObject
{
    Q_OBJECT

public:
    // Print dialog flags as callers pass them.
    enum PrintFlag {
        PrintSelection = 0x1,
        PrintNoPageNums = 0x8,
        PrintReturnDC = 0x100,
    };
    // File dialog flags: a save dialog asks before replacing a file only with this one.
    enum FileFlag {
        FileOverwritePrompt = 0x2,
    };

    explicit CommonDialog(QWidget *owner);
    ~CommonDialog() override;

    QString dialogTitle() const { return m_title; }
    void setDialogTitle(const QString &title) { m_title = title; }
    // "Description|pattern|Description|pattern", patterns split by ";".
    QString filter() const { return m_filter; }
    void setFilter(const QString &filter) { m_filter = filter; }
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    void setInitDir(const QString &folder) { m_initDir = folder; }
    int flags() const { return m_flags; }
    void setFlags(int flags) { m_flags = flags; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }

    bool showOpen();
    bool showSave();
    bool showColor();
    // The chosen printer stays available through printer() until the next call.
    // Without the print module there is no dialog: the user is told why, and
    // it reports a cancel.
    bool showPrinter();
    QPagedPaintDevice *printer() const { return m_printer.get(); }
    // The paper and margins the next print dialog starts from.
    void setPrinterPageLayout(const QPageLayout &layout) { m_pageLayout = layout; }

    static QStringList nameFilters(const QString &filter);

private:
    bool showFileDialog(bool save);

    QWidget *m_owner;
    QString m_title;
    QString m_filter;
    int m_filterIndex = 1;
    QString m_fileName;
    QString m_initDir;
    int m_flags = 0;
    QColor m_color = Qt::black;
    std::unique_ptr<QPagedPaintDevice> m_printer;
    std::optional<QPageLayout> m_pageLayout;
};
