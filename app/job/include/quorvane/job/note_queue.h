// The windows' queue of notes saved one after another (several notes pasted at once, notes the
// clipboard watch noticed): which note is next, how far the run is, and how it ended. The
// window owns one and calls it on its own thread; its worker takes the notes in turn. Texts
// are in the window's language, UTF-8, as the window gives them; the window words its status
// texts from the numbers here ("2/5 篇 3/9", "5 篇完成", "4 篇完成，1 篇失败").
//
//   NoteQueue queue;
//   queue.Add({"a", "b"}) -> kStartWorker;  queue.WorkerStarted();
//   queue.Take() -> "a";  queue.Progress(3, 9);  queue.Showing() -> {1, 2, 3, 9, ""}
//   queue.Saved(kSaved, "下载完毕", kOtherText);  queue.Take() -> "b";  ...
//   queue.Take() -> std::nullopt: the run has ended; queue.Outcome() tells how.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace quorvane {

class NoteQueue {
 public:
  enum class Next { kNothing, kStartWorker };
  enum class Result { kSaved, kFailed };
  enum class Asks { kOtherText, kSignIn };  // whether a note's last text asks the user to sign in

  // What part 1 shows while the run goes on: the note's place in the run, the running note's
  // item (0 of 0 until its items are known) and its last text.
  struct Showing {
    int index = 0;  // 1-based, at most total
    int total = 0;
    int item = 0;
    int items = 0;
    std::string status;
  };
  struct Failure {
    int index = 0;  // the failed note's place in the run
    int total = 0;
    std::string status;  // its last text
  };
  // How the run ended.
  struct Outcome {
    int saved = 0;
    int failed = 0;
    std::vector<Failure> failures;  // in the order they happened
    Asks asks = Asks::kOtherText;   // kSignIn when a failed note's text asked to sign in
  };

  // Queues the notes not already waiting or being saved (empty ones ignored). A queue whose last
  // run has ended starts a new run (its counts from zero). kStartWorker when notes wait and no
  // worker runs: the caller starts one and calls WorkerStarted, or WorkerCouldNotStart.
  Next Add(const std::vector<std::string>& notes);
  void WorkerStarted() { workerRunning_ = true; }
  // The notes stay waiting for the next Add.
  void WorkerCouldNotStart() { workerRunning_ = false; }
  bool WorkerRunning() const { return workerRunning_; }

  // The next note for the worker, or std::nullopt when none waits: the run has ended and the
  // worker stops (WorkerRunning() is then false).
  std::optional<std::string> Take();
  // The running note's progress (items > 0) and its texts as they come.
  void Progress(int item, int items);
  void Status(std::string status);
  // The running note has ended; lastStatus is its last text in the window's language.
  void Saved(Result result, std::string lastStatus, Asks asks);

  Showing Now() const;
  Outcome Ended() const;

 private:
  std::deque<std::string> waiting_;
  std::string running_;  // the note being saved; empty when none
  bool workerRunning_ = false;
  int total_ = 0;  // notes of this run
  int finished_ = 0;
  int item_ = 0;
  int items_ = 0;
  std::string status_;
  Outcome outcome_;
};

}  // namespace quorvane
