#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QComboBox;
class QLabel;
class QWidget;

// The look the browser window and its bars share: the list colours, the
// picture-box containers, the labels at their design places and the
// browser's own images.
namespace BrowserWidgets {

inline const QColor ListBlue(192, 192, 255);
inline const QColor ListYellow(255, 255, 192);
inline const QColor ButtonGrey(192, 192, 192);

// An image of the browser's resources, by the name of its button or picture.
QIcon image(const QString &name);

// A plain container that fills its background, named for lookup by tests.
QWidget *pictureBox(QWidget *parent, const QString &name);

// A label at its design place (twips), widened when this system's font needs more room.
QLabel *placedLabel(QWidget *parent, const QString &name, const QString &text, int left, int top, int width,
                    int height);

void setListBackground(QComboBox *list, const QColor &color);

} // namespace BrowserWidgets
