// The window's language: its own texts are written in Chinese in the source and shown as they
// are; for English they come from the translation built from translations/quorvane_en.ts, which
// the library carries as a resource (and the package installs beside it).
#pragma once

#include <memory>

#include <QTranslator>

#include "quorvane/settings/language.h"

namespace quorvane {

// For English, loads the embedded translation and installs it into the application; null for
// Chinese or when it cannot be loaded. The translator stays installed while the caller keeps it.
std::unique_ptr<QTranslator> InstallWindowTranslation(UiLanguage language);

}  // namespace quorvane
