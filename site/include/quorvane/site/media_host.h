// The hosts the site serves pictures and videos from, and the scheme media are fetched with.
// Pages name display and stream addresses with "http://"; a browser upgrades such media to
// https, and so does the job, with no fall back to plain http.
#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// Whether host (any letter case, a final '.' allowed) is xhscdn.com, xiaohongshu.com,
// rednotecdn.com or a subdomain of one of them. Look-alikes ("evilxhscdn.com",
// "xhscdn.com.example", ".xhscdn.com") are not.
bool IsMediaHost(std::string_view host);

// The address to fetch a medium from: an "http://" address (any letter case) on a media host
// becomes "https://" with the rest written as it was, an explicit ":80" dropped (it names the
// plain port). Any other address, an https one included, comes back unchanged.
// "http://sns-webpic-qc.xhscdn.com/a/b!s" -> "https://sns-webpic-qc.xhscdn.com/a/b!s"
// "http://127.0.0.1:8080/a.jpg" -> unchanged
std::string HttpsMediaAddress(std::string_view address);

}  // namespace quorvane
