#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

// What the photo explorer's presenter needs of its window. The window
// implements it with widgets; tests implement it with plain records.
class ThumbsView
{
public:
    virtual ~ThumbsView() = default;

    virtual void setBusy(bool busy) = 0;
    virtual void setPathText(const QString &text) = 0;
    virtual void setCountText(const QString &text) = 0;
    // The folder's picture files as last read.
    virtual void setFileList(const QString &folder, const QStringList &names) = 0;

    // Hides the grid, puts it back to one empty cell at the top and destroys
    // every thumbnail button but the first.
    virtual void clearGrid() = 0;
    // Lets pending events run; user commands may run nested here.
    virtual void yieldToEvents() = 0;
    // Waits for the next event and runs what has arrived; user commands may
    // run nested here.
    virtual void waitForEvents() = 0;

    virtual void initProgress() = 0;
    virtual void showProgress(int percent, const QString &text) = 0;
    virtual void hideProgress() = 0;

    // Button index shows picture and carries tag; buttons are made in order.
    virtual void setThumbnail(int index, const QString &tag, const QImage &picture) = 0;
    // Selects the first button; when that changes the selection the window
    // reports the click back to the presenter.
    virtual void selectFirstThumbnail() = 0;
    // Lays the buttons out and shows the grid.
    virtual void showGrid() = 0;
    // The scan ran to its end.
    virtual void finishScan() = 0;

    virtual QString chooseFolder(const QString &prompt, const QString &initial) = 0;

    virtual QColor thumbnailBack() const = 0;
    virtual QColor thumbnailFore() const = 0;
};
