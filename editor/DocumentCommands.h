#pragma once

#include "platform/RichTextBox.h"

#include <QColor>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

class DocumentHost;
class frmDocument;
class QAction;
class QActionGroup;
class QComboBox;
class QMenu;
class QToolBar;

// The main window's formatting commands: bold, italic, underline and the
// alignment buttons, which also show the formatting at the active document's
// cursor; the help button; the font and size lists; the two colour menus.
// Each acts on the active document and does nothing when the active child is
// not a document.
class DocumentCommands : public QObject
{
    Q_OBJECT

public:
    static constexpr auto HelpMessage = "El presente Editor y Navegador tiene un uso muy simple";

    // The buttons become children of toolbar; the window places them.
    DocumentCommands(DocumentHost *host, QToolBar *toolbar, QComboBox *fonts, QComboBox *sizes);

    QAction *boldButton() const { return m_bold; }
    QAction *italicButton() const { return m_italic; }
    QAction *underlineButton() const { return m_underline; }
    QAction *alignLeftButton() const { return m_alignLeft; }
    QAction *centerButton() const { return m_center; }
    QAction *alignRightButton() const { return m_alignRight; }
    QAction *helpButton() const { return m_help; }

    // Adds the font colour and background colour submenus to menu.
    void addColorMenus(QMenu *menu);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using Read = RichTextBox::TriState (RichTextBox::*)() const;
    using Write = void (RichTextBox::*)(bool);
    using ApplyColor = void (RichTextBox::*)(const QColor &);

    QAction *makeStyleButton(QToolBar *toolbar, const char *key, const char *tooltip, const char *image, Read read,
                             Write write);
    QAction *makeAlignButton(QToolBar *toolbar, const char *key, const char *tooltip, int alignment);
    void connectLists();
    RichTextBox *activeText() const;
    void toggle(Read read, Write write);
    void align(int alignment);
    void followDocument(frmDocument *document);
    void showFormatting();
    void applyFontName(int index);
    void applyFontSize(int index);
    void addColorMenu(QMenu *menu, const char *name, const char *caption, ApplyColor apply);
    void showHelp();

    DocumentHost *m_host;
    QComboBox *m_fonts;
    QComboBox *m_sizes;
    QActionGroup *m_alignment;
    QAction *m_bold;
    QAction *m_italic;
    QAction *m_underline;
    QAction *m_alignLeft;
    QAction *m_center;
    QAction *m_alignRight;
    QAction *m_help;
    // The document whose cursor the buttons show.
    QPointer<frmDocument> m_shownDocument;
    QMetaObject::Connection m_selectionWatch;
};
