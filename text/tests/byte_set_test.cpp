/*
 * Tests ByteSet, a byte container that keeps zero bytes, and the helpers that build, cut and join
 * byte sets and convert between them and Text. Results are compared through Hex, so zero bytes
 * show as "00" in failure messages instead of ending them.
 */
#include "quorvane/text/byte_set.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace quorvane {
namespace {

using testing_support::Hex;

// The explicit length of 3 is needed: built from a plain const char*, the view would stop at the
// zero and hold only "a".
constexpr std::string_view kWithZeros("a\0b", 3);

// A negative count gives an empty set rather than failing, just like 0.
TEST(ByteSetTest, LengthsAndBlanks) {
  EXPECT_EQ(BytesLength(ByteSet()), 0);
  EXPECT_EQ(BytesLength(ByteSet(kWithZeros)), 3);
  const struct {
    int32_t count;
    std::string_view expected;
  } rows[] = {
      {-1, ""}, {0, ""}, {1, std::string_view("\0", 1)}, {3, std::string_view("\0\0\0", 3)}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.count);
    EXPECT_EQ(Hex(BlankBytes(row.count).View()), Hex(row.expected));
  }
}

// BytesLeft keeps the first count bytes, with the count clamped to 0 and the set's size: 10 gives
// all three bytes and -4 gives none.
TEST(ByteSetTest, BytesLeft) {
  const ByteSet three(kWithZeros);
  const struct {
    int32_t count;
    std::string_view expected;
  } rows[] = {{10, kWithZeros}, {3, kWithZeros}, {2, kWithZeros.substr(0, 2)}, {0, ""}, {-4, ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.count);
    EXPECT_EQ(Hex(BytesLeft(three, row.count).View()), Hex(row.expected));
  }
}

// BytesToText stops at the first zero byte, so "a\0b" becomes "a" and a leading zero gives an
// empty text.
TEST(ByteSetTest, TextAndBytes) {
  const struct {
    const char* name;
    std::string_view bytes;
    std::string_view text;
  } rows[] = {
      {"zero in the middle", kWithZeros, "a"},         {"no zero", "ab", "ab"},
      {"zero first", std::string_view("\0a", 2), ""},  {"empty", "", ""},
      {"two-byte characters", "\xD6\xD0", "\xD6\xD0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const ByteSet bytes(row.bytes);
    EXPECT_EQ(BytesToText(bytes).View(), row.text);
    // Taking the byte set's memory gives the same text and leaves it empty.
    ByteSet taken = bytes;
    EXPECT_EQ(BytesToText(std::move(taken)).View(), row.text);
    EXPECT_TRUE(taken.Empty());  // NOLINT(bugprone-use-after-move): its state is specified
  }
  // Without a zero byte the text is the byte set's own memory.
  ByteSet large(std::string(1 << 16, 'x'));
  const unsigned char* const memory = large.Data();
  const Text text = BytesToText(std::move(large));
  // Equal addresses show that moving a set with no zero byte into BytesToText hands over its
  // memory instead of copying it.
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(text.CStr()), memory);
  EXPECT_EQ(text.Length(), 1 << 16);
  EXPECT_EQ(ToBytes(Text("\xD6\xD0x")).View(), "\xD6\xD0x");  // no terminator
  EXPECT_EQ(ToBytes(Text()).Size(), 0);
  EXPECT_EQ(ToBytes(ByteSet(kWithZeros)).View(), kWithZeros);
}

// A null pointer or a count of 0 or less gives an empty set; otherwise every byte is copied, zeros
// included.
TEST(ByteSetTest, BytesFromPointer) {
  const char buffer[] = {'x', 0, 'y', 0};
  EXPECT_EQ(Hex(BytesFromPointer(buffer, 4).View()), "78 00 79 00");
  EXPECT_EQ(BytesFromPointer(buffer, 0).Size(), 0);
  EXPECT_EQ(BytesFromPointer(buffer, -1).Size(), 0);
  EXPECT_EQ(BytesFromPointer(nullptr, 4).Size(), 0);
}

// Empty pieces add nothing: 3 + 0 + 1 bytes give four.
TEST(ByteSetTest, ConcatBytesKeepsZeros) {
  const ByteSet joined =
      ConcatBytes(ByteSet(kWithZeros), ByteSet(), ByteSet(std::string_view("\0", 1)));
  EXPECT_EQ(Hex(joined.View()), "61 00 62 00");
  EXPECT_EQ(ConcatBytes().Size(), 0);
}

TEST(ByteSetTest, AppendingPieceByPieceKeepsEveryByte) {
  ByteSet built;
  // 100000 one-byte appends must equal BlankBytes(100000) byte for byte, so growth keeps every
  // zero byte.
  for (int i = 0; i < 100000; ++i) built.Append(std::string_view("\0", 1));
  EXPECT_EQ(built.Size(), 100000);
  EXPECT_EQ(built, BlankBytes(100000));
}

}  // namespace
}  // namespace quorvane
