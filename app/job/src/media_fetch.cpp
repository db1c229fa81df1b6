/*
 * Downloads one media address into a pending file. A broken transfer is retried by resuming with a
 * Range request when the server offered byte ranges and a validator, and by starting over
 * otherwise. Each attempt runs session.Get with a fresh FileSink, which reads the response head to
 * decide whether the body appends or replaces, and reports progress. The loop ends on a complete
 * response, a refused first attempt, a file failure, or spent resume and restart budgets.
 */
#include "quorvane/job/media_fetch.h"

namespace quorvane {
namespace {

constexpr int32_t kMostResumes = 3;
constexpr int32_t kMostRestarts = 1;

bool IsSuccess(int status) { return status >= 200 && status <= 299; }

// Writes one response into the file: a 206 that continues it at its end is appended, any other
// 2xx replaces what the file held; anything else is not written.
class FileSink : public MediaSink {
 public:
  FileSink(PendingFile& file, int64_t requestedStart, const MediaFetchRequest& request)
      : file_(file), requestedStart_(requestedStart), request_(request) {}

  bool OnHead(const MediaHead& head) override {
    head_ = head;
    if (!IsSuccess(head.statusCode)) return false;
    // Example: a request from byte 1000 onto a file holding 1000 bytes, answered 206 at 1000, is
    // appended.
    const bool continues = head.statusCode == 206 && requestedStart_ >= 0 &&
                           head.rangeStart == requestedStart_ && file_.Size() == requestedStart_;
    if (head.statusCode == 206 && !continues) return false;  // a piece we did not ask for
    if (!continues) {
      // A 2xx that does not continue the file sends it whole again; dropping held bytes counts as
      // a restart.
      if (file_.Size() > 0) restarted_ = true;
      if (!file_.Truncate()) return Failed();
    }
    // The expected final size: bytes already held plus the bytes announced, e.g. 1000 held and
    // 3000 announced give 4000; -1 when no length came.
    whole_ = head.contentLength >= 0 ? file_.Size() + head.contentLength : -1;
    Report();
    return true;
  }

  bool OnBody(std::string_view piece) override {
    if (!file_.Write(piece)) return Failed();
    Report();
    return true;
  }

  const MediaHead& head() const { return head_; }
  bool fileFailed() const { return fileFailed_; }
  bool restarted() const { return restarted_; }

 private:
  bool Failed() {
    fileFailed_ = true;
    return false;
  }
  void Report() {
    if (request_.progress) request_.progress(file_.Size(), whole_);
  }

  PendingFile& file_;
  const int64_t requestedStart_;
  const MediaFetchRequest& request_;
  MediaHead head_;
  int64_t whole_ = -1;
  bool fileFailed_ = false;
  bool restarted_ = false;
};

}  // namespace

MediaFetchResult FetchMediaToFile(HttpSession& session, const MediaFetchRequest& request,
                                  PendingFile& file) {
  MediaFetchResult result;
  // The validator of the first whole response; resuming needs it unchanged.
  std::string validator;
  bool rangesOffered = false;
  int64_t wholeSize = -1;

  for (bool first = true;; first = false) {
    MediaRequest media;
    media.url = request.url;
    media.headerLines = request.headerLines;
    media.timeoutMilliseconds = request.timeoutMilliseconds;
    media.proxy = request.proxy;
    // A later attempt that cannot resume empties the file first.
    const bool resuming = !first && rangesOffered && !validator.empty() && file.Size() > 0;
    if (resuming) {
      media.rangeStart = file.Size();
      media.ifRange = validator;
    } else if (!first && !file.Truncate()) {
      result.outcome = MediaFetchOutcome::kFileError;
      return result;
    }
    FileSink sink(file, media.rangeStart, request);
    const MediaResult got = session.Get(media, sink);
    if (sink.fileFailed()) {
      result.outcome = MediaFetchOutcome::kFileError;
      return result;
    }
    if (got.outcome != MediaOutcome::kNoResponse) result.statusCode = got.head.statusCode;
    if (sink.restarted()) ++result.restarts;

    // A 206 counts as done only once the file reaches the size the first whole response announced;
    // a complete 2xx whole response is accepted as it is.
    const bool succeeded =
        got.outcome == MediaOutcome::kComplete && IsSuccess(got.head.statusCode) &&
        (wholeSize < 0 || got.head.statusCode != 206 || file.Size() == wholeSize);
    if (succeeded) {
      result.outcome = MediaFetchOutcome::kComplete;
      return result;
    }
    const bool headCame = got.outcome == MediaOutcome::kBroken ||
                          (got.outcome == MediaOutcome::kStopped && IsSuccess(got.head.statusCode));
    if (first && !headCame) {
      result.outcome = MediaFetchOutcome::kRefused;
      return result;
    }
    // A 206 keeps the first whole response's validator, range offer and size, so resumes stay
    // checked against it.
    if (headCame && got.head.statusCode != 206) {
      // A whole response began: what it offers decides how the next attempt goes on.
      validator = !got.head.etag.empty() ? got.head.etag : got.head.lastModified;
      rangesOffered = got.head.acceptsByteRanges;
      wholeSize = got.head.contentLength;
    }
    // What the next attempt would be, and whether any is left.
    const bool canResume = rangesOffered && !validator.empty() && file.Size() > 0;
    // Up to three resumes while resuming is possible, then the transfer is given up as broken.
    if (canResume && result.resumes < kMostResumes) {
      ++result.resumes;
      continue;
    }
    if (!canResume && result.restarts < kMostRestarts) {
      ++result.restarts;
      if (!file.Truncate()) {
        result.outcome = MediaFetchOutcome::kFileError;
        return result;
      }
      continue;
    }
    result.outcome = MediaFetchOutcome::kBroken;
    return result;
  }
}

}  // namespace quorvane
