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
  FieldSource source;
  FloatFormat width;
  bool spaced;
  std::optional<std::string> text;
};

TEST(CommandLine, AcceptsOptionsAroundTheCommand) {
  const AcceptedCase cases[] = {
      {{"decimal"}, FieldSource::decimal, FloatFormat::bits32, false, std::nullopt},
      {{"decimal", "1.5"}, FieldSource::decimal, FloatFormat::bits32, false, "1.5"},
      {{"hex", "--width", "64", "3FF0000000000000"},
       FieldSource::hex,
       FloatFormat::bits64,
       false,
       "3FF0000000000000"},
      {{"--width=64", "--spaces", "memory"},
       FieldSource::memory,
       FloatFormat::bits64,
       true,
       std::nullopt},
      {{"memory", "00 00 80 3F", "--width", "32"},
       FieldSource::memory,
       FloatFormat::bits32,
       false,
       "00 00 80 3F"},
      // Negative numbers and a lone sign are texts, not options.
      {{"decimal", "-1.5"}, FieldSource::decimal, FloatFormat::bits32, false, "-1.5"},
      {{"decimal", "-"}, FieldSource::decimal, FloatFormat::bits32, false, "-"},
      // "--" lets a text look like an option; an empty text is still a text.
      {{"decimal", "--", "--width"}, FieldSource::decimal, FloatFormat::bits32, false, "--width"},
      {{"hex", ""}, FieldSource::hex, FloatFormat::bits32, false, ""},
      // Every option may repeat; the last width given wins.
      {{"hex", "--width", "64", "--width", "32"},
       FieldSource::hex,
       FloatFormat::bits32,
       false,
       std::nullopt},
      {{"-s", "--spaces", "-ss", "hex", "-j", "--json", "--strict", "--strict"},
       FieldSource::hex,
       FloatFormat::bits32,
       true,
       std::nullopt},
      // Long options shortened to a prefix that names one.
      {{"--wid", "64", "--sp", "hex", "--wi=80"},
       FieldSource::hex,
       FloatFormat::bits80,
       true,
       std::nullopt},
      // Any bytes in a text, a 0x01 first among them.
      {{"decimal",
        "\x01"
        "1"},
       FieldSource::decimal,
       FloatFormat::bits32,
       false,
       "\x01"
       "1"},
      {{"decimal",
        "-\x01"
        "1"},
       FieldSource::decimal,
       FloatFormat::bits32,
       false,
       "-\x01"
       "1"},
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
      {{"hex", "--spaced"}, "unknown option '--spaced'"},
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
