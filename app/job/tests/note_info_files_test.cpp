// The note's words beside its media: the JSON and plain-text files checked field by field, fields
// the note lacks left out, and both files written through the files service (whole or not at
// all, never replacing anything, always a pair under one name).
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "job_fixtures.h"
#include "quorvane/job/image_files.h"
#include "quorvane/job/note_info_files.h"
#include "quorvane/job/safe_names.h"
#include "quorvane/testing/loopback.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using apptest::FileContents;
using apptest::FileNames;
using Json = nlohmann::ordered_json;

// The fixture's picture note, every field there.
NoteInfo FullNote() {
  NoteInfo info;
  info.noteId = "64a1b2c3d4e5f60718293a4b";
  info.address = "https://www.xiaohongshu.com/explore/64a1b2c3d4e5f60718293a4b?xsec_token=AB";
  info.type = "normal";
  info.title = "周末的猫";
  info.description = "路径 a/b、引号 \"x\"、</b> 和 undefined 这个词都只是文字 #猫[话题]#\n第二行";
  info.tags = std::vector<std::string>{"猫", "周末"};
  info.authorNickname = "小桔子";
  info.authorUserId = "5f0000000000000001c0ffee";
  info.publishMilliseconds = 1765540000000;
  info.updateMilliseconds = 1765543600000;
  info.ipLocation = "上海";
  info.likes = "1.2万";
  info.collects = "3456";
  info.comments = "78";
  info.shares = "9";
  return info;
}

const std::vector<std::string> kFiles = {"aBcDeFgHiJkLmNo.jpg", "周末的猫_02.jpg",
                                         "周末的猫_02.mp4"};

TEST(NoteInfoJsonTest, EveryFieldInItsPlace) {
  const std::string text = NoteInfoJson(FullNote(), kFiles);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  // Written as UTF-8 characters, not escapes, so that people can read it too.
  EXPECT_NE(text.find("\"title\": \"周末的猫\""), std::string::npos);
  const Json json = Json::parse(text, nullptr, false);
  ASSERT_FALSE(json.is_discarded());

  struct Row {
    std::string pointer;
    Json expected;
  };
  const Row rows[] = {
      {"/note_id", "64a1b2c3d4e5f60718293a4b"},
      {"/address", "https://www.xiaohongshu.com/explore/64a1b2c3d4e5f60718293a4b?xsec_token=AB"},
      {"/type", "normal"},
      {"/title", "周末的猫"},
      {"/description",
       "路径 a/b、引号 \"x\"、</b> 和 undefined 这个词都只是文字 #猫[话题]#\n第二行"},
      {"/tags", Json::array({"猫", "周末"})},
      {"/author/nickname", "小桔子"},
      {"/author/user_id", "5f0000000000000001c0ffee"},
      {"/published", "2025-12-12T19:46:40+08:00"},
      {"/updated", "2025-12-12T20:46:40+08:00"},
      {"/ip_location", "上海"},
      {"/counts/likes", "1.2万"},
      {"/counts/collects", "3456"},
      {"/counts/comments", "78"},
      {"/counts/shares", "9"},
      {"/files", Json::array({"aBcDeFgHiJkLmNo.jpg", "周末的猫_02.jpg", "周末的猫_02.mp4"})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pointer);
    const Json::json_pointer pointer(row.pointer);
    ASSERT_TRUE(json.contains(pointer));
    EXPECT_EQ(json.at(pointer), row.expected);
  }
  // In this order and nothing else.
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"note_id", "address", "type", "title", "description",
                                            "tags", "author", "published", "updated", "ip_location",
                                            "counts", "files"}));
  EXPECT_EQ(json["author"].size(), 2u);
  EXPECT_EQ(json["counts"].size(), 4u);
}

