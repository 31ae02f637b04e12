#pragma once

#include <QList>
#include <QWidget>

class QAction;
class QComboBox;

// The browser's address bar: an editable list of the addresses visited in
// the window, newest first, kept by the navigation events; typing only
// edits the text, and Enter or a choice from the list asks to go there.
// The stored address history, shown in menu items, fills the box on choice.
class AddressBar : public QWidget
{
    Q_OBJECT

public:
    explicit AddressBar(QWidget *parent);

    QComboBox *addressBox() const { return m_cboAddress; }
    // Puts the location at the top of the list, once; true when it was not listed before.
    bool noteLocation(const QString &location);

    // The menu items of the address history; hidden until it fills them.
    void setHistoryItems(const QList<QAction *> &items);
    // Shows the stored history in its items.
    void showHistory();

signals:
    void addressEntered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseHistoryItem(QAction *item);

    QComboBox *m_cboAddress;
    QList<QAction *> m_historyItems;
};
