// The settings file between this module and Qt's QSettings (IniFormat), both ways: what one
// writes, the other reads as the same keys and strings. QSettings' reading of a list (a value
// with unquoted commas) is taken as the window takes it: its items joined with ", ".
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include "quorvane/settings/ini_text.h"
#include "quorvane/settings/settings.h"
#include "quorvane/testing/loopback.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
namespace qt = quorvane::testing;

QString Q(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

std::string ValueAsText(const QVariant& value) {
  if (value.metaType().id() == QMetaType::QStringList) {
    return Utf8(value.toStringList().join(", "));
  }
  return Utf8(value.toString());
}

// Keys of every shape and values of every kind of character.
IniEntries Samples() {
  return {
      {"cookie", "a1=187d2; web_session=040069b3; webId=\"q\""},
      {"folder", "/home/猫/图片/小红书 😀"},
      {"proxy", " 127.0.0.1:3128 "},
      {"user_agent", "Mozilla/5.0 (X11; Linux x86_64) Gecko/20100101 Firefox/140.0"},
      {"empty", ""},
      {"at", "@home"},
      {"at_type", "@Invalid()"},
      {"commas", "a,b, c"},
      {"controls", std::string("tab\tline\nreturn\rzero\0"
                               "1\x01"
                               "f\x7f",
                               26)},
      {"quotes", "\"quoted\" and \\back\\"},
      {"s p a c e", "key with blanks"},
      {"键", "non-ASCII key"},
      {"note/name", "{date}_{title}_{index}"},
      {"note/folders", "author/note"},
      {"a/b/c", "a deeper key"},
      {"General/x", "a group named General"},
  };
}

class QSettingsCompatTest : public ::testing::Test {
 protected:
  qt::TempDirectory folder_{"quorvane-qsettings"};
  const fs::path file_ = fs::path(folder_.Path()) / "quorvane.conf";
};

TEST_F(QSettingsCompatTest, QSettingsReadsWhatThisModuleWrites) {
  ASSERT_TRUE(qt::WriteWholeFile(file_.string(), WriteIniText(Samples())));
  QSettings settings(QString::fromStdString(file_.string()), QSettings::IniFormat);
  ASSERT_EQ(settings.status(), QSettings::NoError);
  EXPECT_EQ(settings.allKeys().size(), static_cast<qsizetype>(Samples().size()));
  for (const auto& [key, value] : Samples()) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(settings.contains(Q(key)));
    EXPECT_EQ(ValueAsText(settings.value(Q(key))), value);
  }
}

TEST_F(QSettingsCompatTest, ThisModuleReadsWhatQSettingsWrites) {
  {
    QSettings settings(QString::fromStdString(file_.string()), QSettings::IniFormat);
    for (const auto& [key, value] : Samples()) settings.setValue(Q(key), Q(value));
    // What people may find elsewhere in the file: a list, QSettings' own types.
    settings.setValue("list", QStringList{"one", "two"});
    settings.setValue("flag", true);
    settings.setValue("count", 42);
    settings.sync();
    ASSERT_EQ(settings.status(), QSettings::NoError);
  }
  IniEntries expected = Samples();
  expected.emplace_back("list", "one, two");
  expected.emplace_back("flag", "true");
  expected.emplace_back("count", "42");
  IniEntries read = ReadIniText(qt::ReadWholeFile(file_.string()));
  ASSERT_EQ(read.size(), expected.size());
  for (const auto& [key, value] : expected) {
    SCOPED_TRACE(key);
    const std::string* found = FindIniValue(read, key);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(*found, value);
  }
}

// Given keys in the order QSettings keeps them in a new file (sections by name, [General]
// first, keys by name), both write the same bytes.
TEST_F(QSettingsCompatTest, BothWriteTheSameBytes) {
  IniEntries entries = Samples();
  const auto sectionAndKey = [](const std::string& key) {
    const size_t slash = key.find('/');
    return slash == std::string::npos ? std::make_pair(std::string(), key)
                                      : std::make_pair(key.substr(0, slash), key.substr(slash + 1));
  };
  std::sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
    return sectionAndKey(a.first) < sectionAndKey(b.first);
  });
  {
    QSettings settings(QString::fromStdString(file_.string()), QSettings::IniFormat);
    for (const auto& [key, value] : entries) settings.setValue(Q(key), Q(value));
  }
  EXPECT_EQ(WriteIniText(entries), qt::ReadWholeFile(file_.string()));
}

// The settings themselves through QSettings and back, as the window stores them.
TEST_F(QSettingsCompatTest, SettingsThroughQSettingsAndBack) {
  Settings settings;
  settings.cookie = "a1=x; web_session=y";
  settings.folder = "/tmp/图片";
  settings.video = VideoChoice::kPreferH264;
  settings.clipboard = ClipboardWatch::kOn;
  settings.folders = NoteFolders::kAuthorNote;
  {
    QSettings store(QString::fromStdString(file_.string()), QSettings::IniFormat);
    for (const auto& [key, value] : EntriesOfSettings(settings)) store.setValue(Q(key), Q(value));
    store.sync();
  }
  Settings read;
  ASSERT_EQ(ReadSettingsFile(file_, &read), SettingsRead::kRead);
  EXPECT_EQ(read, settings);

  ASSERT_TRUE(WriteSettingsFile(file_, Settings()));
  QSettings store(QString::fromStdString(file_.string()), QSettings::IniFormat);
  EXPECT_EQ(store.value("cookie").toString(), "");
  EXPECT_EQ(store.value("video").toString(), "best");
  EXPECT_EQ(store.value("note/folders").toString(), "none");
}

// QSettings makes a new file readable by others (its permissions with the user's umask); a file
// prepared by this module keeps mode 0600 through QSettings' writes.
TEST_F(QSettingsCompatTest, QSettingsKeepsThePreparedFilePrivate) {
  const auto modeOf = [](const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
  };
  ASSERT_TRUE(PrepareSettingsFile(file_));
  for (int write = 0; write < 2; ++write) {
    QSettings store(QString::fromStdString(file_.string()), QSettings::IniFormat);
    store.setValue("cookie", QString("a=%1").arg(write));
    store.sync();
    ASSERT_EQ(store.status(), QSettings::NoError);
    EXPECT_EQ(modeOf(file_), 0600u);
  }
}

}  // namespace
}  // namespace quorvane
