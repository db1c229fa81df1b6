#include "quorvane/job/site_time.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace quorvane {
namespace {

constexpr std::chrono::hours kSiteOffset{8};
// The years 0001 to 9999 (in the site's zone), so that the calendar arithmetic never overflows
// and every text keeps its four-digit year.
constexpr int64_t kEarliestMilliseconds = -62135596800000 - 8 * 3600 * 1000LL;
constexpr int64_t kLatestMilliseconds = 253402300799999 - 8 * 3600 * 1000LL;

struct SiteClock {
  int year = 1970;
  unsigned month = 1, day = 1;
  long long hour = 0, minute = 0, second = 0;
};

SiteClock SiteClockOf(int64_t unixMilliseconds) {
  using namespace std::chrono;
  unixMilliseconds = std::clamp(unixMilliseconds, kEarliestMilliseconds, kLatestMilliseconds);
  // floor, not a cast: a time before 1970 belongs to the second (and day) that began before it.
  const sys_seconds utc = floor<seconds>(sys_time<milliseconds>(milliseconds(unixMilliseconds)));
  const sys_seconds local = utc + kSiteOffset;
  const sys_days day = floor<days>(local);
  const year_month_day date(day);
  const hh_mm_ss<seconds> clock(local - day);
  return {static_cast<int>(date.year()),     static_cast<unsigned>(date.month()),
          static_cast<unsigned>(date.day()), clock.hours().count(),
          clock.minutes().count(),           clock.seconds().count()};
}

}  // namespace

std::string SiteIsoTime(int64_t unixMilliseconds) {
  const SiteClock c = SiteClockOf(unixMilliseconds);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lld+08:00", c.year, c.month,
                c.day, c.hour, c.minute, c.second);
  return text;
}

std::string SiteDate(int64_t unixMilliseconds) {
  const SiteClock c = SiteClockOf(unixMilliseconds);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", c.year, c.month, c.day);
  return text;
}

std::string SiteClockTime(int64_t unixMilliseconds) {
  const SiteClock c = SiteClockOf(unixMilliseconds);
  char text[32];
  std::snprintf(text, sizeof text, "%02lld-%02lld-%02lld", c.hour, c.minute, c.second);
  return text;
}

}  // namespace quorvane
