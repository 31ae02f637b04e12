#pragma once

#include <QByteArray>
#include <QSize>
#include <QSizeF>

// Rewrites the few WMF records that libwmf draws differently from Windows,
// so that it draws them as Windows does, before it sees them:
// - a bitmap of 8 bits or fewer whose header counts 0 palette colours holds
//   the whole palette (1 << bits entries); libwmf reads none and takes the
//   palette for pixels, so the count is written in;
// - a box (rectangle, ellipse, rounded rectangle, arc, pie, chord, clip
//   rectangle) whose corners come out right-to-left or bottom-to-top on the
//   page, as under a negative window extent, is drawn by libwmf as nothing;
//   its corners are swapped so that it lies the usual way on the page;
// - an ellipse, a pie or a chord is drawn by libwmf unfilled or filled in
//   the wrong place; each becomes the polygon of its outline, which libwmf
//   fills and outlines as Windows draws the shape;
// - a blit whose bitmap header is unknown, has no sides, or claims more
//   pixel rows than the record holds is left out: libwmf would read on and on.
// Everything else is copied as it is; records that overrun the file end the
// walk, leaving the rest for libwmf's own checks.
class WmfNormalizer
{
public:
    static QByteArray normalized(const QByteArray &metafile);

    // The picture's frame as Windows plays it: the window its first window
    // extent gives, in points from the window's origin, where libwmf places
    // what it draws (a placeable header's units per inch, or one point a
    // unit without one). Empty when the metafile sets no window extent.
    static QSizeF windowFrame(const QByteArray &metafile);
    // How large a metafile without a placeable header is at its own size:
    // its window frame in pixels at pixelsPerInch. Empty with a placeable
    // header, whose box libwmf reads itself, or without a window extent.
    static QSize ownSize(const QByteArray &metafile, double pixelsPerInch);
};
