/*
 * Shared helpers that resolve the browser's images by name, make plain background-filled
 * containers, place fixed-font labels and tint lists.
 */
#include "browser/BrowserWidgets.h"

#include "platform/Forms.h"
#include "platform/PngResource.h"

#include <QComboBox>
#include <QLabel>

namespace BrowserWidgets {

QIcon image(const QString &name)
{
    // A name maps straight to a resource path: "picAnimation" gives ":/browser/picAnimation.png".
    return PngResource::icon(QStringLiteral(":/browser/%1.png").arg(name));
}

QWidget *pictureBox(QWidget *parent, const QString &name)
{
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    box->setAutoFillBackground(true);
    return box;
}

QLabel *placedLabel(QWidget *parent, const QString &name, const QString &text, int left, int top, int width, int height)
{
    QLabel *label = Forms::label(parent, name, text);
    Forms::setFont(label, QStringLiteral("MS Sans Serif"), 8.25);
    Forms::place(label, left, top, width, height);
    // Grows only: a label keeps its design size unless its size hint is larger, as with a wider
    // system font.
    label->resize(qMax(label->width(), label->sizeHint().width()), qMax(label->height(), label->sizeHint().height()));
    return label;
}

void setListBackground(QComboBox *list, const QColor &color)
{
    QPalette pal = list->palette();
    pal.setColor(QPalette::Base, color);
    // Button as well as Base, so the closed list's face takes the colour too.
    pal.setColor(QPalette::Button, color);
    list->setPalette(pal);
}

} // namespace BrowserWidgets
