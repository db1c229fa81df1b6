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

// A note address with its query string, used as the one address in most rows; parsing must keep it
// byte for byte, query and all.
const char* const kNote =
    "https://www.xiaohongshu.com/explore/6757a1c2000000000203f4e5?xsec_token=A";
// A share text as a user would paste it: title, emoji, a short link and trailing words. The
// command line and ReadInputLines must both keep it whole rather than pulling the link out of it.
const char* const kShare =
    "【周末的猫】 😆 AbCdEfGhIjK 😆 http://xhslink.com/m/7AbCdEfGh，复制本条信息";

// Each option and argument lands in its own field; everything else keeps its default.
TEST(ParseCommandLine, EachOptionSetsItsField) {
  // One row per case: the label goes into SCOPED_TRACE, and expected is built with designated
  // initialisers, so every field a row leaves out keeps its default, and the row asserts that
  // default too.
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
      {"user agent",
       {"--user-agent", "Mozilla/5.0 (X11; Linux x86_64) Firefox/145.0", kNote},
       {.addresses = {kNote}, .userAgent = "Mozilla/5.0 (X11; Linux x86_64) Firefox/145.0"}},
      {"user agent glued",
       {"--user-agent=curl/8", kNote},
       {.addresses = {kNote}, .userAgent = "curl/8"}},
      // Which stream of a video.
      {"prefer h264",
       {"--prefer-h264", kNote},
       {.addresses = {kNote}, .streamPreference = StreamPreference::kH264First}},
      // Output and progress.
      {"json", {"--json", kNote}, {.addresses = {kNote}, .json = true}},
      {"short quiet", {"-q", kNote}, {.addresses = {kNote}, .quiet = true}},
      {"long quiet", {"--quiet", kNote}, {.addresses = {kNote}, .quiet = true}},
      {"all at once",
       {"-q", "--json", "-o", "o", "--timeout", "9", "--proxy", "p:1", "--cookie", "c=3", "-i", "-",
        "--prefer-h264", "--user-agent", "A/1", kNote, kShare},
       {.addresses = {kNote, kShare},
        .inputFile = "-",
        .outputFolder = "o",
        .proxy = "p:1",
        .cookies = "c=3",
        .timeoutSeconds = 9,
        .streamPreference = StreamPreference::kH264First,
        .json = true,
        .quiet = true,
        .userAgent = "A/1"}},
  };
  // A failing row is named through SCOPED_TRACE, because all rows share the one set of assertions
  // below.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const CommandLineParse parsed = ParseCommandLine(row.arguments);
    // ASSERT returns from the whole TEST, not just this row, so once one row fails to parse the
    // later rows are not checked; the streamed error shows the parser's own message.
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.error, "");
    const CommandLineOptions& got = parsed.options;
    // No row here holds -h or -V, so every successful parse must ask for a plain run.
    EXPECT_EQ(got.action, Action::kRun);
    // Fields are compared one by one, so a field not named in these lines is not checked by this
    // test; the whole-note options and the config fields are covered in their own tests.
    EXPECT_EQ(got.addresses, row.expected.addresses);
    EXPECT_EQ(got.inputFile, row.expected.inputFile);
    EXPECT_EQ(got.outputFolder, row.expected.outputFolder);
    EXPECT_EQ(got.proxy, row.expected.proxy);
    EXPECT_EQ(got.cookies, row.expected.cookies);
    // The longest accepted timeout, 2147483, is pinned here; 2147484 is refused in the usage-error
    // rows, so the upper bound sits exactly between them.
    EXPECT_EQ(got.timeoutSeconds, row.expected.timeoutSeconds);
    EXPECT_EQ(got.userAgent, row.expected.userAgent);
    EXPECT_EQ(got.streamPreference, row.expected.streamPreference);
    EXPECT_EQ(got.json, row.expected.json);
    EXPECT_EQ(got.quiet, row.expected.quiet);
  }
}

