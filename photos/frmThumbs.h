#pragma once

#include "photos/GridLayout.h"
#include "photos/ThumbsPresenter.h"
#include "photos/ThumbsView.h"

#include <QHash>
#include <QList>
#include <QWidget>

class ProgressPicture;
class QAction;
class QFrame;
class QLabel;
class QListWidget;
class QMdiSubWindow;
class QScrollBar;
class QStatusBar;
class QToolBar;
class QToolButton;

// The photo explorer: a folder's pictures as a scrolling grid of thumbnail
// buttons optThumb(i) under a toolbar, with the path in the status bar. The
// work is done by ThumbsPresenter; this window only shows it.
class frmThumbs : public QWidget, private ThumbsView
{
    Q_OBJECT

public:
    static QString caption();
    static constexpr auto PositionKey = "Window Position";
    static constexpr auto MaximizedKey = "Maximized";
    static constexpr int MinimumWidth = 346;
    static constexpr int MinimumHeight = 378;

    explicit frmThumbs(QWidget *parent = nullptr);
    ~frmThumbs() override;

    ThumbsPresenter &presenter() { return m_presenter; }
    // Shows the folder's pictures: at once when the window has started on a
    // folder already, else it starts on this one instead of the last one.
    void showFolder(const QString &folder);
    QToolButton *thumbnail(int index) const { return m_buttons.value(index); }
    int thumbnailCount() const { return int(m_buttons.size()); }
    const GridLayout &grid() const { return m_grid; }
    bool isScanning() const { return m_scanning; }
    QAction *toolbarButton(const QString &key) const { return m_toolbarButtons.value(key); }

signals:
    // A scan ran to its end and the grid is shown.
    void scanFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The width at which the window opens when no place is stored for it.
    int captionWidth() const;
    void createToolBar();
    void createStatusBar();
    void createGrid();
    QToolButton *createThumbnail(int index);
    QWidget *frame();
    QMdiSubWindow *subWindow() const;
    void restorePlacement();
    QRect usablePlacement(const QRect &stored, const QRect &current);
    void savePlacement();
    void onActivated();
    void openFirstFolder();
    void runToolbarCommand(const QString &key);
    void layoutGrid();
    bool isPartOfGrid(QObject *object) const;
    void scrollTo(int value);
    void deleteExtraThumbnails();

    // ThumbsView
    void setBusy(bool busy) override;
    void setPathText(const QString &text) override;
    void setCountText(const QString &text) override;
    void setFileList(const QString &folder, const QStringList &names) override;
    void clearGrid() override;
    void yieldToEvents() override;
    void waitForEvents() override;
    void initProgress() override;
    void showProgress(int percent, const QString &text) override;
    void hideProgress() override;
    void setThumbnail(int index, const QString &tag, const QImage &picture) override;
    void selectFirstThumbnail() override;
    void showGrid() override;
    void finishScan() override;
    QString chooseFolder(const QString &prompt, const QString &initial) override;
    QColor thumbnailBack() const override;
    QColor thumbnailFore() const override;

    ThumbsPresenter m_presenter;
    QToolBar *m_tbrMain = nullptr;
    QHash<QString, QAction *> m_toolbarButtons;
    QWidget *m_picCount = nullptr;
    QLabel *m_lblCount = nullptr;
    QStatusBar *m_sbrMain = nullptr;
    QLabel *m_pathPanel = nullptr;
    ProgressPicture *m_picProgress = nullptr;
    ProgressPicture *m_picProgressSlide = nullptr;
    QFrame *m_picFrame = nullptr;
    QWidget *m_viewport = nullptr;
    QWidget *m_picSlide = nullptr;
    QScrollBar *m_vsbSlide = nullptr;
    QList<QToolButton *> m_buttons;
    QListWidget *m_filHidden = nullptr;
    GridLayout m_grid;
    bool m_loaded = false;
    bool m_activated = false;
    bool m_started = false;
    QString m_startFolder;
    bool m_busy = false;
    bool m_scanning = false;
};
