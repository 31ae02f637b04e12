/*
 * Ends the program through a replaceable handler; only the default path sets the flag that
 * endedAtOnce reports.
 */
#include "platform/ProgramEnd.h"

#include <QCoreApplication>

namespace ProgramEnd {

namespace {

std::function<void()> &handler()
{
    static std::function<void()> installed;
    return installed;
}

bool ended = false;

} // namespace

void now()
{
    if (handler()) {
        handler()();
        return;
    }
    // The flag is set before exit, which only asks the event loop to return.
    ended = true;
    QCoreApplication::exit(0);
}

bool endedAtOnce()
{
    return ended;
}

void setHandler(std::function<void()> replacement)
{
    handler() = std::move(replacement);
}

} // namespace ProgramEnd
