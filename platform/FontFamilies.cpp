#include "platform/FontFamilies.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QRegularExpression>

namespace FontFamilies {

QString plainName(const QString &family)
{
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
    return QString(family).remove(foundry);
}

namespace {

// The names Qt registers for fontconfig's generic families. Each stands for
// an installed family that is listed under its own name already, so they are
// left out; telling which one would cost loading a font at start.
bool isGenericAlias(const QString &family)
{
    static const QStringList aliases{QStringLiteral("Serif"), QStringLiteral("Sans Serif"),
                                     QStringLiteral("Monospace")};
    return aliases.contains(family);
}

} // namespace

void substituteClassicNames()
{
    // Liberation Sans is Arial's metric twin, the nearest in width to both.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("System"), QStringLiteral("Liberation Sans"));
}

QStringList installed()
{
    QStringList families;
    for (const QString &family : QFontDatabase::families()) {
        if (!QFontDatabase::isPrivateFamily(family) && !isGenericAlias(family))
            families.append(plainName(family));
    }
    std::sort(families.begin(), families.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    families.erase(std::unique(families.begin(), families.end()), families.end());
    return families;
}

QString nearestInstalled(const QString &classic)
{
    // The families fontconfig's own aliases pick for these names.
    static const QHash<QString, QString> twins{
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")},
    };
    const QStringList families = QFontDatabase::families();
    if (families.contains(classic, Qt::CaseInsensitive))
        return classic;
    const QString twin = twins.value(classic);
    return !twin.isEmpty() && families.contains(twin, Qt::CaseInsensitive) ? twin : classic;
}

QString defaultSans()
{
    // Qt lists fontconfig's sans-serif choice under this name, so it is found
    // without sorting every installed font; at the interface's own size it is
    // the font the windows already loaded. A style hint would make it a
    // different request, and sort again.
    QFont sans = QGuiApplication::font();
    sans.setFamilies({QStringLiteral("Sans Serif")});
    return plainName(QFontInfo(sans).family());
}

} // namespace FontFamilies
