// zembra-cli's widths beyond the window's two, the anatomy (--explain,
// --json), --strict, "-" for standard input, and the usage errors of the
// options that came with them. CliRun in-process through RunCli.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app.h"
#include "batch.h"
#include "options.h"

namespace zembra::cli {
namespace {

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string slurp(std::FILE* f) {
  std::string s;
  std::rewind(f);
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) s.append(buffer, got);
  std::fclose(f);
  return s;
}

CliRun run(std::vector<std::string_view> args, const std::string& input = "") {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  std::fwrite(input.data(), 1, input.size(), in);
  std::fflush(in);
  std::rewind(in);
  CliRun r;
  r.status = RunCli(args, fileno(in), fileno(out), fileno(err));
  std::fclose(in);
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

TEST(MoreWidths, OneTextAtEveryWidth) {
  struct Case {
    std::vector<std::string_view> args;
    const char* out;
  } cases[] = {
      {{"-w", "16", "decimal", "65519"}, "decimal: 65519\nhex: 7BFF\nmemory: FF7B\n"},
      {{"-w", "16", "hex", "3C01"}, "decimal: 1.000977\nhex: 3C01\nmemory: 013C\n"},
      {{"--width=bf16", "-s", "decimal", "3.14159"},
       "decimal: 3.14159\nhex: 4049\nmemory: 49 40\n"},
      {{"-w", "bf16", "memory", "80 3F"}, "decimal: 1.000000\nhex: 3F80\nmemory: 803F\n"},
      {{"-w", "80", "decimal", "0.1"},
       "decimal: 0.1\nhex: 3FFBCCCCCCCCCCCCCCCD\nmemory: CDCCCCCCCCCCCCCCFB3F\n"},
      {{"-w", "80", "hex", "7FFEFFFFFFFFFFFFFFFF"},
       "decimal: 1.189731495357231765000000000000000000000E+4932\nhex: 7FFEFFFFFFFFFFFFFFFF\n"
       "memory: FFFFFFFFFFFFFFFFFE7F\n"},
      // An unnormal is written as a NaN of its sign.
      {{"-w", "80", "hex", "BFFF0000000000000000"},
       "decimal: -NAN\nhex: BFFF0000000000000000\nmemory: 0000000000000000FFBF\n"},
  };
  for (const auto& c : cases) {
    const CliRun r = run(c.args);
    EXPECT_EQ(r.status, 0) << testing::PrintToString(c.args) << r.err;
    EXPECT_EQ(r.out, c.out) << testing::PrintToString(c.args);
  }
  // A value that becomes infinite at 16 bits does not convert.
  const CliRun r = run({"-w", "16", "decimal", "65520"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zembra-cli: too large for a 16-bit pattern: \"65520\"\n");
  EXPECT_EQ(run({"-w", "80", "hex", "3FFF"}).err,
            "zembra-cli: an 80-bit pattern has 20 hexadecimal digits, this text has 4 "
            "characters: \"3FFF\"\n");
}

TEST(MoreWidths, ExplainAddsTheAnatomy) {
  const CliRun r = run({"decimal", "-0.1", "--explain"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "decimal: -0.1\nhex: BDCCCCCD\nmemory: CDCCCCBD\n"
            "sign: 1\nexponent: 123\nexponent_unbiased: -4\nfraction: 4CCCCD\nclass: normal\n"
            "payload: none\nexact: -0.100000001490116119384765625\nshortest: -0.1\n"
            "roundtrip: -0.1\nnext_up: BDCCCCCC\nnext_down: BDCCCCCE\nint: -1110651699\n"
            "uint: 3184315597\n");
  // A NaN at 80 bits: no decimal, no neighbours, no integers.
  EXPECT_EQ(run({"--explain", "-w", "80", "hex", "7FFFC000000000000001"}).out,
            "decimal: +NAN\nhex: 7FFFC000000000000001\nmemory: 01000000000000C0FF7F\n"
            "sign: 0\nexponent: 32767\nexponent_unbiased: none\nfraction: 4000000000000001\n"
            "class: quiet_nan\npayload: 0000000000000001\nexact: NaN\nshortest: none\n"
            "roundtrip: none\nnext_up: none\nnext_down: none\nint: none\nuint: none\n");
}

TEST(Json, OneTextIsOneObject) {
  CliRun r = run({"-j", "hex", "3f800000"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "{\"input\":\"3f800000\",\"decimal\":\"1.000000\",\"hex\":\"3F800000\","
            "\"memory\":\"0000803F\",\"ok\":true,\"width\":32,\"sign\":0,\"exponent\":127,"
            "\"exponent_unbiased\":0,\"fraction\":\"000000\",\"class\":\"normal\","
            "\"payload\":null,\"exact\":\"1\",\"shortest\":\"1\",\"roundtrip\":\"1\","
            "\"next_up\":\"3F800001\",\"next_down\":\"3F7FFFFF\",\"int\":\"1065353216\","
            "\"uint\":\"1065353216\"}\n");
  // int and uint are strings at every width, so that no JSON reader rounds
  // the integers of a 64-bit pattern (a double holds 53 bits); none at 80 bits.
  const std::pair<std::vector<std::string_view>, std::string> integers[] = {
      {{"-j", "-w", "64", "hex", "7FF8000000000001"},
       "\"int\":\"9221120237041090561\",\"uint\":\"9221120237041090561\"}"},
      {{"-j", "-w", "64", "hex", "FFFFFFFFFFFFFFFF"},
       "\"int\":\"-1\",\"uint\":\"18446744073709551615\"}"},
      {{"-j", "-w", "16", "hex", "8000"}, "\"int\":\"-32768\",\"uint\":\"32768\"}"},
      {{"-j", "-w", "80", "hex", "3FFF8000000000000000"}, "\"int\":null,\"uint\":null}"},
  };
  for (const auto& [args, end] : integers) {
    const std::string out = run(args).out;
    EXPECT_TRUE(out.ends_with(end + "\n")) << out;
  }
  r = run({"--json", "-w", "bf16", "decimal", "1E39"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "{\"input\":\"1E39\",\"decimal\":\"1E39\",\"hex\":\"\",\"memory\":\"\",\"ok\":false,"
            "\"width\":\"bf16\",\"error\":\"too large for a bfloat16 pattern: \\\"1E39\\\"\"}\n");
}

TEST(Json, AnyBytesGiveValidJson) {
  // Quote, backslash, control characters, a valid two-byte character, a
  // lone continuation byte, a lead byte cut short, an overlong form, a
  // surrogate.
  const std::string input =
      std::string("\"\\\t\x01\xC3\xA9\x80x\xE2\x82", 10) + "\n\xC0\xAF\xED\xA0\x80\n";
  const CliRun r = run({"--json", "hex"}, input);
  EXPECT_EQ(r.status, 0);
  const std::string fffd = "\xEF\xBF\xBD";
  const std::string first = "\\\"\\\\\\t\\u0001\xC3\xA9" + fffd + "x" + fffd;
  const std::string second = fffd + fffd + fffd + fffd + fffd;
  const std::string expected =
      "{\"input\":\"" + first + "\",\"decimal\":\"\",\"hex\":\"" + "\\\"\\\\\\t\\u0001\xC3\xA9" +
      fffd + "X" + fffd +
      "\",\"memory\":\"\",\"ok\":false,\"width\":32,\"error\":"
      "\"a 32-bit pattern has 8 hexadecimal digits, this text has 10 bytes: "
      "\\\"\\\"\\\\\\\\\\\\t\\\\x01\xC3\xA9\\\\x80x\\\\xE2\\\\x82\\\"\"}\n" +
      "{\"input\":\"" + second + "\",\"decimal\":\"\",\"hex\":\"" + second +
      "\",\"memory\":\"\",\"ok\":false,\"width\":32,\"error\":"
      "\"a 32-bit pattern has 8 hexadecimal digits, this text has 5 bytes: "
      "\\\"\\\\xC0\\\\xAF\\\\xED\\\\xA0\\\\x80\\\"\"}\n";
  EXPECT_EQ(r.out, expected);
}

// A line past the hold limit is streamed; its object is the same as when it
// is held whole. A limit below a pattern's length still holds a pattern
// text (a streamed one is taken as too long for any pattern).
TEST(Json, LongLinesStreamToTheSameObjects) {
  const std::string long_decimal = "0." + std::string(300, '0') + "15e301";
  const std::string long_memory = std::string(200, ' ') + "00 00 80 3f" + std::string(150, ' ');
  const std::string long_hex = std::string(100, 'f');
  for (const FieldSource source : {FieldSource::decimal, FieldSource::hex, FieldSource::memory}) {
    const std::string input = long_decimal + "\nx" + std::string(120, 'Z') + "\n" + long_memory +
                              "\n" + long_hex + "\n3f800000\n0000803F\r\n";
    const std::size_t limits[] = {1 << 20, 16, 2};
    std::string outputs[std::size(limits)];
    for (std::size_t i = 0; i < std::size(limits); ++i) {
      std::FILE* f = std::tmpfile();
      {
        OutputBuffer out(fileno(f));
        Options options;
        options.source = source;
        options.json = true;
        BatchConverter converter(options, '.', out, limits[i]);
        std::string copy = input;
        for (std::size_t at = 0; at < copy.size(); at += 7) {
          converter.Feed(copy.data() + at, std::min<std::size_t>(7, copy.size() - at));
        }
        converter.Finish();
      }
      outputs[i] = slurp(f);
      EXPECT_EQ(outputs[i], outputs[0]) << SourceName(source) << " hold " << limits[i];
    }
    EXPECT_NE(outputs[0].find("\"ok\":true"), std::string::npos) << SourceName(source);
  }
}

TEST(Json, ExplainWithJsonGivesTheAnatomyOfEveryLine) {
  const CliRun r = run({"--explain", "--json", "hex"}, "3F800000\nFF800000\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\"hex\":\"3F800000\",\"memory\":\"0000803F\",\"ok\":true,\"width\":32,"
                       "\"sign\":0,"),
            std::string::npos);
  EXPECT_NE(r.out.find("\"class\":\"infinity\""), std::string::npos);
  // DEL and the C1 controls as \u escapes, like the C0 controls.
  EXPECT_EQ(run({"--json", "hex"}, "\x7F\xC2\x9B\n").out.rfind("{\"input\":\"\\u007f\\u009b\"", 0),
            0u);
}

TEST(Strict, EveryLineIsAnsweredAndTheCountGoesToStandardError) {
  CliRun r = run({"--strict", "decimal"}, "1\nx\n2\ny");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "1\t3F800000\t0000803F\nX\t\t\n2\t40000000\t00000040\nY\t\t\n");
  EXPECT_EQ(r.err, "zembra-cli: 2 of 4 lines did not convert\n");
  r = run({"--strict", "-j", "decimal"}, "1\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // Without --strict a failed line is no failure of the run.
  EXPECT_EQ(run({"decimal"}, "x\n").status, 0);
}

TEST(StandardInput, ADashReadsOneText) {
  CliRun r = run({"decimal", "-"}, "-2.5\r\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "decimal: -2.5\nhex: C0200000\nmemory: 000020C0\n");
  // One final line break goes, a final CR too (as in batch mode); no more.
  const std::pair<std::string, int> ends[] = {
      {"3F800000\r", 0},   {"3F800000\n", 0},   {"3F800000", 0},  {"3F800000\r\r", 1},
      {"3F800000\n\n", 1}, {"3F800000\n\r", 1}, {"3F800000 ", 1},
  };
  for (const auto& [input, status] : ends) {
    EXPECT_EQ(run({"hex", "-"}, input).status, status) << testing::PrintToString(input);
  }
  // A text too long to hold streams to the same result and messages, with
  // the entered field written back from the scratch file.
  const std::string blanks(200000, ' ');
  r = run({"decimal", "-"}, blanks + "1.5e0\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "decimal: " + blanks + "1.5E0\nhex: 3FC00000\nmemory: 0000C03F\n");
  r = run({"hex", "-"}, std::string(100000, 'f') + "\xE2\x82\xAC\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "zembra-cli: a 32-bit pattern has 8 hexadecimal digits, this text has 100001 "
            "characters: \"" +
                std::string(60, 'f') + "...\"\n");
  r = run({"-j", "memory", "-"}, std::string(70000, ' ') + "00 00 80 3f\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\"decimal\":\"1.000000\",\"hex\":\"3F800000\""), std::string::npos);
  r = run({"-w", "64", "memory", "-"}, "00 00 00 00 00 00 F0 3F");
  EXPECT_EQ(r.out, "decimal: 1.000000\nhex: 3FF0000000000000\nmemory: 000000000000F03F\n");
  // After "--" a dash is still the text "-", read from standard input.
  EXPECT_EQ(run({"decimal", "--", "-"}, "7\n").out,
            "decimal: 7\nhex: 40E00000\nmemory: 0000E040\n");
}

TEST(Usage, NewOptionsWithMissingWrongOrRepeatedValues) {
  const std::pair<std::vector<std::string_view>, std::string> cases[] = {
      {{"decimal", "-w"}, "option '-w' needs a value: 16, bf16, 32, 64 or 80"},
      {{"-w", "128", "decimal"}, "invalid width '128': use 16, bf16, 32, 64 or 80"},
      {{"-w", "BF16", "decimal"}, "invalid width 'BF16': use 16, bf16, 32, 64 or 80"},
      {{"-w", "-1", "decimal"}, "invalid width '-1': use 16, bf16, 32, 64 or 80"},
      {{"-w80", "--width", "f16", "decimal"}, "invalid width 'f16': use 16, bf16, 32, 64 or 80"},
      {{"--json=yes", "decimal"}, "option '--json' takes no value"},
      {{"--js=yes", "decimal"}, "option '--json' takes no value"},
      {{"--explain=1", "decimal"}, "option '--explain' takes no value"},
      {{"--strict=0", "hex"}, "option '--strict' takes no value"},
      {{"--locale-separator=,", "hex"}, "option '--locale-separator' takes no value"},
      {{"--jsonl", "decimal"}, "unknown option '--jsonl'"},
      {{"-sq", "decimal"}, "unknown option '-q'"},
      // A prefix of several options names them.
      {{"--s", "decimal"}, "option '--s' is ambiguous: --spaces or --strict"},
      {{"--s=1", "decimal"}, "option '--s' is ambiguous: --spaces or --strict"},
      {{"decimal", "--wid"}, "option '--width' needs a value: 16, bf16, 32, 64 or 80"},
      // Batch lines keep their three fields: the anatomy needs JSON there.
      {{"--explain", "decimal"},
       "option '--explain' needs a TEXT, or --json for standard input: a batch line keeps its "
       "three fields"},
  };
  for (const auto& [args, message] : cases) {
    const CliRun r = run(args);
    EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
    EXPECT_EQ(r.out, "") << testing::PrintToString(args);
    EXPECT_EQ(r.err, "zembra-cli: " + message + "\nTry 'zembra-cli --help' for more information.\n")
        << testing::PrintToString(args);
  }
  // The short forms of help and version.
  EXPECT_EQ(run({"decimal", "-h"}).out.rfind("Usage: zembra-cli", 0), 0u);
  EXPECT_EQ(run({"-V"}).out, run({"--version"}).out);
  // A letter that is no option makes a text: "-E5" is a decimal text.
  EXPECT_EQ(run({"decimal", "-E5"}).err, "zembra-cli: not a decimal number: \"-E5\"\n");
}

}  // namespace
}  // namespace zembra::cli
