#pragma once

// Start-up: splash, main window loaded and shown maximized. Returns while
// the main window stays open; call once per process.
void Main();

// Settings the QApplication reads when it is made, so call before that: the
// web engine, loaded only when a browser opens, shares the windows' OpenGL
// contexts, which cannot be arranged any later.
void setApplicationAttributes();
