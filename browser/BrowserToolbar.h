#pragma once

#include <QToolBar>

class QLabel;
class QProgressBar;

// The browser window's toolbar: its buttons by key, the download progress
// and the animation picture, which restores the browser view when clicked.
// The buttons that act on the page and those that act on its source are
// enabled by turns.
class BrowserToolbar : public QToolBar
{
    Q_OBJECT

public:
    explicit BrowserToolbar(QWidget *parent);

    void setProgress(int percent);
    // The page's buttons enabled, the source's print and save the other way round.
    void enablePageButtons(bool enabled);

signals:
    void buttonClicked(const QString &key);
    void animationClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addButtons();
    void addProgressAndAnimation();

    QProgressBar *m_tbrProgress = nullptr;
    QLabel *m_picAnimation = nullptr;
};
