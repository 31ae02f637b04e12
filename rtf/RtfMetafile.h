#pragma once

#include <QByteArray>

#include <optional>

class QTextImageFormat;

// A metafile picture as an RTF document carries it. The document shows it as
// an image drawn from the metafile, but saving writes these bytes and sizes
// back untouched, so that word processors get their vector picture again
// rather than our drawing of it. The record travels in the image's format.
struct RtfMetafile
{
    enum class Kind { Wmf, Emf };

    Kind kind = Kind::Wmf;
    int mappingMode = 8; // the N of \wmetafileN: 8 is MM_ANISOTROPIC
    int width = 0;       // \picw and \pich
    int height = 0;
    int goalWidth = 0; // \picwgoal and \pichgoal, twips
    int goalHeight = 0;
    int scaleX = 100; // \picscalex and \picscaley, percent
    int scaleY = 100;
    QByteArray data;

    void store(QTextImageFormat &format) const;
    static std::optional<RtfMetafile> from(const QTextImageFormat &format);
};
