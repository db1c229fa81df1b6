// The language of this process's user on Windows: the user's display language, as Windows'
// own programs choose theirs.
#include <windows.h>

#include "quorvane/settings/language.h"

namespace quorvane {

UiLanguage LanguageOfEnvironment() {
  return LanguageOfWindowsLanguage(::GetUserDefaultUILanguage());
}

}  // namespace quorvane
