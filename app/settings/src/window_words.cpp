/*
 * Holds the fixed Chinese-English pairs of the window's words and looks them up. WindowWords
 * exposes the whole table. WindowWordInLanguage maps a Chinese text to its English by exact match
 * and returns the input unchanged for Chinese or for a text not in the table. WithNumbers fills %1
 * to %9 in a pattern. Because the lookup needs the exact text, a pattern such as "%1/%2 篇" must be
 * translated before its numbers are filled in.
 */
#include "quorvane/settings/window_words.h"

#include <algorithm>
#include <vector>

namespace quorvane {
namespace {

// find_if takes the first row with equal Chinese, so a Chinese text listed twice would always give
// its first English.
constexpr WindowWord kWords[] = {
    // The main window.
    {"清空", "Clear"},
    {"确定", "OK"},
    {"设置", "Settings"},
    {"下载状态：", "Status:"},
    {"未开始", "Not started"},
    {"单击打开设置，填写 Cookie", "Click to open the settings and set a cookie"},
    {"单击打开图片文件夹：", "Click to open the picture folder: "},
    {"无法保存设置", "Settings not saved"},
    {"无法保存设置：", "Cannot save the settings: "},
    {"%1 篇完成", "Notes done: %1"},
    {"%1 篇完成，%2 篇失败", "Notes done: %1, failed: %2"},
    {"%1/%2 篇", "Note %1/%2"},
    {"%1/%2 篇：%3", "Note %1/%2: %3"},
    // The settings dialog.
    {"清除", "Clear"},
    {"在浏览器中登录 www.xiaohongshu.com，按 F12 打开开发者工具：在“网络”中选中笔记页面的请求，"
     "复制请求标头里的 Cookie；或在“应用”→“Cookie”中全选并复制整张表。粘贴到这里即可。",
     "Sign in on www.xiaohongshu.com in your browser and press F12 for its developer tools: "
     "under Network, select the note page's request and copy the Cookie of its request "
     "headers; or under Application → Cookies, select the whole table and copy it. Paste it "
     "here."},
    {"选择…", "Choose…"},
    {"不用代理（例如 127.0.0.1:8080）", "No proxy (e.g. 127.0.0.1:8080)"},
    {"留空则用内置的浏览器标识", "Empty: the built-in browser agent"},
    {"最高画质", "Best quality"},
    {"优先 H.264", "Prefer H.264"},
    {"监视剪贴板", "Watch the clipboard"},
    {"复制的笔记链接或分享文字自动下载，同一篇只下载一次",
     "Copied note links and share texts are saved at once, each note once"},
    {"Cookie：", "Cookie:"},
    {"图片文件夹：", "Picture folder:"},
    {"代理：", "Proxy:"},
    {"浏览器标识：", "User agent:"},
    {"视频：", "Video:"},
    {"整篇笔记", "Whole note"},
    {"保存笔记的文字（JSON 和文本）", "Save the note's words (JSON and text)"},
    {"不分文件夹", "One folder"},
    {"按作者", "By author"},
    {"按笔记", "By note"},
    {"按作者再按笔记", "By author, then note"},
    {"跳过已保存过的笔记", "Skip notes saved before"},
    {"文件时间设为笔记的发布时间", "File times from the note's publish time"},
    {"文件名：", "File names:"},
    {"子文件夹：", "Folders:"},
    {"取消", "Cancel"},
    {"选择图片文件夹", "Choose the picture folder"},
};

}  // namespace

// The span views a static table, so it stays valid for the life of the program.
std::span<const WindowWord> WindowWords() { return kWords; }

std::string WindowWordInLanguage(std::string_view chineseUtf8, UiLanguage language) {
  if (language == UiLanguage::kEnglish) {
    const auto row =
        std::find_if(std::begin(kWords), std::end(kWords),
                     [&](const WindowWord& word) { return word.chinese == chineseUtf8; });
    // The match is exact and byte for byte, so a text with filled-in numbers or extra spaces is
    // not found.
    if (row != std::end(kWords)) return std::string(row->english);
  }
  return std::string(chineseUtf8);
}

// Copies the values into a vector for indexed access. A %N past the values given, and %0, stay as
// literal text; for example, "%1/%2" with only "3" gives "3/%2".
std::string WithNumbers(std::string_view pattern, std::initializer_list<std::string_view> numbers) {
  const std::vector<std::string_view> values(numbers);
  std::string text;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
        pattern[i + 1] <= '9') {
      const size_t index = static_cast<size_t>(pattern[i + 1] - '1');
      // Each %N is replaced in a single pass, so a value that itself contains "%1" is not expanded
      // again.
      if (index < values.size()) {
        text += values[index];
        ++i;
        continue;
      }
    }
    text += pattern[i];
  }
  return text;
}

}  // namespace quorvane
