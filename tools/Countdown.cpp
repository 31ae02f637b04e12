/*
 * Turns three text fields into a count of seconds, shows that count as hh:mm:ss, and counts it
 * down by one on each tick.
 */
#include "tools/Countdown.h"

#include "platform/Numbers.h"

#include <algorithm>

namespace {

constexpr int64_t SecondsPerDay = 24 * 3600;
const QString Zero = QStringLiteral("00:00:00");

} // namespace

int16_t Countdown::readField(const QString &text)
{
    int16_t value = 0;
    if (!Numbers::toInt16(Numbers::leadingNumber(text), &value))
        return 0;
    return value;
}

QString Countdown::display(int64_t seconds)
{
    // 90061 seconds leave 3661 after whole days are removed, which shows as "01:01:01".
    const int64_t timeOfDay = seconds % SecondsPerDay;
    const auto twoDigits = [](int64_t value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return twoDigits(timeOfDay / 3600) + u':' + twoDigits(timeOfDay / 60 % 60) + u':' + twoDigits(timeOfDay % 60);
}

void Countdown::setTime(const QString &hours, const QString &minutes, const QString &seconds)
{
    const int64_t total =
        int64_t(readField(hours)) * 3600 + int64_t(readField(minutes)) * 60 + int64_t(readField(seconds));
    // A negative field such as hours "-1" would otherwise give -3600 seconds.
    m_remaining = std::max<int64_t>(total, 0);
}

void Countdown::reset()
{
    *this = Countdown();
}

Countdown::Tick Countdown::tick()
{
    // Due is checked before decrementing, so with 86400 seconds left the very first tick is
    // already Due.
    if (display() == Zero)
        return Tick::Due;
    --m_remaining;
    return Tick::Counting;
}