// The defaults: the current directory's 小红书, 30 seconds, no proxy, no cookies.
TEST(ParseCommandLine, Defaults) {
  // A single address and no options: whatever is read back below is the parser's default.
  const CommandLineParse parsed = ParseCommandLine({kNote});
  ASSERT_TRUE(parsed.ok);
  EXPECT_EQ(parsed.options.outputFolder.string(), "小红书");
  // Relative, so the default folder is found under the directory the program runs in, not at a
  // fixed absolute place.
  EXPECT_TRUE(parsed.options.outputFolder.is_relative());
  EXPECT_EQ(parsed.options.timeoutSeconds, 30);
  EXPECT_EQ(parsed.options.proxy, "");
  EXPECT_EQ(parsed.options.cookies, "");
  EXPECT_EQ(parsed.options.userAgent, "");
  EXPECT_EQ(parsed.options.streamPreference, StreamPreference::kBestFirst);
  EXPECT_FALSE(parsed.options.json);
  EXPECT_FALSE(parsed.options.quiet);
}

// The whole note's options: each lands in its own field, read as the job takes it; without
// them every field keeps the plain saving's default.
TEST(ParseCommandLine, WholeNoteOptionsSetTheirFields) {
  // A plain parse gives the baseline; each row below must differ from it only in the fields its
  // check names.
  const CommandLineParse plain = ParseCommandLine({kNote});
  ASSERT_TRUE(plain.ok);
  const CommandLineOptions& defaults = plain.options;
  EXPECT_EQ(defaults.infoFiles, InfoFiles::kNone);
  // The default name template is one piece, the random field, so without --name each file is named
  // from that field alone.
  ASSERT_EQ(defaults.nameTemplate.Pieces().size(), 1u);
  EXPECT_EQ(defaults.nameTemplate.Pieces()[0].field, NameField::kRandom);
  EXPECT_EQ(defaults.folders, FolderLayout::kNone);
  EXPECT_EQ(defaults.alreadySaved, AlreadySaved::kSaveAgain);
  // Compared with a default-built ItemSelection's ranges, so the test holds however "every item"
  // happens to be represented.
  EXPECT_EQ(defaults.items.Ranges(), ItemSelection().Ranges());
  EXPECT_EQ(defaults.fileTimes, FileTimeMode::kWritten);
  EXPECT_EQ(defaults.recordPlace, RecordPlace::kUserDataFolder);
  // With the default record place, recordFile stays empty; it is only set when --record names a
  // file.
  EXPECT_TRUE(defaults.recordFile.empty());

  const struct {
    const char* label;
    Arguments arguments;
    // A plain function pointer, so each row's lambda must capture nothing; captureless lambdas
    // convert to it implicitly.
    void (*check)(const CommandLineOptions&);
  } rows[] = {
      {"info",
       {"--info", kNote},
       [](const CommandLineOptions& o) { EXPECT_EQ(o.infoFiles, InfoFiles::kJsonAndText); }},
      {"name",
       {"--name", "{date}_{title}_{index}", kNote},
       [](const CommandLineOptions& o) {
         // "{date}_{title}_{index}" splits into five pieces: date, "_", title, "_", index. The
         // second underscore, piece 3, is not checked.
         const auto& pieces = o.nameTemplate.Pieces();
         ASSERT_EQ(pieces.size(), 5u);
         EXPECT_EQ(pieces[0].field, NameField::kDate);
         EXPECT_EQ(pieces[1].literal, "_");
         EXPECT_EQ(pieces[2].field, NameField::kTitle);
         EXPECT_EQ(pieces[4].field, NameField::kIndex);
       }},
      {"name glued, with a literal brace",
       {"--name={{{id}}}", kNote},
       [](const CommandLineOptions& o) {
         // Doubled braces are literals: "{{" gives "{", then "{id}" is the field, then "}}" gives
         // "}", so "{{{id}}}" makes exactly three pieces.
         const auto& pieces = o.nameTemplate.Pieces();
         ASSERT_EQ(pieces.size(), 3u);
         EXPECT_EQ(pieces[0].literal, "{");
         EXPECT_EQ(pieces[1].field, NameField::kId);
         EXPECT_EQ(pieces[2].literal, "}");
       }},
      {"folders none",
       {"--folders", "none", kNote},
       [](const CommandLineOptions& o) { EXPECT_EQ(o.folders, FolderLayout::kNone); }},
      {"folders author",
       {"--folders", "author", kNote},
       [](const CommandLineOptions& o) { EXPECT_EQ(o.folders, FolderLayout::kAuthor); }},
      {"folders note",
       {"--folders=note", kNote},
       [](const CommandLineOptions& o) { EXPECT_EQ(o.folders, FolderLayout::kNote); }},
      {"folders author/note",
       {"--folders", "author/note", kNote},
       [](const CommandLineOptions& o) { EXPECT_EQ(o.folders, FolderLayout::kAuthorNote); }},
      {"skip saved",
       {"--skip-saved", kNote},
       [](const CommandLineOptions& o) { EXPECT_EQ(o.alreadySaved, AlreadySaved::kSkip); }},
      {"items",
       {"--items", "1,3-5", kNote},
       [](const CommandLineOptions& o) {
         // A single number becomes a one-item range, so "1,3-5" gives {1,1} then {3,5}, in the
         // order written.
         EXPECT_EQ(o.items.Ranges(), (std::vector<ItemRange>{{1, 1}, {3, 5}}));
       }},
      {"items open range",
       {"--items", "4-", kNote},
       [](const CommandLineOptions& o) {
         // A range with no upper bound, "4-", gets kOpenEnd as its end, meaning item 4 and every
         // one after it.
         EXPECT_EQ(o.items.Ranges(), (std::vector<ItemRange>{{4, ItemRange::kOpenEnd}}));
       }},
      {"mtime publish",
       {"--mtime", "publish", kNote},
       [](const CommandLineOptions& o) { EXPECT_EQ(o.fileTimes, FileTimeMode::kPublish); }},
      {"mtime download",
       {"--mtime", "download", kNote},
       [](const CommandLineOptions& o) { EXPECT_EQ(o.fileTimes, FileTimeMode::kWritten); }},
      {"record file",
       {"--record", "my/saved.sqlite", kNote},
       [](const CommandLineOptions& o) {
         // --record both names the file and switches the place to kFile; the two fields move
         // together.
         EXPECT_EQ(o.recordPlace, RecordPlace::kFile);
         EXPECT_EQ(o.recordFile, "my/saved.sqlite");
       }},
      {"no record",
       {"--no-record", kNote},
       [](const CommandLineOptions& o) {
         // --no-record turns recording off and leaves no file name behind.
         EXPECT_EQ(o.recordPlace, RecordPlace::kNone);
         EXPECT_TRUE(o.recordFile.empty());
       }},
      {"skip saved in a record of one's own",
       {"--skip-saved", "--record", "r.sqlite", "--info", kNote},
       [](const CommandLineOptions& o) {
         // --skip-saved is accepted beside a record file of its own; with --no-record instead it
         // is refused, as the usage-error rows show.
         EXPECT_EQ(o.alreadySaved, AlreadySaved::kSkip);
         EXPECT_EQ(o.recordPlace, RecordPlace::kFile);
         EXPECT_EQ(o.infoFiles, InfoFiles::kJsonAndText);
         EXPECT_EQ(o.folders, FolderLayout::kNone);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const CommandLineParse parsed = ParseCommandLine(row.arguments);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    // Every row also passes kNote, so addresses must still be exactly that one: each option must
    // take its own value and leave nothing over as an address.
    EXPECT_EQ(parsed.options.addresses, Arguments{kNote});
    row.check(parsed.options);
  }
}

// The cookie variable counts when --cookie is not given; --cookie wins, even when empty.
TEST(ParseCommandLine, CookieFromTheEnvironment) {
  // The second argument to ParseCommandLine is the cookie variable's value. --cookie wins even
  // when given empty, and an empty variable gives no cookie.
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
    // The trace joins the first argument with the variable; the second and third rows give the
    // same label, "--cookie / sid=from-env".
    SCOPED_TRACE(row.arguments.front() + " / " + row.variable);
    const CommandLineParse parsed = ParseCommandLine(row.arguments, row.variable);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.cookies, row.expected);
  }
}

