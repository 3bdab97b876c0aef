#include "options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zembra::cli {
namespace {

using Action = ParsedCommandLine::Action;

ParsedCommandLine parse(std::vector<std::string_view> args) {
  return ParseCommandLine(args);
}

struct AcceptedCase {
  std::vector<std::string_view> args;
  Source source;
  FloatFormat width;
  bool spaced;
  std::optional<std::string> text;
};

TEST(CommandLine, AcceptsOptionsAroundTheCommand) {
  const AcceptedCase cases[] = {
      {{"decimal"}, Source::decimal, FloatFormat::bits32, false, std::nullopt},
      {{"decimal", "1.5"}, Source::decimal, FloatFormat::bits32, false, "1.5"},
      {{"hex", "--width", "64", "3FF0000000000000"},
       Source::hex,
       FloatFormat::bits64,
       false,
       "3FF0000000000000"},
      {{"--width=64", "--spaces", "memory"},
       Source::memory,
       FloatFormat::bits64,
       true,
       std::nullopt},
      {{"memory", "00 00 80 3F", "--width", "32"},
       Source::memory,
       FloatFormat::bits32,
       false,
       "00 00 80 3F"},
      // Negative numbers and a lone sign are texts, not options.
      {{"decimal", "-1.5"}, Source::decimal, FloatFormat::bits32, false, "-1.5"},
      {{"decimal", "-"}, Source::decimal, FloatFormat::bits32, false, "-"},
      // "--" lets a text look like an option; an empty text is still a text.
      {{"decimal", "--", "--width"}, Source::decimal, FloatFormat::bits32, false, "--width"},
      {{"hex", ""}, Source::hex, FloatFormat::bits32, false, ""},
      // The last width given wins.
      {{"hex", "--width", "64", "--width", "32"},
       Source::hex,
       FloatFormat::bits32,
       false,
       std::nullopt},
  };
  for (const auto& c : cases) {
    const ParsedCommandLine parsed = ParseCommandLine(c.args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    ASSERT_EQ(parsed.action, Action::convert) << parsed.error;
    EXPECT_EQ(parsed.options.source, c.source);
    EXPECT_EQ(parsed.options.width, c.width);
    EXPECT_EQ(parsed.options.spaced, c.spaced);
    EXPECT_EQ(parsed.options.text, c.text);
  }
}

TEST(CommandLine, HelpAndVersionActWhereverTheyStand) {
  EXPECT_EQ(parse({"--help"}).action, Action::help);
  EXPECT_EQ(parse({"hex", "--width", "64", "--help"}).action, Action::help);
  EXPECT_EQ(parse({"--version"}).action, Action::version);
  EXPECT_EQ(parse({"decimal", "1", "--version"}).action, Action::version);
  // After "--" they are texts.
  EXPECT_EQ(parse({"decimal", "--", "--help"}).action, Action::convert);
}

TEST(CommandLine, UsageErrorsSayWhatIsWrong) {
  const std::pair<std::vector<std::string_view>, std::string> cases[] = {
      {{}, "missing command: decimal, hex or memory"},
      {{"--spaces"}, "missing command: decimal, hex or memory"},
      {{"binary", "1"}, "unknown command 'binary'"},
      {{"Decimal"}, "unknown command 'Decimal'"},
      {{"hex", "--space"}, "unknown option '--space'"},
      {{"hex", "--width"}, "option '--width' needs a value: 16, bf16, 32, 64 or 80"},
      {{"hex", "--width", "8"}, "invalid width '8': use 16, bf16, 32, 64 or 80"},
      {{"hex", "--width="}, "invalid width '': use 16, bf16, 32, 64 or 80"},
      {{"memory", "00", "00"},
       "too many arguments: give one text (quote a text that holds blanks)"},
  };
  for (const auto& [args, message] : cases) {
    const ParsedCommandLine parsed = ParseCommandLine(args);
    EXPECT_EQ(parsed.action, Action::usage_error) << testing::PrintToString(args);
    EXPECT_EQ(parsed.error, message) << testing::PrintToString(args);
  }
}

}  // namespace
}  // namespace zembra::cli
