// Fetching one picture or video of today's notes straight into a pending file in the image
// folder: the body goes to disk as it arrives, never whole into memory.
//
// A transfer that breaks after its head came resumes where it stopped with a Range request
// (up to three times) when the server answered with "Accept-Ranges: bytes" and an ETag or
// Last-Modified, sent back as If-Range so that a changed file comes whole (200) and is written
// anew; without those it starts over once. A server that ignores the range and answers 200
// is written anew from the start as well.
//
// A file may have copies at other addresses (a video stream's backups beside its signed
// master). The first copy that answers with a 2xx gives the file; one that answers otherwise at
// the start is passed over. When the copy in use stops answering with a 2xx later on (its
// signed address expired while the file came), the next copy takes over: resumed where the file
// stopped, with the same Range and If-Range (so a copy that is not the same file comes whole and
// is written anew), or started over when the file cannot be resumed. Each copy has the attempts
// above of its own.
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
  // Other addresses of the same file, in the order to try them after url.
  std::vector<std::string> copies{};
  std::vector<std::string> headerLines;
  int32_t timeoutMilliseconds = 30000;
  std::string proxy;
  // Called as bytes arrive with (bytes in the file, whole size or -1 when unknown).
  std::function<void(int64_t, int64_t)> progress{};
};

enum class MediaFetchOutcome {
  kComplete,   // a 2xx response came whole and the file holds exactly its body
  kRefused,    // no 2xx response from any copy (non-2xx status, no answer, bad address): try
               // another file
  kBroken,     // the transfer broke and could not be resumed, at any copy
  kFileError,  // the file could not be written (file.Error() tells why)
};

struct MediaFetchResult {
  MediaFetchOutcome outcome = MediaFetchOutcome::kRefused;
  int statusCode = 0;
  int32_t resumes = 0;   // Range requests that continued the file, at any copy
  int32_t restarts = 0;  // times the file was written anew from the start
};

// file must be empty; it is truncated again before any new whole body.
MediaFetchResult FetchMediaToFile(HttpSession& session, const MediaFetchRequest& request,
                                  PendingFile& file);

}  // namespace quorvane
