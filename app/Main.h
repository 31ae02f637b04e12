#pragma once

// Start-up: splash, main window loaded and shown maximized. Returns while
// the main window stays open; call once per process.
void Main();
