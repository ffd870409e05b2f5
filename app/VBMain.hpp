#pragma once
// Start-up of the macro manager: the program's entry point hands its
// command line to VBMain, which makes the main window, wires it, shows it
// and runs the message loop until the window has closed.
//
// If making or wiring the window raises an IException, a message box on
// the desktop shows the exception's text with Retry and Cancel. Retry
// makes a new window from scratch (the failed one is deleted first); any
// other answer ends the program with 0 and shows no window.

#include <functional>

class tVBMacroMgr;

// Makes the main window (identifier 15000, on the desktop, no owner, its
// default rectangle, style and title); tests replace it.
using tVBMacroMgrBuilder = std::function<tVBMacroMgr*()>;
// Replaces the builder; returns the previous one. An empty builder restores
// the real one.
tVBMacroMgrBuilder setMacroMgrBuilder(tVBMacroMgrBuilder builder);

// The start-up; returns the program's exit code, 0.
int VBMain(int argc, char* argv[]);