// Usage errors: one line that names the problem.
TEST(ParseCommandLine, UsageErrorsNameTheProblem) {
  // Each row names a piece of text the error must contain, checked with find rather than equality,
  // so the wording around it can change freely.
  const struct {
    const char* label;
    Arguments arguments;
    // For value errors this is often the offending value itself, such as "{nickname}", "5-3" or
    // "\"a\"", so the message must quote what was refused, not only the option.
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
      {"value to --prefer-h264", {"--prefer-h264=no", kNote}, "prefer-h264"},
      {"agent without value", {kNote, "--user-agent"}, "--user-agent"},
      {"empty agent", {"--user-agent", "", kNote}, "--user-agent"},
      {"agent with a line break", {"--user-agent", "Mozilla/5.0\r\nX-A: 1", kNote}, "--user-agent"},
      {"agent not ASCII", {"--user-agent", "浏览器", kNote}, "--user-agent"},
      // The whole note's options with values they do not take.
      {"name without value", {kNote, "--name"}, "--name"},
      {"name empty", {"--name", "", kNote}, "--name"},
      {"name with an unknown field", {"--name", "{date}_{nickname}", kNote}, "{nickname}"},
      {"name with an upper-case field", {"--name", "{ID}", kNote}, "{ID}"},
      {"name with an unclosed brace", {"--name", "{title", kNote}, "{title"},
      {"name with a stray brace", {"--name", "a}b", kNote}, "--name"},
      {"folders unknown", {"--folders", "date", kNote}, "--folders"},
      {"folders the other way round", {"--folders", "note/author", kNote}, "note/author"},
      {"folders empty", {"--folders", "", kNote}, "--folders"},
      {"items empty", {"--items", "", kNote}, "--items"},
      {"items zero", {"--items", "0", kNote}, "--items"},
      {"items backwards", {"--items", "5-3", kNote}, "5-3"},
      {"items not numbers", {"--items", "1,a", kNote}, "\"a\""},
      {"items empty part", {"--items", "1,,3", kNote}, "--items"},
      {"items too large", {"--items", "99999999999", kNote}, "--items"},
      {"mtime unknown", {"--mtime", "now", kNote}, "--mtime"},
      {"mtime in capitals", {"--mtime", "PUBLISH", kNote}, "PUBLISH"},
      {"record empty", {"--record", "", kNote}, "--record"},
      {"record without value", {kNote, "--record"}, "--record"},
      {"record and no record", {"--record", "r", "--no-record", kNote}, "--no-record"},
      {"skip saved without a record", {"--skip-saved", "--no-record", kNote}, "--skip-saved"},
      {"value to --info", {"--info=yes", kNote}, "info"},
      // Given twice.
      {"two output folders", {"-o", "a", "-o", "b", kNote}, "--output"},
      {"two input files", {"-i", "a", "-i", "b"}, "--input"},
      {"two templates", {"--name", "{id}", "--name", "{title}", kNote}, "--name"},
      {"two layouts", {"--folders", "note", "--folders", "author", kNote}, "--folders"},
      // Nothing to save.
      {"no arguments at all", {}, "nothing to save"},
      {"options only", {"-q", "--json", "-o", "d"}, "nothing to save"},
  };
  // The same checks apply to every row: parsing fails, the named piece appears in the message, and
  // the message is a single line.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const CommandLineParse parsed = ParseCommandLine(row.arguments);
    EXPECT_FALSE(parsed.ok);
    EXPECT_NE(parsed.error.find(row.named), std::string::npos) << parsed.error;
    // No line break anywhere in the error, so the caller can print it as one line.
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
  }
}

