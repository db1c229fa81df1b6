// The settings file on Windows: its place under %APPDATA%, a round trip through the file with
// a CJK folder and the keys of others kept, a missing file, and a file that cannot be replaced
// left as it was.
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "quorvane/settings/settings.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// The stream is opened in binary mode so CRLF line ends come back as the bytes on disk.
std::string ReadBytes(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// The folder name holds CJK characters, so wide paths get exercised, and the process id, so
// parallel runs do not share a folder. SetUp removes anything left from an earlier run before
// creating it, and TearDown ignores removal errors.
class WindowsSettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              (L"quorvane-设置-" + std::to_wstring(::GetCurrentProcessId()));
    fs::remove_all(folder_);
    ASSERT_TRUE(fs::create_directories(folder_));
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path folder_;
};

TEST_F(WindowsSettingsFileTest, ItsPlaceIsTheUsersApplicationData) {
  // The variable is read as wide text so a non-ASCII profile path survives; the assertion stops
  // the test if APPDATA is unset.
  const wchar_t* appData = ::_wgetenv(L"APPDATA");
  ASSERT_NE(appData, nullptr);
  EXPECT_EQ(DefaultSettingsFile(), fs::path(appData) / "quorvane" / "quorvane.ini");
  EXPECT_EQ(WindowsSettingsFilePath(L"C:\\Users\\u\\AppData\\Roaming"),
            fs::path(L"C:\\Users\\u\\AppData\\Roaming\\quorvane\\quorvane.ini"));
  EXPECT_EQ(WindowsSettingsFilePath(L"AppData"), fs::path());
}

// The test starts from a missing file, which must give the defaults and kMissing. The prepared
// file is then overwritten with a CRLF key that the module does not know, and that key must
// survive WriteSettingsFile. The folder must hold only the settings file afterwards.
TEST_F(WindowsSettingsFileTest, RoundTripKeepsOtherKeys) {
  const fs::path file = folder_ / "quorvane" / "quorvane.ini";
  Settings missing;
  EXPECT_EQ(ReadSettingsFile(file, &missing), SettingsRead::kMissing);
  EXPECT_EQ(missing, Settings());

  ASSERT_TRUE(PrepareSettingsFile(file));
  EXPECT_TRUE(fs::is_regular_file(file));
  {
    // The inner scope closes the stream, so its text is on disk before WriteSettingsFile reads the
    // file.
    std::ofstream other(file, std::ios::binary);
    other << "[General]\r\nwindowGeometry=kept\r\n";
  }
  Settings settings;
  settings.cookie = "web_session=040069; a1=x";
  settings.folder = "D:\\图片\\小红书";
  settings.proxy = "http://127.0.0.1:8080";
  ASSERT_TRUE(WriteSettingsFile(file, settings));
  Settings read;
  ASSERT_EQ(ReadSettingsFile(file, &read), SettingsRead::kRead);
  EXPECT_EQ(read, settings);
  EXPECT_NE(ReadBytes(file).find("windowGeometry=kept"), std::string::npos) << ReadBytes(file);
  // Nothing left beside it.
  size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    static_cast<void>(entry);
    ++entries;
  }
  EXPECT_EQ(entries, 1u);
}

// The handle is opened with FILE_SHARE_READ only, so the file cannot be replaced while it is held
// and WriteSettingsFile must return false. After the handle is closed, the file must hold its
// earlier bytes, and the count of 1 shows no replacement file was left behind.
TEST_F(WindowsSettingsFileTest, AFileThatCannotBeReplacedStaysAsItWas) {
  const fs::path file = folder_ / "quorvane.ini";
  Settings first;
  first.cookie = "a=1";
  ASSERT_TRUE(WriteSettingsFile(file, first));
  const std::string before = ReadBytes(file);
  // Open without sharing deletion or writing: the new file cannot take its place.
  const HANDLE held = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Settings second;
  second.cookie = "b=2";
  EXPECT_FALSE(WriteSettingsFile(file, second));
  ::CloseHandle(held);
  EXPECT_EQ(ReadBytes(file), before);
  size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(folder_)) {
    static_cast<void>(entry);
    ++entries;
  }
  EXPECT_EQ(entries, 1u);
}

}  // namespace
}  // namespace quorvane
