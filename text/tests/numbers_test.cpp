/*
 * Checks that Modulo keeps the dividend's sign and that a zero divisor ends the process through
 * the fatal report, and checks BitOr on full 32-bit values.
 */
#include "quorvane/text/numbers.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace quorvane {
namespace {

TEST(ModuloTest, SignOfTheDividend) {
  const struct {
    double a;
    double b;
    // -5 mod 2 gives -1 and 5 mod -2 gives 1, so the result follows a, never b.
    double expected;
  } rows[] = {
      {5, 2, 1}, {-5, 2, -1}, {5, -2, 1}, {-5, -2, -1}, {5.5, 2, 1.5}, {0, 3, 0}, {2, 5, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.a << " mod " << row.b);
    EXPECT_DOUBLE_EQ(Modulo(row.a, row.b), row.expected);
  }
}

TEST(ModuloDeathTest, ByZero) {
  EXPECT_EXIT((void)Modulo(5, 0), ::testing::ExitedWithCode(testing_support::kFatalExitStatus),
              "^运行时出错!\r\n\r\n错误信息：不能求余数于零\r\n$");
  // Negative zero compares equal to zero, so it takes the same fatal path.
  EXPECT_EXIT((void)Modulo(5, -0.0), ::testing::ExitedWithCode(testing_support::kFatalExitStatus),
              "不能求余数于零");
}

TEST(BitOrTest, ThirtyTwoBits) {
  EXPECT_EQ(BitOr(0x0F, 0xF0), 0xFF);
  // Only the low bit is added, so INT32_MIN | 1 is INT32_MIN + 1 with no overflow.
  EXPECT_EQ(BitOr(INT32_MIN, 1), INT32_MIN + 1);
  EXPECT_EQ(BitOr(-1, 0), -1);
}

}  // namespace
}  // namespace quorvane