// --help and --version are answers of their own, whatever else is on the line.
TEST(ParseCommandLine, HelpAndVersion) {
  // Help and version win over anything else on the line, unknown options and bad values included.
  // When both are given, as in the row --version --help, help is the answer.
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
    // Every row has at least one argument, so front() and back() are valid; the label joins the
    // first and last of them.
    SCOPED_TRACE(row.arguments.front() + " ... " + row.arguments.back());
    const CommandLineParse parsed = ParseCommandLine(row.arguments);
    // ok is asserted true even for rows holding --bogus or a bad --timeout, since asking for help
    // or the version is not a usage error.
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.action, row.expected);
  }
}

// The help starts with the usage line and lists every option; the version names the program.
TEST(CommandLineTexts, HelpListsEveryOption) {
  const std::string help = HelpText();
  // The first UsageLine().size()+1 characters must be the usage line and its line break, so the
  // help text opens with exactly that line.
  EXPECT_EQ(help.substr(0, UsageLine().size() + 1), UsageLine() + "\n");
  EXPECT_EQ(UsageLine(), "usage: quorvane [options] [ADDRESS | SHARE-TEXT ...]");
  // Each string is searched for anywhere in the help, so order and layout are free. Some are not
  // options but must still be shown: the cookie variable's name, the default folder ./小红书,
  // template fields and the default record file's name.
  for (const char* option :
       {"-i, --input FILE", "-o, --output DIR",  "--proxy HOST:PORT", "--cookie TEXT",
        "QUORVANE_COOKIE",  "--timeout SECONDS", "--user-agent TEXT", "--prefer-h264",
        "--json",           "-q, --quiet",       "--config FILE",     "--no-config",
        "-h, --help",       "-V, --version",     "./小红书",          "--info",
        "--name TEMPLATE",  "{author_id}",       "{random}",          "--folders LAYOUT",
        "author/note",      "--items LIST",      "--mtime MODE",      "--skip-saved",
        "--record FILE",    "--no-record",       "saved.sqlite"}) {
    SCOPED_TRACE(option);
    EXPECT_NE(help.find(option), std::string::npos);
  }
  // The help text ends with a line break, so printing it leaves the prompt on a new line.
  EXPECT_EQ(help.back(), '\n');
  // The version text is compared exactly, trailing line break included.
  EXPECT_EQ(VersionText(), "quorvane 1.0\n");
}

