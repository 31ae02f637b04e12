#pragma once

#include <QList>
#include <QObject>

class QLabel;
class QPushButton;
class QStatusBar;
class QWidget;
class RichTextBox;

// The status bar's report of documents loading or saving without holding
// up the window: how far the latest one has come, and a button that
// cancels it. It shows only while one is on its way.
class FileProgress : public QObject
{
    Q_OBJECT

public:
    // Followed by the percentage and "%".
    static constexpr auto OpenText = "Abriendo archivo... ";
    static constexpr auto SaveText = "Guardando archivo... ";
    static constexpr auto CancelCaption = "Cancelar";

    explicit FileProgress(QStatusBar *bar);

    // Reports the loads and saves of a document's text (other forms are
    // left alone).
    void watch(QWidget *form);

    QLabel *label() const { return m_label; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void noteProgress(RichTextBox *text);
    void forget(QObject *text);
    void cancelShown();
    void showLatest();

    QLabel *m_label;
    QPushButton *m_cancel;
    // Loads and saves on their way, the latest last.
    QList<RichTextBox *> m_busy;
};
