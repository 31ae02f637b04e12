/*
 * Runs the favourites strip: four picture buttons beside a list that mirrors the favourites file.
 * Adding hands the address box's text to FavoritesFile and reloads the list from the file only
 * when it was written; removing takes the chosen entry out of the list and rewrites the file from
 * what is left. Outcomes reach the window as message text, and the page is offered the focus when
 * a command finishes.
 */
#include "browser/FavoritesBar.h"

#include "browser/BrowserWidgets.h"
#include "browser/FavoritesFile.h"
#include "platform/Forms.h"
#include "platform/MousePointer.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

using namespace BrowserWidgets;

FavoritesBar::FavoritesBar(const QString &path, QComboBox *addressBox, QWidget *parent)
    : QWidget(parent)
    , m_path(path)
    , m_addressBox(addressBox)
{
    setObjectName(QStringLiteral("picFavouritesListContainer"));
    setAutoFillBackground(true);

    // Made in this order, which is also Qt's default tab order for these children; index only
    // names each holder, "pic1(0)" to "pic1(3)".
    addPictureButton(3, 2640, "cmdExitFavoritesList", 8.25, "Salir de la lista de Favoritos", &FavoritesBar::exit);
    addPictureButton(2, 2310, "cmdDeleteFavorite", 12, "Quitar de la lista", &FavoritesBar::remove);
    addPictureButton(1, 1980, "cmdAddFavorite", 8.25, "Agregar a la lista de favoritos", &FavoritesBar::add);
    m_list = new QComboBox(this);
    m_list->setObjectName(QStringLiteral("cboFavoritesList"));
    setListBackground(m_list, ListYellow);
    Forms::place(m_list, 3060, 60, 7485, 315);
    Forms::setBackground(
        addPictureButton(0, 1650, "cmdSelectFavorite", 8.25, "Seleccionar favorito ", &FavoritesBar::select),
        Qt::white);
    QLabel *lblFavorites =
        placedLabel(this, QStringLiteral("lblFavorites"), QStringLiteral("Favoritos:"), 600, 150, 825, 165);
    Forms::setTextColor(lblFavorites, QColor(255, 0, 0));
}

QWidget *FavoritesBar::addPictureButton(int index, int left, const char *name, double points, const char *tooltip,
                                        void (FavoritesBar::*command)())
{
    // The holder is a 285 by 345 twip box at top 60; the button fills its 225 by 285 twip top-left
    // part.
    QWidget *holder = pictureBox(this, QStringLiteral("pic1(%1)").arg(index));
    Forms::place(holder, left, 60, 285, 345);
    auto *button = new QPushButton(holder);
    button->setObjectName(QLatin1String(name));
    button->setIcon(image(QLatin1String(name)));
    button->setToolTip(QString::fromUtf8(tooltip));
    Forms::setFont(button, QStringLiteral("MS Sans Serif"), points, true);
    QPalette pal = button->palette();
    pal.setColor(QPalette::Button, ButtonGrey);
    button->setPalette(pal);
    Forms::place(button, 0, 0, 225, 285);
    // A square icon two pixels narrower than the button as placed, so this must follow
    // Forms::place.
    button->setIconSize(QSize(button->width() - 2, button->width() - 2));
    connect(button, &QPushButton::clicked, this, command);
    return holder;
}

void FavoritesBar::reload()
{
    m_list->clear();
    // An unreadable file gives an empty list rather than an error.
    m_list->addItems(FavoritesFile::read(m_path).value_or(QStringList()));
    if (m_list->count() > 0)
        m_list->setCurrentIndex(0);
}

QStringList FavoritesBar::entries() const
{
    QStringList entries;
    for (int i = 0; i < m_list->count(); ++i)
        entries.append(m_list->itemText(i));
    return entries;
}

QString FavoritesBar::notSavedText(const QString &reason) const
{
    const QString text = QStringLiteral("No se pudo guardar la Lista de Favoritos en %1").arg(m_path);
    return reason.isEmpty() ? text : text + u'\n' + reason;
}

void FavoritesBar::add()
{
    MousePointer::showBusy();
    emit aboutToAdd();
    QString reason;
    // The duplicate test uses the entries now in the list, not those in the file.
    const FavoritesFile::AddResult result = FavoritesFile::add(m_path, m_addressBox->currentText(), entries(), &reason);
    MousePointer::showNormal();
    switch (result) {
    case FavoritesFile::AddResult::AlreadyListed:
        emit message(QStringLiteral("La Lista de Favoritos ya tiene esta dirección"));
        return;
    case FavoritesFile::AddResult::Failed:
        // An unreadable file also ends here; reason is then still empty, so only the first line is
        // shown.
        emit message(notSavedText(reason));
        return;
    case FavoritesFile::AddResult::Added:
        break;
    }
    // Only a written file reloads the list, which then shows the file's sorted order with its
    // first entry chosen.
    reload();
    emit pageFocusWanted();
}

void FavoritesBar::remove()
{
    if (m_list->count() == 0) {
        emit message(QStringLiteral("Aún no hay direcciones en la Lista de Favoritos"));
        return;
    }
    MousePointer::showBusy();
    // The entry leaves the list before the write and stays out whether or not the write succeeds;
    // processEvents lets the list repaint first.
    m_list->removeItem(m_list->currentIndex());
    QCoreApplication::processEvents();
    QString reason;
    const bool written = FavoritesFile::writeAfterDelete(m_path, entries(), &reason);
    // Back to the first entry rather than the removed entry's neighbour.
    if (m_list->count() > 0)
        m_list->setCurrentIndex(0);
    emit pageFocusWanted();
    MousePointer::showNormal();
    if (!written)
        emit message(notSavedText(reason));
}

void FavoritesBar::select()
{
    if (m_list->count() == 0) {
        emit message(QStringLiteral("No entry in Favorites List yet"));
        return;
    }
    // Puts the text in the address box without navigating to it.
    m_addressBox->setEditText(m_list->currentText());
    m_addressBox->setFocus();
}

void FavoritesBar::exit()
{
    emit exitClicked();
    emit pageFocusWanted();
}
