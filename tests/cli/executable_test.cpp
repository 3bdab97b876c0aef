// The real zembra-cli: its output streams and exit statuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>

#include "run_process.h"

namespace {

// The build must define this macro as the path of the program under test.
const std::string kCli = ZEMBRA_CLI_PATH;
// Fixes the language of the system's error messages and the decimal point, so the exact texts
// compared below do not depend on the machine.
const std::vector<std::pair<std::string, std::string>> kCLocale = {{"LC_ALL", "C"}};

// Runs the program with the input as a file on its standard input. By default that file is empty,
// so a run that reads it without being meant to ends at once instead of waiting for a terminal.
// The check for lone line feeds is made here for each test that uses this helper.
ProcessResult cli(const std::vector<std::string>& args, const std::string& input = "",
                  const std::vector<std::pair<std::string, std::string>>& env = kCLocale) {
  TempFile in(input);
  ProcessResult r = RunProcess(kCli, args, in.path(), env);
  EXPECT_EQ(r.lone_line_feeds, 0) << "a line of text ends in LF alone on Windows";
  return r;
}

TEST(Executable, OneTextPrintsTheThreeForms) {
  ProcessResult r = cli({"decimal", "1.5"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "decimal: 1.5\nhex: 3FC00000\nmemory: 0000C03F\n");
  EXPECT_EQ(r.err, "");
  // The pattern is typed in small letters and printed in capitals, and the options stand between
  // the command and the text.
  r = cli({"hex", "--width", "64", "--spaces", "483d6329f1c35ca5"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "decimal: 1.000000000000000030400000000000000000000E+40\n"
            "hex: 483D6329F1C35CA5\nmemory: A5 5C C3 F1 29 63 3D 48\n");
  r = cli({"memory", "00 00 80 3f"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "decimal: 1.000000\nhex: 3F800000\nmemory: 0000803F\n");
  // After the command, a dash that starts a number belongs to the text; it is not read as an
  // option.
  r = cli({"decimal", "-0.1"});
  EXPECT_EQ(r.out, "decimal: -0.1\nhex: BDCCCCCD\nmemory: CDCCCCBD\n");
}

TEST(Executable, TextsThatFailGiveAMessageAndStatusOne) {
  // The messages quote the text as it was typed, not in upper case. 1X and 1E39 both fail but for
  // different reasons, and positions count from 1, so the G in 3F80000G is at 8. In the last row
  // the options come before the command, and the blanks of a memory text are left out of the
  // count.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"decimal", "1X"}, "zembra-cli: not a decimal number: \"1X\"\n"},
      {{"decimal", "1E39"}, "zembra-cli: too large for a 32-bit pattern: \"1E39\"\n"},
      {{"hex", "3F80"},
       "zembra-cli: a 32-bit pattern has 8 hexadecimal digits, this text has 4 characters: "
       "\"3F80\"\n"},
      {{"hex", "3F80000G"},
       "zembra-cli: 'G' at position 8 is not a hexadecimal digit: \"3F80000G\"\n"},
      {{"--width", "64", "memory", "0000803F"},
       "zembra-cli: a 64-bit pattern has 16 hexadecimal digits, this text has 8 characters "
       "besides blanks: \"0000803F\"\n"},
  };
  for (const auto& [args, message] : cases) {
    const ProcessResult r = cli(args);
    EXPECT_EQ(r.status, 1) << message;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, message);
  }
}

TEST(Executable, UsageErrorsGiveStatusTwo) {
  // In the last row -1 is taken as the text, so -2 is one text too many and not an unknown option.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "missing command: decimal, hex or memory"},
      {{"float", "1"}, "unknown command 'float'"},
      {{"hex", "--width", "48"}, "invalid width '48': use 16, bf16, 32, 64 or 80"},
      {{"decimal", "-1", "-2"},
       "too many arguments: give one text (quote a text that holds blanks)"},
  };
  for (const auto& [args, message] : cases) {
    const ProcessResult r = cli(args);
    // Status 2 means the command line itself was wrong; a text that does not convert gives 1.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "zembra-cli: " + message + "\nTry 'zembra-cli --help' for more information.\n");
  }
}

// Arguments are never taken for the parser's own markers, whatever bytes
// they hold: no crash, no other argument converted in their place.
TEST(Executable, ArgumentsWithAnyBytesAreTakenAsGiven) {
  // Each row holds the arguments, the status and the whole error text. The literals are split
  // after \x01 because a C++ hex escape takes in all hex digits that follow. Control bytes appear
  // escaped in the messages but count as one: dash, ESC, [, 2 and J make five characters.
  const std::tuple<std::vector<std::string>, int, std::string> cases[] = {
      {{"decimal",
        "\x01"
        "abc"},
       1,
       "zembra-cli: not a decimal number: \"\\x01abc\"\n"},
      {{"decimal",
        "\x01"
        "9999999"},
       1,
       "zembra-cli: not a decimal number: \"\\x019999999\"\n"},
      {{"decimal",
        "\x01"
        "0"},
       1,
       "zembra-cli: not a decimal number: \"\\x010\"\n"},
      {{"\x01"
        "1",
        "1.5"},
       2,
       "zembra-cli: unknown command '\\x011'\nTry 'zembra-cli --help' for more information.\n"},
      {{"-w",
        "\x01"
        "0",
        "hex"},
       2,
       "zembra-cli: invalid width '\\x010': use 16, bf16, 32, 64 or 80\nTry 'zembra-cli --help' "
       "for more information.\n"},
      {{"hex", "-\x1B[2J"},
       1,
       "zembra-cli: a 32-bit pattern has 8 hexadecimal digits, this text has 5 characters: "
       "\"-\\x1B[2J\"\n"},
  };
  for (const auto& [args, status, err] : cases) {
    const ProcessResult r = cli(args);
    EXPECT_EQ(r.status, status) << testing::PrintToString(args);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, err);
  }
  // Before the command a dash and a letter can only be an option.
  EXPECT_EQ(cli({"-x", "decimal", "1"}).err,
            "zembra-cli: unknown option '-x'\nTry 'zembra-cli --help' for more information.\n");
}

