#pragma once

#include <QObject>

class DocumentHost;
class QAction;
class QDateTime;
class QLocale;
class QToolBar;
class RichTextBox;

// The main window's editing commands on the active document: cut, copy and
// paste through the clipboard (the selection as RTF and as plain text),
// the time stamp, and the whole-word find that reports the line of a match.
class DocumentEditCommands : public QObject
{
    Q_OBJECT

public:
    static constexpr auto MessageTitle = "Tarvelin";
    static constexpr auto FindPrompt = "Escriba la palabra que está buscando :";
    static constexpr auto FindTitle = "Buscar Palabra.";
    static constexpr auto NotFoundMessage = "Palabra no Encontrada.";
    static constexpr auto FoundMessage = "Palabra encontrada en la línea ";

    // The buttons become children of toolbar; the window places them.
    DocumentEditCommands(DocumentHost *host, QToolBar *toolbar);

    QAction *cutItem() const { return m_cutItem; }
    QAction *copyItem() const { return m_copyItem; }
    QAction *pasteItem() const { return m_pasteItem; }
    QAction *timeItem() const { return m_timeItem; }
    QAction *findItem() const { return m_findItem; }
    QAction *cutButton() const { return m_cutButton; }
    QAction *copyButton() const { return m_copyButton; }
    QAction *pasteButton() const { return m_pasteButton; }

    void cut();
    void copy();
    void paste();
    void insertTimeStamp();
    void find();

    // The time in the locale's long format without its time zone, one space,
    // then the date in the locale's short format.
    static QString timeStamp(const QDateTime &when, const QLocale &locale);

private:
    void createMenuItems();
    void createButtons(QToolBar *toolbar);
    RichTextBox *activeText() const;
    QString askForWord();
    void showMessage(const QString &text);

    DocumentHost *m_host;
    QAction *m_cutItem;
    QAction *m_copyItem;
    QAction *m_pasteItem;
    QAction *m_timeItem;
    QAction *m_findItem;
    QAction *m_cutButton;
    QAction *m_copyButton;
    QAction *m_pasteButton;
};
