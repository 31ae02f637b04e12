#pragma once

#include "metafile/MetafileHelper.h"

#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QObject>

// Draws a list of metafiles on a worker thread, through one run of the
// helper (see MetafileHelper), and hands each picture back on this object's
// thread as soon as it is drawn, so that whoever waits for them is never
// held up: a window shows its text first and its pictures as they come.
class MetafileDrawer : public QObject
{
    Q_OBJECT

public:
    explicit MetafileDrawer(QObject *parent = nullptr);
    ~MetafileDrawer() override;

    // Starts drawing jobs, after dropping any run still going. Each picture
    // is drawn at its job's size (shrunk to MetafileRenderer::MaxSide), or at
    // its own size when the job's size is invalid.
    void draw(const QList<MetafileHelper::Job> &jobs);
    // Drops the run going on, if any: no more drawn() from it.
    void cancel();
    bool isDrawing() const;

    // The same, waiting for all of them: one image per job, null for a
    // metafile that could not be drawn.
    static QList<QImage> drawNow(const QList<MetafileHelper::Job> &jobs);

signals:
    // image is null when the metafile could not be drawn.
    void drawn(qsizetype job, const QImage &image);
    void finished();

private:
    struct Drawn
    {
        qsizetype job = 0;
        QImage image;
    };

    void takeResult(int index);

    QFutureWatcher<Drawn> m_watcher;
};
