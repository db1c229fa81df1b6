// What the command line needs of the system, in UTF-8 on every system: its arguments, standard
// streams that carry UTF-8 as written, whether standard error redraws a line, its input file,
// and the tests' hook. cli_platform_linux.cpp and cli_platform_windows.cpp implement it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "quorvane/cli/test_hooks.h"

namespace quorvane {

// The arguments after the program's name, in UTF-8: argv as it is on Linux; on Windows read
// from the process's own command line (CommandLineToArgvW(GetCommandLineW())), since argv holds
// the system's code page there ("??" for Chinese).
std::vector<std::string> ArgumentsInUtf8(int argc, char** argv);

// Makes the standard streams carry bytes as written: on Windows the console shows its output
// as UTF-8 and the streams are binary (no CR before each LF, no end of input at Ctrl+Z), so
// that the JSON lines are Linux's byte for byte. Nothing to do on Linux. Call first.
void PrepareStandardStreams();

// Writes utf8 to stream (stdout or stderr) and flushes it: its bytes as they are, except that a
// Windows console is given the text as UTF-16 (WriteConsoleW), which it shows whatever its code
// page (bytes split between writes could come out as U+FFFD).
void WriteText(std::FILE* stream, std::string_view utf8);

// Whether standard error is a terminal that redraws a line ("\r" goes back to its start,
// "\x1b[K" clears to its end): on Windows a console whose VT processing is on (turned on here
// when it can be).
bool StandardErrorRedraws();

// The whole file name (UTF-8; on Windows opened by its UTF-16 name), or standard input for "-".
// False with *error set ("cannot read NAME: why") when it cannot be read.
bool ReadWholeInput(const std::string& name, std::string* text, std::string* error);

// ApplyTestHooks: quorvane/cli/test_hooks.h.

}  // namespace quorvane
