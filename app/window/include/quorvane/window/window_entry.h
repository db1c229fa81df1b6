// The window's way in. The window and Qt live in a library of their own that the program loads
// only when it opens the window, so that the command line starts without mapping Qt at all.
#pragma once

namespace quorvane {

inline constexpr const char* kWindowLibrary = "libquorvane_window.so";
inline constexpr const char* kWindowEntry = "QuorvaneWindowMain";

}  // namespace quorvane

// Opens the main window and runs until it closes; the process ends inside (the result is the
// exit status for callers that see it return).
extern "C" int QuorvaneWindowMain(int argc, char** argv);