// Each field the note lacks is absent from the JSON (not null, not empty), and its neighbours
// stay; a group ("author", "counts") goes when all its members are missing.
TEST(NoteInfoJsonTest, MissingFieldsAreLeftOutNotInvented) {
  struct Row {
    std::string name;
    void (*drop)(NoteInfo&);
    std::vector<std::string> absent;  // JSON pointers
  };
  const Row rows[] = {
      {"address", [](NoteInfo& i) { i.address.reset(); }, {"/address"}},
      {"type", [](NoteInfo& i) { i.type.reset(); }, {"/type"}},
      {"title", [](NoteInfo& i) { i.title.reset(); }, {"/title"}},
      {"description", [](NoteInfo& i) { i.description.reset(); }, {"/description"}},
      {"tags", [](NoteInfo& i) { i.tags.reset(); }, {"/tags"}},
      {"nickname", [](NoteInfo& i) { i.authorNickname.reset(); }, {"/author/nickname"}},
      {"user id", [](NoteInfo& i) { i.authorUserId.reset(); }, {"/author/user_id"}},
      {"author",
       [](NoteInfo& i) {
         i.authorNickname.reset();
         i.authorUserId.reset();
       },
       {"/author"}},
      {"published", [](NoteInfo& i) { i.publishMilliseconds.reset(); }, {"/published"}},
      {"updated", [](NoteInfo& i) { i.updateMilliseconds.reset(); }, {"/updated"}},
      {"ip", [](NoteInfo& i) { i.ipLocation.reset(); }, {"/ip_location"}},
      {"likes", [](NoteInfo& i) { i.likes.reset(); }, {"/counts/likes"}},
      {"shares", [](NoteInfo& i) { i.shares.reset(); }, {"/counts/shares"}},
      {"counts",
       [](NoteInfo& i) {
         i.likes.reset();
         i.collects.reset();
         i.comments.reset();
         i.shares.reset();
       },
       {"/counts"}},
  };
  const Json full = Json::parse(NoteInfoJson(FullNote(), kFiles));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    NoteInfo info = FullNote();
    row.drop(info);
    Json json = Json::parse(NoteInfoJson(info, kFiles));
    Json expected = full;
    for (const std::string& pointer : row.absent) {
      EXPECT_FALSE(json.contains(Json::json_pointer(pointer)));
      const Json::json_pointer where(pointer);
      expected[where.parent_pointer()].erase(where.back());
    }
    EXPECT_EQ(json, expected);
  }

  // Nothing but the id: the id and the (empty) list of files.
  NoteInfo bare;
  bare.noteId = "64a1b2c3d4e5f60718293a4b";
  EXPECT_EQ(Json::parse(NoteInfoJson(bare, {})),
            Json({{"note_id", "64a1b2c3d4e5f60718293a4b"}, {"files", Json::array()}}));
  // Present but empty is a fact and is kept.
  bare.tags = std::vector<std::string>{};
  bare.title = "";
  const Json empty = Json::parse(NoteInfoJson(bare, {}));
  EXPECT_EQ(empty["tags"], Json::array());
  EXPECT_EQ(empty["title"], "");
}

