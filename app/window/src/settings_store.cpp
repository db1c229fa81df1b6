/*
 * Reads and writes Settings in an INI file through QSettings. Every key and value is converted to
 * UTF-8 strings, and SettingsOfEntries and EntriesOfSettings map those entries to fields.
 * StoreSettings calls PrepareSettingsFile both before and after writing.
 */
#include "quorvane/window/settings_store.h"

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace quorvane {
namespace {

QString FileName(const std::filesystem::path& file) { return QFile::decodeName(file.c_str()); }

// In INI format QSettings reads an unquoted value with commas as a string list. Joining with ", "
// turns it back into one string, so a stored a,b reads back as "a, b".
std::string TextOf(const QVariant& value) {
  const QString text = value.metaType().id() == QMetaType::QStringList
                           ? value.toStringList().join(QStringLiteral(", "))
                           : value.toString();
  return text.toUtf8().toStdString();
}

}  // namespace

Settings LoadSettings(const std::filesystem::path& file) {
  // A missing or empty path gives default Settings rather than an error.
  if (file.empty() || !QFile::exists(FileName(file))) return Settings();
  const QSettings store(FileName(file), QSettings::IniFormat);
  IniEntries entries;
  for (const QString& key : store.allKeys()) {
    entries.emplace_back(key.toUtf8().toStdString(), TextOf(store.value(key)));
  }
  return SettingsOfEntries(entries);
}

bool StoreSettings(const std::filesystem::path& file, const Settings& settings) {
  if (file.empty() || !PrepareSettingsFile(file)) return false;
  QSettings::Status status;
  {
    QSettings store(FileName(file), QSettings::IniFormat);
    for (const auto& [key, value] : EntriesOfSettings(settings)) {
      store.setValue(QString::fromStdString(key), QString::fromStdString(value));
    }
    store.sync();
    status = store.status();
  }
  // QSettings writes a new file and renames it over the old one: its mode is set once more.
  return PrepareSettingsFile(file) && status == QSettings::NoError;
}

}  // namespace quorvane
