#pragma once

#include <QProxyStyle>

// The application's style, but its standard icons are read when first drawn.
// Qt reads them in a way that loads every image format plugin installed
// (WebP, TIFF, MNG and the libraries behind them). Every toolbar and every
// MDI child asks for some when it is made (the extension arrow, the window
// menu's icons), though they show only on a toolbar too narrow for its
// buttons or in an open window menu.
class DeferredIconStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Stands in for the style named key, as QStyleFactory knows it.
    explicit DeferredIconStyle(const QString &key);

    // Made once, before the first window, over the application's style.
    static void install();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