// Which settings file is read: the user's by default, another with --config, none with
// --no-config; what the options give is marked as given, so the file cannot override it.
TEST(ParseCommandLine, TheSettingsFileToRead) {
  using Config = CommandLineOptions::Config;
  // outputGiven, proxyGiven and cookieGiven say whether the value came from the command line, or
  // from the environment for the cookie; a given value must not be replaced by the settings file.
  const struct {
    const char* label;
    Arguments arguments;
    const char* cookieVariable;
    Config config;
    std::string file;
    // These three flags are compared against what each row expects; an empty --cookie still counts
    // as given, as the "options given" row shows.
    bool outputGiven, proxyGiven, cookieGiven;
  } rows[] = {
      {"the user's", {kNote}, "", Config::kUsers, "", false, false, false},
      {"another",
       {"--config", "/tmp/q.conf", kNote},
       "",
       Config::kNamed,
       "/tmp/q.conf",
       false,
       false,
       false},
      {"another, '=' form",
       {"--config=a b.conf", kNote},
       "",
       Config::kNamed,
       "a b.conf",
       false,
       false,
       false},
      {"none", {"--no-config", kNote}, "", Config::kNone, "", false, false, false},
      {"options given",
       {"-o", "d", "--proxy", "p:1", "--cookie", "", kNote},
       "",
       Config::kUsers,
       "",
       true,
       true,
       true},
      {"cookie from the environment", {kNote}, "c=1", Config::kUsers, "", false, false, true},
  };
  // config tells which settings file to read; configFile is only filled for kNamed, and stays
  // empty for kUsers and kNone.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const CommandLineParse parsed = ParseCommandLine(row.arguments, row.cookieVariable);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.config, row.config);
    EXPECT_EQ(parsed.options.configFile, row.file);
    EXPECT_EQ(parsed.options.outputGiven, row.outputGiven);
    EXPECT_EQ(parsed.options.proxyGiven, row.proxyGiven);
    EXPECT_EQ(parsed.options.cookieGiven, row.cookieGiven);
  }
  // Refused combinations of the config options. Unlike the usage-error test, this loop checks the
  // named piece but not that the message is one line.
  const struct {
    const char* label;
    Arguments arguments;
    const char* named;
  } refused[] = {
      {"both", {"--config", "a.conf", "--no-config", kNote}, "--no-config"},
      {"empty name", {"--config", "", kNote}, "--config"},
      {"no name", {kNote, "--config"}, "--config"},
      {"value to the flag", {"--no-config=yes", kNote}, "no-config"},
      {"twice", {"--config", "a", "--config", "b", kNote}, "--config"},
  };
  // Each refused row must fail, and its message must name the option at fault.
  for (const auto& row : refused) {
    SCOPED_TRACE(row.label);
    const CommandLineParse parsed = ParseCommandLine(row.arguments);
    EXPECT_FALSE(parsed.ok);
    EXPECT_NE(parsed.error.find(row.named), std::string::npos) << parsed.error;
  }
}

