#pragma once

#include <QString>

#include <cstdint>

// The countdown launcher's time arithmetic. The remaining time is a count of
// seconds shown as a time of day ("hh:mm:ss", hours 00 to 23), so a whole
// number of days left shows "00:00:00" and ends the countdown like zero does.
class Countdown
{
public:
    enum class Tick { Counting, Due };

    // Reads each text as a leading number rounded to a 16-bit integer; text
    // that is not a number, or a number that does not fit, counts as 0.
    static int16_t readField(const QString &text);
    static QString display(int64_t seconds);

    // Sets the remaining time from the three boxes' texts; minutes and
    // seconds beyond 59 carry over. A negative total counts as zero.
    void setTime(const QString &hours, const QString &minutes, const QString &seconds);
    void reset();

    int64_t remaining() const { return m_remaining; }
    QString display() const { return display(m_remaining); }

    // One second passes: counts down while the display is not "00:00:00",
    // else the countdown is due.
    Tick tick();

private:
    int64_t m_remaining = 0;
};
