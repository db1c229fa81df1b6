// The site's times as people read them. The site gives times as Unix milliseconds and shows them
// in China Standard Time (UTC+08:00, no daylight saving), so every text here is in that zone,
// whatever the machine's own zone is. Milliseconds are dropped (rounded down, also before 1970).
// Times outside the years 0001 to 9999 count as the nearest end of that range.
#pragma once

#include <cstdint>
#include <string>

namespace quorvane {

// ISO 8601 with the offset: 1765540000000 -> "2025-12-12T19:46:40+08:00".
std::string SiteIsoTime(int64_t unixMilliseconds);

// The calendar day for names: "2025-12-12".
std::string SiteDate(int64_t unixMilliseconds);

// The time of day for names, without colons (no file system of Windows takes them):
// "19-46-40".
std::string SiteClockTime(int64_t unixMilliseconds);

}  // namespace quorvane
