// Fetching one picture or video of today's notes straight into a pending file in the image
// folder: the body goes to disk as it arrives, never whole into memory.
//
// A transfer that breaks after its head came resumes where it stopped with a Range request
// (up to three times) when the server answered with "Accept-Ranges: bytes" and an ETag or
// Last-Modified, sent back as If-Range so that a changed file comes whole (200) and is written
// anew; without those it starts over once. A server that ignores the range and answers 200
// is written anew from the start as well.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "quorvane/job/image_files.h"
#include "quorvane/web/http_session.h"

namespace quorvane {

struct MediaFetchRequest {
  std::string url;
  std::vector<std::string> headerLines;
  int32_t timeoutMilliseconds = 30000;
  std::string proxy;
  // Called as bytes arrive with (bytes in the file, whole size or -1 when unknown).
  std::function<void(int64_t, int64_t)> progress{};
};

enum class MediaFetchOutcome {
  kComplete,   // a 2xx response came whole and the file holds exactly its body
  kRefused,    // no 2xx response (non-2xx status, no answer, bad address): try another address
  kBroken,     // the transfer broke and could not be resumed
  kFileError,  // the file could not be written (file.Error() tells why)
};

struct MediaFetchResult {
  MediaFetchOutcome outcome = MediaFetchOutcome::kRefused;
  int statusCode = 0;
  int32_t resumes = 0;   // Range requests that continued the file
  int32_t restarts = 0;  // times the file was written anew from the start
};

// file must be empty; it is truncated again before any new whole body.
MediaFetchResult FetchMediaToFile(HttpSession& session, const MediaFetchRequest& request,
                                  PendingFile& file);

}  // namespace quorvane
