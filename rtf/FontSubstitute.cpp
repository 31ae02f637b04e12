/*
 * Picks the installed family to put after a document's font name when that font is missing, and
 * remembers each choice. Installed names are read once and compared case-folded. When the match
 * for a missing family is only the hint's default, the alternate is tried.
 */
#include "rtf/FontSubstitute.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QMutex>
#include <QSet>

namespace {

// No font has this name, so matching it gives the default for the hint.
const QString &unknownFamily()
{
    static const QString name = QStringLiteral("Tarvelin Missing Font");
    return name;
}

} // namespace

bool FontSubstitute::isInstalled(const QString &family)
{
    // Built on first use, so fonts installed later stay unseen while the process runs.
    static const QSet<QString> installed = [] {
        QSet<QString> names;
        for (const QString &name : QFontDatabase::families())
            names.insert(name.toCaseFolded());
        return names;
    }();
    return installed.contains(family.toCaseFolded());
}

QString FontSubstitute::match(const QString &family, QFont::StyleHint hint)
{
    QFont font(family);
    font.setStyleHint(hint);
    return QFontInfo(font).family();
}

QStringList FontSubstitute::families(const QString &family, QFont::StyleHint hint, const QString &alternate)
{
    if (family.isEmpty() || isInstalled(family))
        return {family};
    // A document names a few dozen fonts at most, but may be opened often.
    static QMutex mutex;
    static QHash<QString, QString> known;
    // The hint and the alternate are part of the key, since the same missing family can resolve
    // differently under each.
    const QString key = family + u'\n' + QString::number(int(hint)) + u'\n' + alternate;
    QMutexLocker lock(&mutex);
    auto found = known.constFind(key);
    if (found == known.constEnd()) {
        const QString kindDefault = match(unknownFamily(), hint);
        QString substitute = match(family, hint);
        if (substitute == kindDefault && !alternate.isEmpty())
            substitute = match(alternate, hint);
        found = known.insert(key, substitute);
    }
    return {family, *found};
}
