// The windows' queue of notes: notes join a run once, the worker takes them in turn, the counts
// and texts part 1 shows while it goes and how the run ended; a new run after the last.
#include "quorvane/job/note_queue.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using Asks = NoteQueue::Asks;
using Next = NoteQueue::Next;
using Result = NoteQueue::Result;

TEST(NoteQueueTest, ARunTakesEachNoteOnceAndCountsHowItEnded) {
  NoteQueue queue;
  EXPECT_EQ(queue.Add({"a", "b", "a", ""}), Next::kStartWorker);
  queue.WorkerStarted();
  // More notes while the worker runs: no second worker, known notes not again.
  EXPECT_EQ(queue.Add({"b", "c"}), Next::kNothing);

  EXPECT_EQ(queue.Take(), std::optional<std::string>("a"));
  EXPECT_EQ(queue.Add({"a"}), Next::kNothing);  // being saved: not queued again
  NoteQueue::Showing now = queue.Now();
  EXPECT_EQ(now.index, 1);
  EXPECT_EQ(now.total, 3);
  EXPECT_EQ(now.items, 0);
  queue.Progress(3, 9);
  queue.Progress(0, 0);  // no items known: kept as it was
  queue.Status("正在下载");
  now = queue.Now();
  EXPECT_EQ(now.item, 3);
  EXPECT_EQ(now.items, 9);
  EXPECT_EQ(now.status, "正在下载");
  queue.Saved(Result::kSaved, "下载完毕", Asks::kOtherText);

  EXPECT_EQ(queue.Take(), std::optional<std::string>("b"));
  now = queue.Now();
  EXPECT_EQ(now.index, 2);
  EXPECT_EQ(now.items, 0);  // the new note's items are still to come
  EXPECT_EQ(now.status, "");
  queue.Saved(Result::kFailed, "需要登录(请设置 Cookie)", Asks::kSignIn);
  EXPECT_EQ(queue.Take(), std::optional<std::string>("c"));
  queue.Saved(Result::kFailed, "笔记不存在或不可见", Asks::kOtherText);

  EXPECT_EQ(queue.Take(), std::nullopt);
  EXPECT_FALSE(queue.WorkerRunning());
  const NoteQueue::Outcome ended = queue.Ended();
  EXPECT_EQ(ended.saved, 1);
  EXPECT_EQ(ended.failed, 2);
  EXPECT_EQ(ended.asks, Asks::kSignIn);
  ASSERT_EQ(ended.failures.size(), 2u);
  EXPECT_EQ(ended.failures[0].index, 2);
  EXPECT_EQ(ended.failures[0].total, 3);
  EXPECT_EQ(ended.failures[0].status, "需要登录(请设置 Cookie)");
  EXPECT_EQ(ended.failures[1].index, 3);

  // A new run counts from zero; the notes of the last one may be queued again.
  EXPECT_EQ(queue.Add({"a"}), Next::kStartWorker);
  queue.WorkerStarted();
  EXPECT_EQ(queue.Now().total, 1);
  EXPECT_EQ(queue.Take(), std::optional<std::string>("a"));
  queue.Saved(Result::kSaved, "下载完毕", Asks::kOtherText);
  EXPECT_EQ(queue.Take(), std::nullopt);
  EXPECT_EQ(queue.Ended().saved, 1);
  EXPECT_EQ(queue.Ended().failed, 0);
  EXPECT_EQ(queue.Ended().asks, Asks::kOtherText);
}

// A worker that cannot start leaves the notes waiting, counted in the same run: the next Add
// asks for a worker again.
TEST(NoteQueueTest, NotesWaitForAWorkerThatCouldNotStart) {
  NoteQueue queue;
  EXPECT_EQ(queue.Add({"a", "b"}), Next::kStartWorker);
  queue.WorkerCouldNotStart();
  EXPECT_EQ(queue.Add({"c"}), Next::kStartWorker);
  queue.WorkerStarted();
  EXPECT_EQ(queue.Now().total, 3);
  EXPECT_EQ(queue.Take(), std::optional<std::string>("a"));
}

}  // namespace
}  // namespace quorvane
