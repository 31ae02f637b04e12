#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QTimer>

class MetafileDrawer;
class QTextDocument;

// The metafile pictures of a document are drawn after its text is shown.
// RtfReader puts a placeholder of the picture's size in the text (an empty
// frame, marked as waiting); once the content is in place, its owner calls
// drawPending(), which sends every waiting metafile to one run of the helper
// process on a worker thread and swaps each picture in as it comes back.
// The document is taken at each call, so that a control that is given
// another document draws into the one it shows.
// Swapping changes the document's image resources only: the document is not
// marked modified and gains no undo step. Identical metafiles drawn at the
// same size (within a document and across documents) are drawn once: drawn
// pictures are kept in a cache keyed by a hash of their bytes and size.
class MetafilePictures : public QObject
{
    Q_OBJECT

public:
    explicit MetafilePictures(QObject *parent = nullptr);
    ~MetafilePictures() override;

    // Starts drawing the waiting pictures of document, after dropping those
    // of a run still going; returns at once.
    void drawPending(QTextDocument *document);
    // Drops the pictures being drawn, for a document whose content is about
    // to be replaced.
    void cancel();
    bool isDrawing() const;

    // Draws the waiting pictures of document before it returns, for callers
    // without an event loop to wait in.
    static void drawNow(QTextDocument *document);

    // What stands for a metafile picture of size pixels until it is drawn.
    static QImage placeholder(QSize size);
    static bool isPlaceholder(const QImage &image);

signals:
    // All pictures of the last drawPending() are in.
    void finished();

private:
    struct Waiting;

    void swapIn(qsizetype job, const QImage &image);
    void show(qsizetype job, const QImage &image);
    void repaint();
    void refresh();

    QPointer<QTextDocument> m_document;
    MetafileDrawer *m_drawer;
    QList<QStringList> m_names; // the resource names waiting for each job
    QList<QByteArray> m_keys;
    bool m_ownSizes = false;
    // Pictures coming in quick succession are shown by one repaint.
    QTimer m_repaint;
};
