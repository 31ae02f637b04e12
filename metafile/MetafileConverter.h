#pragma once

#include <QByteArray>
#include <QSize>

// Turns Windows metafiles, which Qt cannot read, into what it can: a WMF
// into a PNG drawn by libwmf at the size asked for, an EMF into SVG through
// libemf2svg. Both libraries parse every byte of files from anywhere, so this
// class caps what it hands them; the renderer runs it in a helper process
// that also caps memory and time.
class MetafileConverter
{
public:
    enum class Kind { None, Wmf, Emf };

    // Larger metafiles are refused before any parsing.
    static constexpr qsizetype MaxMetafileBytes = 32 * 1024 * 1024;
    // Larger output is dropped rather than handed on.
    static constexpr qsizetype MaxOutputBytes = 64 * 1024 * 1024;
    // Widest and highest raster drawn.
    static constexpr unsigned MaxSide = 4096;
    // What libwmf may allocate for one picture.
    static constexpr qsizetype MaxWmfHeapBytes = 256 * 1024 * 1024;
    // How long libwmf may play one picture before it is given up.
    static constexpr int MaxWmfMilliseconds = 4000;

    // WMF (with or without its placeable header) or EMF, told by the header.
    static Kind kindOf(const QByteArray &metafile);

    // The picture as a PNG (WMF) or an SVG document (EMF), or empty when it
    // cannot be read. A WMF is drawn at size, or at its own size at 96 pixels
    // an inch when size is invalid; an EMF's SVG has any size.
    static QByteArray convert(const QByteArray &metafile, QSize size = QSize());
};
