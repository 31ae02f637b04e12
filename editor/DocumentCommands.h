#pragma once

#include "platform/RichTextBox.h"

#include <QColor>
#include <QHash>
#include <QObject>

class DocumentHost;
class QAction;
class QMenu;

// The main window's formatting commands: the toolbar dispatch by button key,
// the font and size lists, and the two colour menus. Each acts on the active
// document and does nothing when the active child is not a document.
class DocumentCommands : public QObject
{
    Q_OBJECT

public:
    static constexpr auto HelpMessage = "El presente Editor y Navegador tiene un uso muy simple";

    explicit DocumentCommands(DocumentHost *host);

    void dispatch(const QString &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    RichTextBox *activeText() const;
    void toggle(RichTextBox::TriState (RichTextBox::*read)() const, void (RichTextBox::*write)(bool));
    void applyFontName(int index);
    void applyFontSize(int index);
    void fillColorMenu(QMenu *menu, const QString &namePrefix, void (RichTextBox::*apply)(const QColor &));
    void showHelp();

    DocumentHost *m_host;
    // Toolbar keys whose click runs a menu item of the main window.
    QHash<QString, QAction *> m_menuCommands;
};