TEST(Executable, HelpAndVersion) {
  ProcessResult r = cli({"--version"});
  EXPECT_EQ(r.status, 0);
  // Name and version, then the copyright and licence lines.
  EXPECT_TRUE(r.out.starts_with("zembra-cli 1.1b\nCopyright (C) 2026 the Zembra developers.\n"))
      << r.out;
  EXPECT_NE(r.out.find("\nLicense: MIT"), std::string::npos);
  r = cli({"hex", "--help"});
  EXPECT_EQ(r.status, 0);
  // rfind with position 0 can match only at the start, so the usage line must come first in the
  // output.
  EXPECT_EQ(
      r.out.rfind("Usage: zembra-cli decimal|hex|memory [--width 16|bf16|32|64|80] [OPTION]... "
                  "[TEXT|-]\n",
                  0),
      0u);
  EXPECT_EQ(r.err, "");
}

TEST(Executable, BatchReadsStandardInput) {
  // Failed lines in a batch leave the status at 0, unlike a single text that fails: the empty
  // columns tell of the failure. The last line has no line feed and is converted too.
  ProcessResult r = cli({"decimal"}, "1\r\n1x\n\n 2.5");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "1\t3F800000\t0000803F\n1X\t\t\n\t\t\n 2.5\t40200000\t00002040\n");
  EXPECT_EQ(r.err, "");
  // The second line has eight digits where 16 are needed, so its text stands in the hex column and
  // the other two are empty.
  r = cli({"memory", "--width", "64", "--spaces"}, "00 00 00 00 00 00 F0 3F\n0000803F\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "1.000000\t3FF0000000000000\t00 00 00 00 00 00 F0 3F\n\t0000803F\t\n");
  r = cli({"hex"}, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
}

TEST(Executable, BatchEchoesTheInputEscaped) {
  // A tab in the text would make a fourth column; an ESC sequence would reach
  // the terminal.
  const ProcessResult r = cli({"decimal"}, "1.5\t2\n\x1B[2J\x1B]0;x\x07\n1\\n\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "1.5\\t2\t\t\n\\x1B[2J\\x1B]0;X\\x07\t\t\n1\\\\N\t\t\n");
  EXPECT_NE(cli({"--help"}).out.find("a tab as \\t, a CR as \\r, a backslash as \\\\"),
            std::string::npos);
}

TEST(Executable, LinesOfMegabytesStream) {
  // 3 << 20 is 3145728 blanks, so a single line is 3 MiB long.
  const std::string blanks(3 << 20, ' ');
  ProcessResult r = cli({"decimal"}, blanks + "1.5\n" + "2\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, blanks + "1.5\t3FC00000\t0000C03F\n2\t40000000\t00000040\n");
  r = cli({"memory"}, blanks + "00 00 80 3F\n");
  EXPECT_EQ(r.out, "1.000000\t3F800000\t0000803F\n");
  // The line of f digits is too long for a pattern and is echoed in capitals; the short line after
  // it must convert as if nothing had gone before.
  r = cli({"hex"}, std::string(3 << 20, 'f') + "\n3F800000");
  EXPECT_EQ(r.out, "\t" + std::string(3 << 20, 'F') + "\t\n1.000000\t3F800000\t0000803F\n");
}

TEST(Executable, AFailedWriteIsNoSuccess) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no device that is always full";
#endif
  TempFile in("1\n");
  // Writes to /dev/full fail with "no space left". One short line may sit in a buffer until the
  // program ends, so the error has to be noticed at the last flush too.
  const ProcessResult r = RunProcess(kCli, {"decimal"}, in.path(), kCLocale, "/dev/full");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zembra-cli: cannot write the output: No space left on device\n");
}

// Standard streams that are closed, a folder or a pipe nobody reads: a
// message on standard error where it can be written, and a status other than
// 0 whenever the output or the input failed.
TEST(Executable, StreamsThatFail) {
#ifdef _WIN32
  GTEST_SKIP() << "closed standard streams and broken pipes are set up the POSIX way";
#endif
  using K = StreamKind;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // Given in the order input, output, errors; the fourth value is set in the rows that have a
    // broken pipe.
    Streams streams;
    int status;
    std::string err;
  };
  const std::string no_input = "zembra-cli: cannot read the input: ";
  const std::string no_output = "zembra-cli: cannot write the output: ";
  // A folder cannot be opened for writing, so writing to its descriptor gives "Bad file
  // descriptor", the same as a closed stream. Closed input does no harm when the text is an
  // argument. A write to a pipe without a reader raises SIGPIPE, which by default would end the
  // process before it could give a message or a status of its own.
  const Case cases[] = {
      {"input closed", {"decimal"}, {K::closed}, 1, no_input + "Bad file descriptor\n"},
      {"input a folder", {"hex"}, {K::directory}, 1, no_input + "Is a directory\n"},
      {"input closed, text given", {"decimal", "1"}, {K::closed}, 0, ""},
      {"output closed, batch",
       {"decimal"},
       {K::file, K::closed},
       1,
       no_output + "Bad file descriptor\n"},
      {"output closed, text",
       {"decimal", "1"},
       {K::file, K::closed},
       1,
       no_output + "Bad file descriptor\n"},
      {"output closed, help",
       {"--help"},
       {K::file, K::closed},
       1,
       no_output + "Bad file descriptor\n"},
      {"output a folder",
       {"--version"},
       {K::file, K::directory},
       1,
       no_output + "Bad file descriptor\n"},
      {"output a broken pipe",
       {"memory"},
       {K::file, K::broken_pipe, K::file, true},
       1,
       no_output + "Broken pipe\n"},
      {"output a broken pipe, text",
       {"hex", "3F800000"},
       {K::file, K::broken_pipe, K::file, true},
       1,
       no_output + "Broken pipe\n"},
      // Nowhere to say it: the status alone tells.
      {"output and errors closed", {"decimal"}, {K::file, K::closed, K::closed}, 1, ""},
      {"errors closed, text fails", {"decimal", "1X"}, {K::file, K::file, K::closed}, 1, ""},
      {"errors closed, usage", {"float"}, {K::file, K::file, K::closed}, 2, ""},
      {"errors a broken pipe, input closed",
       {"decimal"},
       {K::closed, K::file, K::broken_pipe, true},
       1,
       ""},
  };
  for (const Case& c : cases) {
    const ProcessResult r = RunWithStreams(kCli, c.args, "1\n2\n", c.streams);
    EXPECT_EQ(r.status, c.status) << c.name;
    // Only a file keeps what was written to standard error; for the other kinds the status is all
    // that can be compared.
    if (c.streams.err == K::file) {
      EXPECT_EQ(r.err, c.err) << c.name;
    }
  }
  // A JSON line past the hold limit takes a scratch file: with standard
  // output closed that file must not take its place.
  const ProcessResult json = RunWithStreams(kCli, {"--json", "decimal"},
                                            std::string(100000, ' ') + "1\n", {K::file, K::closed});
  // On POSIX a newly opened file gets the lowest free descriptor. With standard output closed that
  // could be 1, and the result would then go into the scratch file and look like a success.
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(json.err, no_output + "Bad file descriptor\n");
  // Output that works is complete, whatever the other streams are.
  const ProcessResult r = RunWithStreams(kCli, {"decimal"}, "1\n", {K::file, K::file, K::closed});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "1\t3F800000\t0000803F\n");
}

