/*
 * Wraps the application's style in a proxy whose standardIcon() returns an icon backed by
 * DeferredIconEngine instead of asking the base style at once. The engine holds a function that
 * builds the real icon. It calls that function the first time any of its methods needs the icon
 * and answers every later call from the cached result. Clones share that cache through a
 * shared_ptr.
 */
#include "platform/DeferredIconStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Stands for an icon that is made the first time anything about it is asked.
class DeferredIconEngine : public QIconEngine
{
public:
    explicit DeferredIconEngine(std::function<QIcon()> make)
        : m_icon(std::make_shared<Icon>(Icon{std::move(make), {}}))
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    // Copies share the icon, made once for all of them.
    QIconEngine *clone() const override { return new DeferredIconEngine(*this); }

private:
    struct Icon
    {
        std::function<QIcon()> make;
        std::optional<QIcon> made;
    };

    const QIcon &icon()
    {
        if (!m_icon->made)
            m_icon->made = m_icon->make();
        return *m_icon->made;
    }

    std::shared_ptr<Icon> m_icon;
};

} // namespace

DeferredIconStyle::DeferredIconStyle(const QString &key)
    : QProxyStyle(key)
{ }

void DeferredIconStyle::install()
{
    // QApplication takes ownership of the new style, and QProxyStyle creates its base style afresh
    // from the current style's name.
    QApplication::setStyle(new DeferredIconStyle(QApplication::style()->name()));
}

QIcon DeferredIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                      const QWidget *widget) const
{
    // Asked later, the base style sees what it would have seen now.
    std::optional<QStyleOption> shownWith;
    if (option)
        shownWith = *option;
    return QIcon(
        new DeferredIconEngine([style = QPointer(baseStyle()), standardIcon, shownWith, shownOn = QPointer(widget)] {
            if (!style)
                return QIcon();
            return style->standardIcon(standardIcon, shownWith ? &*shownWith : nullptr, shownOn.data());
        }));
}
