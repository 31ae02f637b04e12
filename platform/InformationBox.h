#pragma once

class QString;
class QWidget;

// Help and information messages: the information icon, an OK button, and the
// caption of the window they speak for as their title.
namespace InformationBox {

void show(QWidget *window, const QString &text);

} // namespace InformationBox