TEST(Executable, TheSeparatorIsAPointUnlessTheLocaleIsAskedFor) {
  // Under the C locale the separator is a point, so asking for the locale's own one does not make
  // a comma valid.
  EXPECT_EQ(cli({"decimal", "1,5"}).status, 1);
  EXPECT_EQ(cli({"--locale-separator", "decimal", "1,5"}).status, 1);
#ifdef _WIN32
  GTEST_SKIP() << "the locales of Windows are not compiled from files";
#endif
  // A locale with a decimal comma, compiled for this test where the system
  // can; most build machines carry no such locale ready-made.
  TempFile scratch;
  // The folder's name comes from the path of the temporary file, so it needs no other unique name.
  // It is a separate folder and has to be removed by hand on each way out.
  const std::string dir = scratch.path() + ".locales";
  const std::string build =
      "mkdir -p " + dir + " && localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
  // A failure may leave the folder behind half made, so it is removed before the test is skipped.
  if (std::system(build.c_str()) != 0) {
    std::system(("rm -rf " + dir).c_str());
    GTEST_SKIP() << "cannot compile a de_DE locale here";
  }
  // LC_ALL is set to empty, which counts as not set, so that LC_NUMERIC takes effect. LOCPATH
  // points glibc to the folder just filled.
  const std::vector<std::pair<std::string, std::string>> german = {
      {"LOCPATH", dir}, {"LC_ALL", ""}, {"LC_NUMERIC", "de_DE.UTF-8"}, {"LANG", "C"}};
  // By default "." in every locale, so that the program reads its own output.
  ProcessResult r = cli({"decimal", "1.5"}, "", german);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(cli({"decimal", "1,5"}, "", german).status, 1);
  r = cli({"--locale-separator", "decimal", "1,5"}, "", german);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "decimal: 1,5\nhex: 3FC00000\nmemory: 0000C03F\n");
  // The comma replaces the point and is not accepted beside it, so 1.5 now fails.
  r = cli({"decimal", "1.5", "--locale-separator"}, "", german);
  EXPECT_EQ(r.status, 1);
  // The text written from a pattern keeps its ".".
  r = cli({"hex", "3FC00000", "--locale-separator"}, "", german);
  EXPECT_EQ(r.out, "decimal: 1.500000\nhex: 3FC00000\nmemory: 0000C03F\n");
  // LC_ALL overrides LC_NUMERIC.
  r = cli({"--locale-separator", "decimal", "1,5"}, "",
          {{"LOCPATH", dir}, {"LC_ALL", "C"}, {"LC_NUMERIC", "de_DE.UTF-8"}});
  EXPECT_EQ(r.status, 1);
  // The checks above are expectations, not assertions, so a failed one still lets the test reach
  // this removal.
  std::system(("rm -rf " + dir).c_str());
}

}  // namespace
