/*
 * Runs ParseCommandLine on fixed and random argument lists and checks the action, options and
 * error text that come back. Two tables drive the fixed cases: one pairs accepted lists with the
 * options they must give, the other pairs rejected lists with the exact message. The random test
 * has no table of answers, so it checks properties instead: equal results for equal input, a text
 * taken unchanged from an argument, and errors without control characters.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace zembra::cli {
namespace {

using Action = ParsedCommandLine::Action;

// Takes the vector by value so that a test can write the arguments as a braced list. The views
// point into string literals, which outlive the call.
ParsedCommandLine parse(std::vector<std::string_view> args) {
  return ParseCommandLine(args);
}

// A `text` of nullopt means that no text was given, which differs from an empty one: {"hex"}
// expects nullopt and {"hex", ""} expects "".
struct AcceptedCase {
  std::vector<std::string_view> args;
  FieldSource source;
  FloatFormat width;
  bool spaced;
  std::optional<std::string> text;
};

// Options may stand before or after the command, and a value may be the next argument or follow
// "=". In {"--wid", "64", "--sp", "hex", "--wi=80"} both width options are shortened, and the
// later 80 replaces 64.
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

// Messages are compared whole, so a change of wording in the parser must be made here too. An
// empty value still counts as given: "--width" at the end lacks its value, while "--width=" has
// the invalid width ''.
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

// Random command lines: never a crash, the same answer twice, any text
// returned byte for byte, and usage errors free of control characters.
TEST(CommandLine, RandomArgumentsKeepTheirBytes) {
  // The fixed seed makes a failure repeatable with the same standard library; in another one the
  // distributions may draw other values from the same engine.
  std::mt19937 rng(20261215);
  // "\x01" and the digits after it are separate literals because a hexadecimal escape takes in
  // every hexadecimal digit that follows: "\x010" would be a single character.
  const std::vector<std::string> words = {"decimal",
                                          "hex",
                                          "memory",
                                          "-",
                                          "--",
                                          "-w",
                                          "--width",
                                          "--width=64",
                                          "-w80",
                                          "16",
                                          "bf16",
                                          "64",
                                          "-s",
                                          "-sj",
                                          "-j",
                                          "--json",
                                          "--explain",
                                          "--strict",
                                          "--locale-separator",
                                          "--s",
                                          "--wid",
                                          "--sp",
                                          "-x",
                                          "-1.5",
                                          "-E5",
                                          "--help",
                                          "-h",
                                          "-V",
                                          "--jsonl",
                                          "--json=1",
                                          "-sq",
                                          "\x01",
                                          "\x01"
                                          "0",
                                          "\x01"
                                          "9999999"};
  // Gives 0 to 6 bytes, each from 1 to 255, so the empty text occurs but a NUL does not. The draw
  // uses int because the standard allows no character type for this distribution.
  const auto random_bytes = [&rng] {
    std::string text(std::uniform_int_distribution<std::size_t>(0, 6)(rng), ' ');
    for (char& c : text) c = static_cast<char>(std::uniform_int_distribution(1, 255)(rng));
    return text;
  };
  for (int round = 0; round < 20000; ++round) {
    std::vector<std::string> storage;
    for (int n = std::uniform_int_distribution(0, 6)(rng); n > 0; --n) {
      storage.push_back(
          std::uniform_int_distribution(0, 3)(rng) == 0
              ? random_bytes()
              : words[std::uniform_int_distribution<std::size_t>(0, words.size() - 1)(rng)]);
    }
    // The views are made only after the last push_back: a growing vector moves its strings, and a
    // short string's characters may lie inside the string object, so earlier views could dangle.
    const std::vector<std::string_view> args(storage.begin(), storage.end());
    const ParsedCommandLine first = ParseCommandLine(args);
    const ParsedCommandLine again = ParseCommandLine(args);
    SCOPED_TRACE(testing::PrintToString(storage));
    ASSERT_EQ(first.action, again.action);
    ASSERT_EQ(first.error, again.error);
    ASSERT_EQ(first.options.text, again.options.text);
    // An accepted text must equal one whole argument; a text that was cut, joined or altered would
    // normally not be found in `storage`.
    if (first.action == Action::convert && first.options.text) {
      EXPECT_NE(std::find(storage.begin(), storage.end(), *first.options.text), storage.end());
    }
    for (const char c : first.error) {
      // Without the cast, a byte from 0x80 up would be negative where char is signed and would
      // fail the comparison with 0x20, although it is allowed here.
      const auto byte = static_cast<unsigned char>(c);
      ASSERT_TRUE(byte >= 0x20 && byte != 0x7F) << first.error;
    }
    // U+009B, a control character, is the two bytes C2 9B in UTF-8. Each byte alone passes the
    // loop above, so the pair is searched for.
    EXPECT_EQ(first.error.find("\xC2\x9B"), std::string::npos);
    // After "--" any bytes are the text, as given.
    const std::string text = random_bytes();
    const ParsedCommandLine ended = ParseCommandLine({"hex", "--", text});
    ASSERT_EQ(ended.action, Action::convert);
    EXPECT_EQ(ended.options.text, text);
  }
}

}  // namespace
}  // namespace zembra::cli
