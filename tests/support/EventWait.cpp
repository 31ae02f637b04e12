/*
 * Runs a nested event loop polled every 10 ms until the predicate holds or the deadline passes,
 * then returns the predicate's last answer.
 */
#include "support/EventWait.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace TestSupport {

bool waitUntil(const std::function<bool()> &predicate, int timeoutMs)
{
    if (predicate())
        return true;
    QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (predicate() || deadline.hasExpired())
            loop.quit();
    });
    poll.start(10);
    loop.exec();
    return predicate();
}

} // namespace TestSupport
