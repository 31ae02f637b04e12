#pragma once

#include <QWidget>

class QComboBox;

// The browser's favourites strip: the favourite addresses, kept in a file
// beside the program, with buttons that add the address in the address box,
// remove the chosen entry, put it into the address box, and leave the list.
// The links bar of the page source view lies on top of it.
class FavoritesBar : public QWidget
{
    Q_OBJECT

public:
    FavoritesBar(const QString &path, QComboBox *addressBox, QWidget *parent);

    QString path() const { return m_path; }
    // Reads the list from the file again, the first entry chosen.
    void reload();

signals:
    // The address is about to be added; the browser clears its source text.
    void aboutToAdd();
    // The user is done with the list for now: the page takes the focus.
    void pageFocusWanted();
    // The user leaves the list: the links bar comes back over it.
    void exitClicked();
    void message(const QString &text);

private:
    QWidget *addPictureButton(int index, int left, const char *name, double points, const char *tooltip,
                              void (FavoritesBar::*command)());
    QStringList entries() const;
    // The file was left as it was; reason is the system's.
    QString notSavedText(const QString &reason) const;
    void add();
    void remove();
    void select();
    void exit();

    QString m_path;
    QComboBox *m_addressBox;
    QComboBox *m_list = nullptr;
};
