#pragma once

// The metafile fixtures in tests/data/metafile: a small logo LibreOffice Draw
// made from an SVG (blue box, yellow disc on the left, red triangle on the
// right), as WMF and EMF and in RTF documents. Several tests read them and
// look for the logo's colours.
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QString>

namespace MetafileLogo {

inline const QColor Blue{0x1e, 0x5a, 0xa8};
inline const QColor Yellow{0xf2, 0xc2, 0x00};
inline const QColor Red{0xd6, 0x28, 0x28};

inline QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(TARVELIN_TEST_DATA "/metafile/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace MetafileLogo
