#pragma once

#include <QRect>

// Geometry of the forms is given in twips (1/1440 inch); widgets want pixels.
namespace Units {

double twipsPerPixel();
int toPixels(int twips);
int toTwips(int pixels);
QRect rectToPixels(int left, int top, int width, int height);

} // namespace Units
