#pragma once

#include <QObject>
#include <QString>

#include <optional>

// Fetches an address and hands back the whole body as text.
class InternetTransfer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Blocks the caller (not the event loop) until the body arrives, the
    // transfer fails or is cancelled; nothing on failure.
    virtual std::optional<QString> openUrl(const QString &address) = 0;
    virtual void cancel() = 0;
};
