#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// Documents name fonts that this machine may not have. A missing font is
// replaced by one of the same kind (serif, sans-serif, monospace...), as the
// document's font table describes it, and as fontconfig matches it, so a sans
// heading stays sans; the name the document asked for stays first, so saving
// the document keeps it.
class FontSubstitute
{
public:
    // The families to set on text in font family: family alone when it is
    // installed, else family followed by the installed family that stands in
    // for it. A font fontconfig knows by another name (a metric twin) keeps
    // that match; otherwise alternate, the document's own suggestion, is
    // tried, then the kind of font the hint gives.
    static QStringList families(const QString &family, QFont::StyleHint hint, const QString &alternate = {});
    // The installed family fontconfig gives for family with the hint.
    static QString match(const QString &family, QFont::StyleHint hint);
    static bool isInstalled(const QString &family);
};