TEST(NoteInfoJsonTest, BytesThatAreNotUtf8DoNotStopIt) {
  NoteInfo info = FullNote();
  info.title =
      "a\xFF"
      "b";
  const std::string text = NoteInfoJson(info, {"x\xC0.jpg"});
  const Json json = Json::parse(text, nullptr, false);
  ASSERT_FALSE(json.is_discarded());
  EXPECT_EQ(json["title"],
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(json["files"][0], "x\xEF\xBF\xBD.jpg");
}

// The plain text as a whole: one line per field in order, the files, then the text.
TEST(NoteInfoTextTest, FieldByFieldForPeople) {
  EXPECT_EQ(NoteInfoPlainText(FullNote(), kFiles),
            "笔记编号：64a1b2c3d4e5f60718293a4b\n"
            "地址：https://www.xiaohongshu.com/explore/64a1b2c3d4e5f60718293a4b?xsec_token=AB\n"
            "类型：normal\n"
            "标题：周末的猫\n"
            "标签：猫、周末\n"
            "作者：小桔子\n"
            "作者编号：5f0000000000000001c0ffee\n"
            "发布时间：2025-12-12T19:46:40+08:00\n"
            "更新时间：2025-12-12T20:46:40+08:00\n"
            "IP 属地：上海\n"
            "点赞：1.2万\n"
            "收藏：3456\n"
            "评论：78\n"
            "分享：9\n"
            "文件：\n"
            "  aBcDeFgHiJkLmNo.jpg\n"
            "  周末的猫_02.jpg\n"
            "  周末的猫_02.mp4\n"
            "正文：\n"
            "路径 a/b、引号 \"x\"、</b> 和 undefined 这个词都只是文字 #猫[话题]#\n第二行\n");

  // Missing fields have no line; a title with line breaks stays on its line.
  NoteInfo info;
  info.noteId = "64a1b2c3d4e5f60718293a4b";
  info.title = "第一行\n第二行\r\t完";
  info.likes = "10+";
  info.description = "";
  EXPECT_EQ(NoteInfoPlainText(info, {}),
            "笔记编号：64a1b2c3d4e5f60718293a4b\n"
            "标题：第一行 第二行  完\n"
            "点赞：10+\n"
            "文件：\n"
            "正文：\n");
}

class SaveNoteInfoFilesTest : public ::testing::Test {
 protected:
  testing::TempDirectory temp_{"quorvane-info"};
  const fs::path folder_ = temp_.Path();
};

// The pair is written beside the media with the media's names relative to the folder; a second
// save of the note gets the next name for both and replaces nothing.
TEST_F(SaveNoteInfoFilesTest, WritesThePairAndNeverReplaces) {
  const std::vector<fs::path> files = {folder_ / "aBcDeFgHiJkLmNo.jpg",
                                       folder_ / PathFromUtf8("周末的猫_02.jpg"),
                                       folder_ / "sub" / "c.mp4", "/elsewhere/d.jpg"};
  const NoteInfo info = FullNote();
  const NoteInfoFiles first = SaveNoteInfoFiles(folder_, info.noteId, info, files, 100);
  ASSERT_EQ(first.outcome, SaveOutcome::kSaved);
  EXPECT_EQ(first.error, FileError::kNone);
  EXPECT_EQ(first.json, folder_ / "64a1b2c3d4e5f60718293a4b.json");
  EXPECT_EQ(first.text, folder_ / "64a1b2c3d4e5f60718293a4b.txt");

  const std::vector<std::string> names = {"aBcDeFgHiJkLmNo.jpg", "周末的猫_02.jpg", "sub/c.mp4",
                                          "/elsewhere/d.jpg"};
  std::map<std::string, std::string> contents = FileContents(folder_);
  EXPECT_EQ(contents["64a1b2c3d4e5f60718293a4b.json"], NoteInfoJson(info, names));
  EXPECT_EQ(contents["64a1b2c3d4e5f60718293a4b.txt"], NoteInfoPlainText(info, names));

  NoteInfo changed = info;
  changed.title = "新标题";
  const NoteInfoFiles second = SaveNoteInfoFiles(folder_, info.noteId, changed, files, 100);
  ASSERT_EQ(second.outcome, SaveOutcome::kSaved);
  EXPECT_EQ(second.json, folder_ / "64a1b2c3d4e5f60718293a4b (2).json");
  EXPECT_EQ(second.text, folder_ / "64a1b2c3d4e5f60718293a4b (2).txt");
  contents = FileContents(folder_);
  EXPECT_EQ(contents.size(), 4u);
  EXPECT_EQ(contents["64a1b2c3d4e5f60718293a4b.json"], NoteInfoJson(info, names));
  EXPECT_EQ(contents["64a1b2c3d4e5f60718293a4b (2).json"], NoteInfoJson(changed, names));
}

// Only one of the pair's names taken: both move on to the next name together, and the one
// that was there is left as it was.
TEST_F(SaveNoteInfoFilesTest, ThePairAlwaysSharesOneName) {
  struct Row {
    std::string taken;
    std::string json, text;
  };
  const Row rows[] = {
      {"n.txt", "n (2).json", "n (2).txt"},
      {"n.json", "n (2).json", "n (2).txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.taken);
    for (const std::string& name : FileNames(folder_)) fs::remove(folder_ / name);
    ASSERT_EQ(SaveNewFile(folder_ / row.taken, "theirs"), SaveOutcome::kSaved);
    const NoteInfoFiles saved = SaveNoteInfoFiles(folder_, "n", FullNote(), {}, 100);
    ASSERT_EQ(saved.outcome, SaveOutcome::kSaved);
    EXPECT_EQ(saved.json.filename(), row.json);
    EXPECT_EQ(saved.text.filename(), row.text);
    EXPECT_EQ(FileNames(folder_), (std::vector<std::string>{"n (2).json", "n (2).txt", row.taken}));
    EXPECT_EQ(FileContents(folder_)[row.taken], "theirs");
  }
}

TEST_F(SaveNoteInfoFilesTest, FailuresLeaveNothingBehind) {
  // Every name taken: nothing added.
  ASSERT_EQ(SaveNewFile(folder_ / "n.json", "theirs"), SaveOutcome::kSaved);
  ASSERT_EQ(SaveNewFile(folder_ / "n (2).txt", "theirs"), SaveOutcome::kSaved);
  const NoteInfoFiles taken = SaveNoteInfoFiles(folder_, "n", FullNote(), {}, 2);
  EXPECT_EQ(taken.outcome, SaveOutcome::kNameTaken);
  EXPECT_TRUE(taken.json.empty());
  EXPECT_EQ(FileNames(folder_), (std::vector<std::string>{"n (2).txt", "n.json"}));

  // No folder: a failure that says why.
  const NoteInfoFiles missing = SaveNoteInfoFiles(folder_ / "missing", "n", FullNote(), {}, 100);
  EXPECT_EQ(missing.outcome, SaveOutcome::kFailed);
  EXPECT_EQ(missing.error, FileError::kNotWritable);
  EXPECT_FALSE(fs::exists(folder_ / "missing"));

  // A stem the file systems refuse is made safe.
  const NoteInfoFiles unsafe = SaveNoteInfoFiles(folder_, "CON/x.", FullNote(), {}, 100);
  ASSERT_EQ(unsafe.outcome, SaveOutcome::kSaved);
  EXPECT_EQ(unsafe.json.filename(), "CON_x.json");
}

}  // namespace
}  // namespace quorvane
