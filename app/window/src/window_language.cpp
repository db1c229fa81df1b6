/*
 * Installs the English translation of the window's texts from a Qt resource, and only when English
 * is requested.
 */
#include "quorvane/window/window_language.h"

#include <QCoreApplication>

namespace quorvane {

std::unique_ptr<QTranslator> InstallWindowTranslation(UiLanguage language) {
  if (language != UiLanguage::kEnglish) return nullptr;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral(":/quorvane/translations/quorvane_en.qm")) ||
      !QCoreApplication::installTranslator(translator.get())) {
    return nullptr;
  }
  // Qt uses the translator only while it lives, so the caller must keep it alive.
  return translator;
}

}  // namespace quorvane
