#pragma once

#include "platform/PngResource.h"

// The picture of a button of the main window's formatting toolbar.
inline QIcon toolbarImage(const char *name)
{
    return PngResource::icon(QStringLiteral(":/toolbar/%1.png").arg(QLatin1String(name)));
}
