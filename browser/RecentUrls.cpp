/*
 * Keeps the browser's address history as numbered settings keys, slot 1 newest. Writing shifts the
 * stored entries one slot down and then puts the new address in slot 1. Reading returns the whole
 * section, but only once slot 1 holds something.
 */
#include "browser/RecentUrls.h"

#include "platform/SettingsStore.h"

namespace RecentUrls {

namespace {

// Builds the settings key for a slot: slot 3 gives URLHistory3.
QString keyFor(int number)
{
    return QStringLiteral("URLHistory%1").arg(number);
}

QString stored(int number)
{
    return SettingsStore::get(QLatin1String(Application), QLatin1String(Section), keyFor(number));
}

void store(int number, const QString &address)
{
    SettingsStore::save(QLatin1String(Application), QLatin1String(Section), keyFor(number), address);
}

} // namespace

void write(const QString &address)
{
    if (address.trimmed().isEmpty())
        return;
    // The loop runs from the second-to-last slot up to slot 1, so each entry is copied before it
    // can be overwritten. With Size 10, slot 9 goes to 10 (the old slot 10 is lost), then 8 goes
    // to 9, and so on. An empty slot is not copied.
    for (int number = Size - 1; number >= 1; --number) {
        const QString older = stored(number);
        if (!older.isEmpty())
            store(number + 1, older);
    }
    store(1, address);
}

std::optional<QStringList> read()
{
    if (stored(1).isEmpty())
        return std::nullopt;
    QStringList addresses;
    for (const IniDocument::Entry &entry : SettingsStore::all(QLatin1String(Application), QLatin1String(Section)))
        addresses.append(entry.value);
    return addresses;
}

} // namespace RecentUrls
