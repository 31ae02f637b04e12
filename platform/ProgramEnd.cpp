#include "platform/ProgramEnd.h"

#include <QCoreApplication>

namespace ProgramEnd {

namespace {

std::function<void()> &handler()
{
    static std::function<void()> installed;
    return installed;
}

} // namespace

void now()
{
    if (handler())
        handler()();
    else
        QCoreApplication::exit(0);
}

void setHandler(std::function<void()> replacement)
{
    handler() = std::move(replacement);
}

} // namespace ProgramEnd
