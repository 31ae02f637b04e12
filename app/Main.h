#pragma once

class frmMain;

// Start-up: splash, main window loaded and shown maximized. Returns the main
// window, which stays open and deletes itself when closed; call once per process.
frmMain *Main();

// Settings the QApplication reads when it is made, so call before that.
void setApplicationAttributes();
