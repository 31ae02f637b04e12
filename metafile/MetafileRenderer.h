#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include "metafile/MetafileHelper.h"

#include <memory>

class QSvgRenderer;

// Draws a Windows metafile (WMF or EMF) for documents and thumbnails. The
// metafile is read in the tarvelin-metafile helper process, which has a
// memory and a time cap of its own and is stopped when it overruns, so a
// hostile file can cost at most its own picture. A WMF comes back drawn at
// the size asked for; an EMF comes back as SVG, which QSvgRenderer draws.
class MetafileRenderer
{
public:
    // Larger pictures are drawn at most this wide and high; whoever shows
    // them scales them up.
    static constexpr int MaxSide = 4096;

    // See MetafileHelper::convertInProcess. Whoever passes a converter links
    // tarvelin_metafile_converter and passes &MetafileConverter::convert; the
    // program itself does not link the metafile libraries at all.
    using Converter = MetafileHelper::Converter;
    static void convertInProcess(Converter converter);

    // Reads the metafile, drawing a WMF at its own size.
    explicit MetafileRenderer(const QByteArray &metafile);
    // Takes what the helper already made of the metafile (a WMF drawn at some
    // size, or an EMF's SVG).
    MetafileRenderer(const QByteArray &metafile, const QByteArray &drawing);
    ~MetafileRenderer();
    MetafileRenderer(const MetafileRenderer &) = delete;
    MetafileRenderer &operator=(const MetafileRenderer &) = delete;

    // False when the metafile could not be read.
    bool isValid() const;
    // The picture's own size in pixels at 96 per inch.
    QSize defaultSize() const;
    // The picture stretched over size on background; null when invalid.
    QImage render(QSize size, const QColor &background = Qt::transparent) const;

    // What stands for a picture that cannot be drawn: a thin grey frame.
    static QImage emptyFrame(QSize size);
    // size shrunk to fit within MaxSide, keeping its shape.
    static QSize drawableSize(QSize size);
    // The helper program, or empty when it is missing.
    static QString helperPath();

private:
    void take(const QByteArray &drawing);
    QImage drawnWmf(QSize size) const;

    QByteArray m_metafile;
    std::unique_ptr<QSvgRenderer> m_svg;
    QImage m_wmf; // a WMF drawn at its own size
};
