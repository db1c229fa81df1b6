// The window keeps the user's settings with QSettings, in the INI file the command line reads
// too (quorvane/settings/settings.h names the file, its keys and its words). The file is made
// private (mode 0600) before QSettings first writes it and again after each write, so a cookie
// in it is never readable by others.
#pragma once

#include <filesystem>

#include "quorvane/settings/settings.h"

namespace quorvane {

// The settings in file as QSettings reads them; the defaults when it is missing or unreadable,
// and for keys it lacks. A value QSettings reads as a list (unquoted commas) counts as its items
// joined with ", ", as ReadIniText reads it.
Settings LoadSettings(const std::filesystem::path& file);

// Writes every setting into file through QSettings, keeping its other keys. False when the file
// cannot be made private or QSettings cannot write it.
bool StoreSettings(const std::filesystem::path& file, const Settings& settings);

}  // namespace quorvane
