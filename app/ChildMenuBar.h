#pragma once

// The frame takes over the menus of a child that has its own; the interface
// lives in platform/ so that the subsystem windows can offer it without
// reaching up into app/. Code of the frame may keep naming it from here.
#include "platform/ChildMenuBar.h"
