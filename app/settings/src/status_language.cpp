/*
 * Translates the Chinese status texts of the job and the page fetch into English, and names the
 * reason behind each text. Every lookup goes through RowOf, which walks kRows in order and takes
 * the first row that matches. kWhole rows must match the entire text, with %1 to %3 standing for
 * integers; kPrefix and kFamily rows match only on how the text starts. StatusInLanguage fills the
 * row's English with the captured numbers and, for prefix rows, appends the rest of the text; a
 * text no row matches comes back unchanged. ReasonOfStatus returns only the row's reason, and
 * ReasonText goes the other way, from a reason to the first row for it that has no placeholder.
 */
#include "quorvane/settings/status_language.h"

#include <array>
#include <vector>

namespace quorvane {
namespace {

enum class Match {
  kWhole,   // the whole text, %N matching a whole number
  kPrefix,  // the text starts with the row's Chinese; the rest is kept (a message's detail)
  kFamily,  // the text starts with the row's family words; the row's English replaces it
};

// One known status text. Several rows can share a reason, as the many "network" rows do.
struct Row {
  std::string_view reason;
  std::string_view chinese;
  std::string_view english;
  Match match = Match::kWhole;
  std::string_view family{};  // for kFamily: the words every text of the family starts with
};

// The job's texts (status_texts.h), the site's signals, the command line's words, then the page
// fetch's numbered messages (web_failure.cpp; 706 is not used).
constexpr Row kRows[] = {
    {"fetching_page", "正在获取页面...", "Fetching the page..."},
    {"downloading", "正在下载...", "Downloading..."},
    {"downloading", "正在下载... %1/%2", "Downloading... %1/%2"},
    {"downloading", "下载中 %1/%2 %3%", "Downloading %1/%2 %3%"},
    {"done", "下载完毕", "Done"},
    {"some_failed", "成功 %1，失败 %2", "Saved %1, failed %2"},
    {"motions_failed", "下载完毕，实况失败 %1", "Done, %1 live motions failed"},
    {"no_pictures", "未找到图片", "No pictures found"},
    {"note_missing", "笔记不存在或不可见", "Note missing or hidden"},
    {"verification", "需要验证，请稍后再试", "Verification needed, retry later"},
    {"short_link_invalid", "短链接无效", "Invalid short link"},
    {"disk_full", "磁盘已满", "Disk full"},
    {"folder_not_writable", "无法写入图片文件夹", "Cannot write to the folder"},
    {"http_status", "获取失败：%1", "Fetch failed: %1"},
    {"fetch_failed", "获取失败", "Fetch failed"},
    {"sign_in_needed", "需要登录（请设置 Cookie）", "Sign-in needed (set a cookie)", Match::kFamily,
     "需要登录"},
    {"note_unavailable", "笔记暂时无法浏览", "Note unavailable for now"},
    {"ip_limited", "IP 被限制，请稍后再试", "IP limited, retry later"},
    {"too_frequent", "访问太频繁，请稍后再试", "Too many requests, retry later"},
    {"account_abnormal", "账号异常", "Account problem"},
    {"link_expired", "链接已失效，请重新复制", "Link expired, copy it again"},
    {"already_saved", "已保存过", "Saved before"},
    {"no_chosen_items", "笔记中没有所选的项", "None of the chosen items is in the note"},
    {"record_not_written", "保存记录无法写入", "Saved; the record could not be written"},
    {"info_files_not_written", "笔记信息无法写入", "Saved; the note's words could not be written"},
    {"file_times_not_set", "文件时间无法设置", "Saved; the file times could not be set"},
    {"not_a_note_page", "不是笔记页面", "Not a note page"},
    {"not_the_site", "不是小红书的地址", "Not a Xiaohongshu address"},
    {"network", "700 当前系统不支持WinHttp服务!", "700 No HTTP service on this system!",
     Match::kPrefix},
    {"bad_address", "701 解析URL地址失败!", "701 Cannot read the address!", Match::kPrefix},
    {"network", "702 创建WinHttp会话失败!", "702 Cannot open a session!", Match::kPrefix},
    {"network", "703 创建WinHttp连接失败!", "703 Cannot open a connection!", Match::kPrefix},
    {"network", "704 创建WinHttp请求失败!", "704 Cannot make the request!", Match::kPrefix},
    {"network", "705 设置超时时间失败!", "705 Cannot set the time limits!", Match::kPrefix},
    {"proxy", "707 设置代理凭证失败!", "707 Cannot set the proxy's credentials!", Match::kPrefix},
    {"network", "708 禁止自动设置Cookies失败!", "708 Cannot turn off automatic cookies!",
     Match::kPrefix},
    {"network", "709 重定向设置失败!", "709 Cannot set the redirect rule!", Match::kPrefix},
    {"network", "710 设置协议头失败!", "710 Cannot set the header lines!", Match::kPrefix},
    {"network", "711 发送请求失败!", "711 Sending the request failed!", Match::kPrefix},
    {"timeout", "712 服务器未响应!", "712 The server did not respond!", Match::kPrefix},
    {"network", "713 读取数据失败!", "713 Reading the data failed!", Match::kPrefix},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Matches text against a whole-text pattern; *numbers gets what %1, %2, %3 stood for.
bool MatchWhole(std::string_view pattern, std::string_view text,
                std::array<std::string_view, 3>* numbers) {
  while (!pattern.empty()) {
    // Each of %1 to %3 takes an optional minus sign and then as many digits as follow. For
    // example, "... %1/%2" against "... 4/10" captures "4", then "10". A '%' not followed by 1 to
    // 3 is literal, as at the end of "%3%".
    if (pattern.size() >= 2 && pattern[0] == '%' && pattern[1] >= '1' && pattern[1] <= '3') {
      size_t length = !text.empty() && text[0] == '-' ? 1 : 0;
      const size_t digitsStart = length;
      while (length < text.size() && IsDigit(text[length])) ++length;
      // A lone minus sign or no digit at all is not a match.
      if (length == digitsStart) return false;
      (*numbers)[static_cast<size_t>(pattern[1] - '1')] = text.substr(0, length);
      pattern.remove_prefix(2);
      text.remove_prefix(length);
      continue;
    }
    // Other characters must match byte for byte, so Chinese is compared as its UTF-8 bytes.
    if (text.empty() || text[0] != pattern[0]) return false;
    pattern.remove_prefix(1);
    text.remove_prefix(1);
  }
  // The pattern must use up the whole text; any trailing text fails the match.
  return text.empty();
}

// Replaces %1 to %3 with the captured numbers and copies any other '%', so "%3%" with 45 captured
// gives "45%". A number that was never captured fills in as empty.
std::string Filled(std::string_view pattern, const std::array<std::string_view, 3>& numbers) {
  std::string text;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
        pattern[i + 1] <= '3') {
      text += numbers[static_cast<size_t>(pattern[i + 1] - '1')];
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

// The row the text is, with its numbers and the rest after a prefix; nullptr when none is.
const Row* RowOf(std::string_view text, std::array<std::string_view, 3>* numbers,
                 std::string_view* rest) {
  // The first matching row wins, so a more specific row must come before a broader one that would
  // also match.
  for (const Row& row : kRows) {
    // A kFamily row compares only its family words, so every text that starts with them maps to
    // that row's single English and the rest of the text is dropped.
    const std::string_view start = row.match == Match::kFamily ? row.family : row.chinese;
    if (row.match == Match::kWhole) {
      if (MatchWhole(row.chinese, text, numbers)) return &row;
    } else if (text.substr(0, start.size()) == start) {
      *rest = text.substr(start.size());
      return &row;
    }
  }
  return nullptr;
}

}  // namespace

std::string StatusInLanguage(std::string_view chineseUtf8, UiLanguage language) {
  // Chinese is the texts' own language, so they are returned without a lookup.
  if (language == UiLanguage::kChinese) return std::string(chineseUtf8);
  std::array<std::string_view, 3> numbers;
  std::string_view rest;
  const Row* row = RowOf(chineseUtf8, &numbers, &rest);
  if (row == nullptr) return std::string(chineseUtf8);
  std::string english = Filled(row->english, numbers);
  // Prefix rows keep whatever followed the matched text, so "711 Sending the request failed!" is
  // followed by the original detail.
  if (row->match == Match::kPrefix) english += rest;
  return english;
}

std::string_view ReasonOfStatus(std::string_view chineseUtf8) {
  std::array<std::string_view, 3> numbers;
  std::string_view rest;
  const Row* row = RowOf(chineseUtf8, &numbers, &rest);
  // An empty view means no row matched.
  return row != nullptr ? row->reason : std::string_view();
}

std::string ReasonText(std::string_view reason, UiLanguage language) {
  for (const Row& row : kRows) {
    // Rows with a placeholder are skipped because their text needs numbers; the first remaining
    // row for the reason is used, so "downloading" gives "Downloading...". An unknown reason gives
    // empty text.
    if (row.reason != reason || row.chinese.find('%') != std::string_view::npos) continue;
    return std::string(language == UiLanguage::kEnglish ? row.english : row.chinese);
  }
  return {};
}

}  // namespace quorvane
