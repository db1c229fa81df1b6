/*
 * Queues notes for one worker. Add enqueues new entries and says when to start a worker; the
 * worker calls Take per note and reports Progress, Status and Saved; Now and Ended give the
 * figures to show.
 */
#include "quorvane/job/note_queue.h"

#include <algorithm>
#include <utility>

namespace quorvane {

NoteQueue::Next NoteQueue::Add(const std::vector<std::string>& notes) {
  // With the worker stopped and nothing waiting, the previous batch's counts and outcome are
  // cleared first.
  if (!workerRunning_ && waiting_.empty()) *this = NoteQueue();
  for (const std::string& note : notes) {
    const bool known =
        note == running_ || std::find(waiting_.begin(), waiting_.end(), note) != waiting_.end();
    // Entries equal to the running or a waiting note, and empty ones, are dropped and not counted.
    if (known || note.empty()) continue;
    waiting_.push_back(note);
    ++total_;
  }
  return !workerRunning_ && !waiting_.empty() ? Next::kStartWorker : Next::kNothing;
}

std::optional<std::string> NoteQueue::Take() {
  if (waiting_.empty()) {
    running_.clear();
    workerRunning_ = false;
    return std::nullopt;
  }
  running_ = std::move(waiting_.front());
  waiting_.pop_front();
  item_ = 0;
  items_ = 0;
  status_.clear();
  return running_;
}

void NoteQueue::Progress(int item, int items) {
  if (items <= 0) return;
  item_ = item;
  items_ = items;
}

void NoteQueue::Status(std::string status) { status_ = std::move(status); }

void NoteQueue::Saved(Result result, std::string lastStatus, Asks asks) {
  ++finished_;
  if (result == Result::kSaved) {
    ++outcome_.saved;
    return;
  }
  ++outcome_.failed;
  if (asks == Asks::kSignIn) outcome_.asks = Asks::kSignIn;
  outcome_.failures.push_back({finished_, total_, std::move(lastStatus)});
}

NoteQueue::Showing NoteQueue::Now() const {
  // The note shown is one past those finished, capped at total_, so after 3 of 3 finish it still
  // shows 3 of 3.
  return {std::min(finished_ + 1, total_), total_, item_, items_, status_};
}

NoteQueue::Outcome NoteQueue::Ended() const { return outcome_; }

}  // namespace quorvane
