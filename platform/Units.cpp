/*
 * Converts twips to pixels and back by the primary screen's logical horizontal DPI, rounding to
 * the nearest whole number.
 */
#include "platform/Units.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace Units {

double twipsPerPixel()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    // Without a screen or a usable DPI, 96 is taken: 15 twips per pixel, so 300 twips give 20
    // pixels.
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

int toPixels(int twips)
{
    return static_cast<int>(std::lround(twips / twipsPerPixel()));
}

int toTwips(int pixels)
{
    return static_cast<int>(std::lround(pixels * twipsPerPixel()));
}

QRect rectToPixels(int left, int top, int width, int height)
{
    return QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

} // namespace Units
