#pragma once

class QToolBar;

// Names for controls that show no text of their own, so that a screen reader
// (and anything else reading the accessibility tree) can tell them apart.
namespace Accessibility {

// A toolbar button that shows only a picture is named by its tooltip.
void nameToolbarButtons(QToolBar *toolbar);

} // namespace Accessibility
