/*
 * Picks the status text: a hovered link first, then the load percentage.
 */
#include "webengine/PageStatus.h"

QString PageStatus::text() const
{
    if (!m_link.isEmpty())
        return m_link;
    if (m_progress == NotLoading)
        return QString();
    return QStringLiteral("Cargando página... %1%").arg(m_progress);
}
