#pragma once

// The application-wide mouse pointer: the hourglass while a command works,
// the normal arrow otherwise. Not counted: one showNormal() ends any number
// of showBusy() calls.
namespace MousePointer {

void showBusy();
void showNormal();
bool isBusy();

} // namespace MousePointer
