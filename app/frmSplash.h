#pragma once

#include <QWidget>

// Shown while the main window loads; takes no input.
class frmSplash : public QWidget
{
    Q_OBJECT

public:
    explicit frmSplash(QWidget *parent = nullptr);

    static QString versionText();
};