// The settings fill what the options leave unset, and only that.
TEST(FillFromSettings, FillsWhatTheOptionsLeaveUnset) {
  // Every settings field is set, so each row shows which of them the options override.
  Settings settings;
  settings.folder = "/home/u/图片/小红书";
  settings.proxy = "127.0.0.1:3128";
  // The settings cookie carries a leading "Cookie: " that the filled value lacks: "Cookie: a1=x;
  // web_session=y" ends up as "a1=x; web_session=y".
  settings.cookie = "Cookie: a1=x; web_session=y";
  settings.userAgent = "Firefox/140.0";
  // A row's folder, proxy and cookies are what must hold after filling: the settings value where
  // the option was not given, the given one where it was.
  const struct {
    const char* label;
    Arguments arguments;
    const char* cookieVariable;
    std::string folder, proxy, cookies;
  } rows[] = {
      {"nothing given",
       {kNote},
       "",
       "/home/u/图片/小红书",
       "127.0.0.1:3128",
       "a1=x; web_session=y"},
      {"all given", {"-o", "d", "--proxy", "p:1", "--cookie", "c=1", kNote}, "", "d", "p:1", "c=1"},
      {"an empty cookie given",
       {"--cookie", "", kNote},
       "",
       "/home/u/图片/小红书",
       "127.0.0.1:3128",
       ""},
      {"cookie from the environment",
       {kNote},
       "env=1",
       "/home/u/图片/小红书",
       "127.0.0.1:3128",
       "env=1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    CommandLineParse parsed = ParseCommandLine(row.arguments, row.cookieVariable);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    // Filled in place after parsing, so the given flags set by ParseCommandLine decide which
    // fields the settings may replace.
    FillFromSettings(settings, &parsed.options);
    EXPECT_EQ(parsed.options.outputFolder, std::filesystem::path(row.folder));
    EXPECT_EQ(parsed.options.proxy, row.proxy);
    EXPECT_EQ(parsed.options.cookies, row.cookies);
    // No row passes --user-agent, so the settings' user agent is filled in every row.
    EXPECT_EQ(parsed.options.userAgent, "Firefox/140.0");
  }
  // Empty settings change nothing.
  CommandLineParse parsed = ParseCommandLine({kNote});
  // A copy taken before filling, so the folder can be checked against its own default afterwards.
  const CommandLineOptions before = parsed.options;
  // Default-built settings hold nothing, so the folder keeps its default and the proxy, cookie and
  // user agent stay empty.
  FillFromSettings(Settings(), &parsed.options);
  EXPECT_EQ(parsed.options.outputFolder, before.outputFolder);
  EXPECT_EQ(parsed.options.proxy, "");
  EXPECT_EQ(parsed.options.cookies, "");
  EXPECT_EQ(parsed.options.userAgent, "");
}

// The lines of an input file that name something to save.
TEST(ReadInputLines, SkipsBlankLinesAndComments) {
  // ReadInputLines takes the whole text and returns one string per line that names something. It
  // trims spaces and tabs at both ends, drops a line's trailing CR, and treats a line as a comment
  // only when its first non-blank character is '#'.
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
  // The zero-byte row builds its strings with explicit lengths, 4 and 3, because a plain literal
  // would end at the zero byte.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    // The whole vector is compared, so order, count and exact bytes all count; a byte order mark
    // is removed only at the very start of the text, and a later one is kept as part of its line.
    EXPECT_EQ(ReadInputLines(row.text), row.expected);
  }
}

}  // namespace
}  // namespace quorvane
