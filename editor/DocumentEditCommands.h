#pragma once

#include <QObject>

class DocumentHost;
class QDateTime;
class QLocale;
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

    explicit DocumentEditCommands(DocumentHost *host);

    void cut();
    void copy();
    void paste();
    void insertTimeStamp();
    void find();

    // The time in the locale's long format without its time zone, one space,
    // then the date in the locale's short format.
    static QString timeStamp(const QDateTime &when, const QLocale &locale);

private:
    RichTextBox *activeText() const;
    QString askForWord();
    void showMessage(const QString &text);

    DocumentHost *m_host;
};
