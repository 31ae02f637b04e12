/*
 * Builds the address bar's editable combo box and its label, and keeps the visited locations with
 * the newest at index 0. Enter in the box and picking a list entry both end in the addressEntered
 * signal, and the bar never navigates by itself. History menu items stay hidden until showHistory
 * fills them from RecentUrls, and choosing one only puts its text in the box.
 */
#include "browser/AddressBar.h"

#include "browser/BrowserWidgets.h"
#include "browser/RecentUrls.h"
#include "platform/Forms.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>

AddressBar::AddressBar(QWidget *parent)
    : QWidget(parent)
    , m_cboAddress(new QComboBox(this))
{
    setObjectName(QStringLiteral("picAddressContainer"));
    setAutoFillBackground(true);

    m_cboAddress->setObjectName(QStringLiteral("cboAddress"));
    m_cboAddress->setEditable(true);
    // NoInsert and the removed completer keep typed text out of the list and uncompleted, so only
    // noteLocation adds entries.
    m_cboAddress->setInsertPolicy(QComboBox::NoInsert);
    m_cboAddress->setCompleter(nullptr);
    // Keys reach the focused combo box, which passes them to its line edit
    // by a direct call that no filter on the line edit would see.
    m_cboAddress->installEventFilter(this);
    BrowserWidgets::setListBackground(m_cboAddress, BrowserWidgets::ListBlue);
    Forms::place(m_cboAddress, 960, 30, 5145, 315);
    connect(m_cboAddress, &QComboBox::activated, this, &AddressBar::addressEntered);

    BrowserWidgets::placedLabel(this, QStringLiteral("lblAddress"), QStringLiteral("Dirección:"), 60, 90, 825, 165)
        ->setBuddy(m_cboAddress);
}

bool AddressBar::noteLocation(const QString &location)
{
    // The match is exact and case-sensitive, so noting a listed location moves it to the top: with
    // [b, a], noting a gives [a, b] and returns false.
    const int found = m_cboAddress->findText(location, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (found >= 0)
        m_cboAddress->removeItem(found);
    m_cboAddress->insertItem(0, location);
    m_cboAddress->setCurrentIndex(0);
    return found < 0;
}

void AddressBar::setHistoryItems(const QList<QAction *> &items)
{
    m_historyItems = items;
    for (QAction *item : items) {
        item->setVisible(false);
        connect(item, &QAction::triggered, this, [this, item] { chooseHistoryItem(item); });
    }
}

void AddressBar::showHistory()
{
    const std::optional<QStringList> addresses = RecentUrls::read();
    if (!addresses)
        return;
    // Fills only as many items as both the history and the menu have, so items beyond the history
    // stay as they were.
    for (int i = 0; i < addresses->size() && i < m_historyItems.size(); ++i) {
        m_historyItems.at(0)->setVisible(true);
        m_historyItems.at(i)->setText(addresses->at(i));
        m_historyItems.at(i)->setVisible(true);
    }
}

void AddressBar::chooseHistoryItem(QAction *item)
{
    m_cboAddress->setEditText(item->text());
    m_cboAddress->setFocus();
}

bool AddressBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cboAddress && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit addressEntered();
            // Returning true stops the key here, so the combo box and its line edit never handle
            // Enter themselves.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
