// The command line's arguments and input files, as plain functions: what each option sets, what
// is refused as a usage error, and which lines of an input file name something to save.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quorvane/cli/command_line.h"

namespace quorvane {
namespace {

using Action = CommandLineOptions::Action;
using Arguments = std::vector<std::string>;

const char* const kNote =
    "https://www.xiaohongshu.com/explore/6757a1c2000000000203f4e5?xsec_token=A";
const char* const kShare =
    "【周末的猫】 😆 AbCdEfGhIjK 😆 http://xhslink.com/m/7AbCdEfGh，复制本条信息";

// Each option and argument lands in its own field; everything else keeps its default.
TEST(ParseCommandLine, EachOptionSetsItsField) {
  const struct {
    const char* label;
    Arguments arguments;
    CommandLineOptions expected;
  } rows[] = {
      // Addresses and share texts, in order, as they are.
      {"one address", {kNote}, {.addresses = {kNote}}},
      {"share text and address", {kShare, kNote}, {.addresses = {kShare, kNote}}},
      {"after --, an argument that looks like an option", {"--", "-x"}, {.addresses = {"-x"}}},
      // Input files.
      {"input file", {"-i", "list.txt"}, {.inputFile = "list.txt"}},
      {"standard input", {"--input", "-"}, {.inputFile = "-"}},
      {"standard input glued", {"--input=-"}, {.inputFile = "-"}},
      {"input beside addresses", {kNote, "-i", "l"}, {.addresses = {kNote}, .inputFile = "l"}},
      // The folder.
      {"short output", {"-o", "out", kNote}, {.addresses = {kNote}, .outputFolder = "out"}},
      {"long output, nested",
       {"--output", "a/b/图片", kNote},
       {.addresses = {kNote}, .outputFolder = std::filesystem::path(u8"a/b/图片")}},
      // The page fetch's settings.
      {"proxy",
       {"--proxy", "127.0.0.1:3128", kNote},
       {.addresses = {kNote}, .proxy = "127.0.0.1:3128"}},
      {"cookie", {"--cookie", "a=1; b=2", kNote}, {.addresses = {kNote}, .cookies = "a=1; b=2"}},
      {"timeout", {"--timeout", "5", kNote}, {.addresses = {kNote}, .timeoutSeconds = 5}},
      {"longest timeout",
       {"--timeout", "2147483", kNote},
       {.addresses = {kNote}, .timeoutSeconds = 2147483}},
      // Output and progress.
      {"json", {"--json", kNote}, {.addresses = {kNote}, .json = true}},
      {"short quiet", {"-q", kNote}, {.addresses = {kNote}, .quiet = true}},
      {"long quiet", {"--quiet", kNote}, {.addresses = {kNote}, .quiet = true}},
      {"all at once",
       {"-q", "--json", "-o", "o", "--timeout", "9", "--proxy", "p:1", "--cookie", "c=3", "-i", "-",
        kNote, kShare},
       {.addresses = {kNote, kShare},
        .inputFile = "-",
        .outputFolder = "o",
        .proxy = "p:1",
        .cookies = "c=3",
        .timeoutSeconds = 9,
        .json = true,
        .quiet = true}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const CommandLineParse parsed = ParseCommandLine(row.arguments);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.error, "");
    const CommandLineOptions& got = parsed.options;
    EXPECT_EQ(got.action, Action::kRun);
    EXPECT_EQ(got.addresses, row.expected.addresses);
    EXPECT_EQ(got.inputFile, row.expected.inputFile);
    EXPECT_EQ(got.outputFolder, row.expected.outputFolder);
    EXPECT_EQ(got.proxy, row.expected.proxy);
    EXPECT_EQ(got.cookies, row.expected.cookies);
    EXPECT_EQ(got.timeoutSeconds, row.expected.timeoutSeconds);
    EXPECT_EQ(got.json, row.expected.json);
    EXPECT_EQ(got.quiet, row.expected.quiet);
  }
}

// The defaults: the current directory's 小红书, 30 seconds, no proxy, no cookies.
TEST(ParseCommandLine, Defaults) {
  const CommandLineParse parsed = ParseCommandLine({kNote});
  ASSERT_TRUE(parsed.ok);
  EXPECT_EQ(parsed.options.outputFolder.string(), "小红书");
  EXPECT_TRUE(parsed.options.outputFolder.is_relative());
  EXPECT_EQ(parsed.options.timeoutSeconds, 30);
  EXPECT_EQ(parsed.options.proxy, "");
  EXPECT_EQ(parsed.options.cookies, "");
  EXPECT_FALSE(parsed.options.json);
  EXPECT_FALSE(parsed.options.quiet);
}

// The cookie variable counts when --cookie is not given; --cookie wins, even when empty.
TEST(ParseCommandLine, CookieFromTheEnvironment) {
  const struct {
    Arguments arguments;
    const char* variable;
    const char* expected;
  } rows[] = {
      {{kNote}, "sid=from-env", "sid=from-env"},
      {{"--cookie", "sid=given", kNote}, "sid=from-env", "sid=given"},
      {{"--cookie", "", kNote}, "sid=from-env", ""},
      {{kNote}, "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.arguments.front() + " / " + row.variable);
    const CommandLineParse parsed = ParseCommandLine(row.arguments, row.variable);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.cookies, row.expected);
  }
}

// Usage errors: one line that names the problem.
TEST(ParseCommandLine, UsageErrorsNameTheProblem) {
  const struct {
    const char* label;
    Arguments arguments;
    const char* named;  // a part the message must hold
  } rows[] = {
      // Unknown options.
      {"unknown long option", {"--bogus", kNote}, "--bogus"},
      {"unknown short option", {"-x", kNote}, "-x"},
      {"option of another tool", {"--output-dir", "d", kNote}, "--output-dir"},
      // Options without their value.
      {"input without file", {kNote, "-i"}, "--input"},
      {"output without folder", {kNote, "-o"}, "--output"},
      {"long output without folder", {kNote, "--output"}, "--output"},
      {"proxy without value", {kNote, "--proxy"}, "--proxy"},
      {"cookie without value", {kNote, "--cookie"}, "--cookie"},
      {"timeout without value", {kNote, "--timeout"}, "--timeout"},
      // Values the option does not take.
      {"timeout not a number", {"--timeout", "soon", kNote}, "--timeout"},
      {"timeout zero", {"--timeout", "0", kNote}, "--timeout"},
      {"timeout negative", {"--timeout=-5", kNote}, "--timeout"},
      {"timeout too long", {"--timeout", "2147484", kNote}, "--timeout"},
      {"empty output folder", {"-o", "", kNote}, "--output"},
      {"value to a flag", {"--json=yes", kNote}, "json"},
      // Given twice.
      {"two output folders", {"-o", "a", "-o", "b", kNote}, "--output"},
      {"two input files", {"-i", "a", "-i", "b"}, "--input"},
      // Nothing to save.
      {"no arguments at all", {}, "nothing to save"},
      {"options only", {"-q", "--json", "-o", "d"}, "nothing to save"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const CommandLineParse parsed = ParseCommandLine(row.arguments);
    EXPECT_FALSE(parsed.ok);
    EXPECT_NE(parsed.error.find(row.named), std::string::npos) << parsed.error;
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
  }
}

// --help and --version are answers of their own, whatever else is on the line.
TEST(ParseCommandLine, HelpAndVersion) {
  const struct {
    Arguments arguments;
    Action expected;
  } rows[] = {
      {{"-h"}, Action::kHelp},
      {{"--help"}, Action::kHelp},
      {{"-V"}, Action::kVersion},
      {{"--version"}, Action::kVersion},
      {{"--version", "--help"}, Action::kHelp},
      {{kNote, "-o", "d", "--help"}, Action::kHelp},
      {{"--bogus", "--help"}, Action::kHelp},
      {{"--timeout", "soon", "-V"}, Action::kVersion},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.arguments.front() + " ... " + row.arguments.back());
    const CommandLineParse parsed = ParseCommandLine(row.arguments);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.action, row.expected);
  }
}

// The help starts with the usage line and lists every option; the version names the program.
TEST(CommandLineTexts, HelpListsEveryOption) {
  const std::string help = HelpText();
  EXPECT_EQ(help.substr(0, UsageLine().size() + 1), UsageLine() + "\n");
  EXPECT_EQ(UsageLine(), "usage: quorvane [options] [ADDRESS | SHARE-TEXT ...]");
  for (const char* option : {"-i, --input FILE", "-o, --output DIR", "--proxy HOST:PORT",
                             "--cookie TEXT", "QUORVANE_COOKIE", "--timeout SECONDS", "--json",
                             "-q, --quiet", "-h, --help", "-V, --version", "./小红书"}) {
    SCOPED_TRACE(option);
    EXPECT_NE(help.find(option), std::string::npos);
  }
  EXPECT_EQ(help.back(), '\n');
  EXPECT_EQ(VersionText(), "quorvane 1.0\n");
}

// The lines of an input file that name something to save.
TEST(ReadInputLines, SkipsBlankLinesAndComments) {
  const struct {
    const char* label;
    std::string text;
    std::vector<std::string> expected;
  } rows[] = {
      // Plain lists.
      {"empty", "", {}},
      {"one line without line break", "a", {"a"}},
      {"lines", "a\nb\nc\n", {"a", "b", "c"}},
      {"share text kept whole", std::string(kShare) + "\n", {kShare}},
      // Blank lines and comments.
      {"blank lines", "\n\na\n\n\nb\n\n", {"a", "b"}},
      {"white-space lines", " \t \na\n\t\n", {"a"}},
      {"comments", "# list\na\n#b\n", {"a"}},
      {"indented comment", "  # not this\na", {"a"}},
      {"hash inside a line kept", "https://h/p#frag\n", {"https://h/p#frag"}},
      {"only comments", "#a\n#b", {}},
      // Line ends and marks of other systems.
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"CR LF blank and comment", "\r\n#c\r\na\r\n", {"a"}},
      {"byte order mark",
       "\xEF\xBB\xBF"
       "a\nb",
       {"a", "b"}},
      {"byte order mark before a comment", "\xEF\xBB\xBF#c\na", {"a"}},
      {"byte order mark only", "\xEF\xBB\xBF", {}},
      {"byte order mark later is kept",
       "a\n\xEF\xBB\xBF"
       "b",
       {"a",
        "\xEF\xBB\xBF"
        "b"}},
      {"spaces around trimmed", "  a  \n\tb\t\r\n", {"a", "b"}},
      {"lone CR inside kept", "a\rb\n", {"a\rb"}},
      // Bytes of any kind pass through.
      {"zero byte kept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
      {"malformed UTF-8 kept", "\xFF\xFE\n\xC3", {"\xFF\xFE", "\xC3"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(ReadInputLines(row.text), row.expected);
  }
}

}  // namespace
}  // namespace quorvane
