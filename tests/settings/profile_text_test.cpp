// Reading and writing one key of an INI text.
#include "profile_text.h"

#include <cctype>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zembra {
namespace {

using namespace std::string_literals;

struct ReadCase {
  const char* name;
  std::string file;
  std::optional<std::string> value;  // of key "k" in section "S"
};

class ProfileRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, FindsTheValue) {
  EXPECT_EQ(profile_read(GetParam().file, "S", "k"), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRead,
    testing::Values(ReadCase{"Plain", "[S]\nk=v\n", "v"}, ReadCase{"NoLineEnd", "[S]\nk=v", "v"},
                    ReadCase{"Crlf", "[S]\r\nk=v\r\n", "v"},
                    ReadCase{"BlanksAroundNamesAndValue", " [ S ] \n \t k \t= \t v w \t\n", "v w"},
                    ReadCase{"CaseOfNames", "[s]\nK=v\n", "v"}, ReadCase{"Empty", "[S]\nk=\n", ""},
                    ReadCase{"OnlyBlanks", "[S]\nk=   \n", ""},
                    ReadCase{"EqualsInValue", "[S]\nk=a=b\n", "a=b"},
                    ReadCase{"DoubleQuotes", "[S]\nk=\" v \"\n", " v "},
                    ReadCase{"SingleQuotes", "[S]\nk='v'\n", "v"},
                    ReadCase{"UnpairedQuotes", "[S]\nk=\"v'\n", "\"v'"},
                    ReadCase{"OneQuote", "[S]\nk=\"\n", "\""},
                    ReadCase{"NoTrailingComment", "[S]\nk=1 ; on\n", "1 ; on"},
                    ReadCase{"CommentAfterSectionName", "[S] ; main\nk=v\n", "v"},
                    ReadCase{"ByteOrderMark", "\xEF\xBB\xBF[S]\nk=v\n", "v"},
                    ReadCase{"NulInValue", "[S]\nk=a\0b\n"s, "a\0b"s},
                    ReadCase{"FirstOfDuplicateKeys", "[S]\nk=1\nk=2\n", "1"},
                    ReadCase{"DuplicateSectionsAreOne", "[S]\nx=0\n[T]\nk=1\n[S]\nk=2\n", "2"},
                    ReadCase{"OtherSection", "[T]\nk=v\n", std::nullopt},
                    ReadCase{"KeyBeforeAnySection", "k=v\n[S]\n", std::nullopt},
                    ReadCase{"CommentedKey", "[S]\n;k=v\n#k=w\n", std::nullopt},
                    ReadCase{"LineWithoutEquals", "[S]\nk\n", std::nullopt},
                    ReadCase{"SectionWithoutBracket", "[S\nk=v\n", std::nullopt},
                    ReadCase{"BrokenSectionEndsNothing", "[S]\n[T\nk=v\n", "v"},
                    ReadCase{"LoneCrIsNoLineEnd", "[S]\rk=v\n", std::nullopt},
                    ReadCase{"Empty file", "", std::nullopt}),
    [](const testing::TestParamInfo<ReadCase>& case_info) {
      std::string name = case_info.param.name;
      std::erase(name, ' ');
      return name;
    });

struct WriteCase {
  const char* name;
  std::string before;
  std::string after;  // after writing "v" to key "k" of section "S"
};

class ProfileWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, ChangesOnlyItsOwnLine) {
  const std::string after = profile_write(GetParam().before, "S", "k", "v");
  EXPECT_EQ(after, GetParam().after);
  EXPECT_EQ(profile_read(after, "S", "k"), "v");
}

INSTANTIATE_TEST_SUITE_P(
    Replace, ProfileWrite,
    testing::Values(
        WriteCase{"Plain", "[S]\nk=0\n", "[S]\nk=v\n"},
        WriteCase{"KeepsSpellingAndBlanksBeforeValue", "[s]\n  K = 0  \n", "[s]\n  K = v\n"},
        WriteCase{"KeepsCrlf", "[S]\r\nk=0\r\n", "[S]\r\nk=v\r\n"},
        WriteCase{"NoLineEnd", "[S]\nk=0", "[S]\nk=v"},
        WriteCase{"QuotedValue", "[S]\nk=\"0\"\n", "[S]\nk=v\n"},
        WriteCase{"EmptyValue", "[S]\nk=\nx=1\n", "[S]\nk=v\nx=1\n"},
        WriteCase{"FirstOfDuplicateKeys", "[S]\nk=1\nk=2\n", "[S]\nk=v\nk=2\n"},
        WriteCase{"KeyInSecondOfDuplicateSections", "[S]\nx=1\n[T]\n[S]\nk=2\n",
                  "[S]\nx=1\n[T]\n[S]\nk=v\n"},
        WriteCase{"ByteOrderMark", "\xEF\xBB\xBF[S]\nk=0\n", "\xEF\xBB\xBF[S]\nk=v\n"},
        WriteCase{"OtherLinesKept", ";c\0\xff\n[S]\n; note\nk=0 ; old\n\n[T]\nk=1\nodd line\n"s,
                  ";c\0\xff\n[S]\n; note\nk=v\n\n[T]\nk=1\nodd line\n"s}),
    [](const testing::TestParamInfo<WriteCase>& case_info) {
      return std::string(case_info.param.name);
    });

INSTANTIATE_TEST_SUITE_P(
    AddKey, ProfileWrite,
    testing::Values(WriteCase{"AfterLastKeyBeforeBlankLine", "[S]\nx=1\n\n[T]\ny=2\n",
                              "[S]\nx=1\nk=v\n\n[T]\ny=2\n"},
                    WriteCase{"AfterHeaderBeforeComment", "[S]\n; about k\n[T]\n",
                              "[S]\nk=v\n; about k\n[T]\n"},
                    WriteCase{"AfterLineWithoutEquals", "[S]\nk\n", "[S]\nk\nk=v\n"},
                    WriteCase{"HeaderWithoutLineEnd", "[S]", "[S]\nk=v\n"},
                    WriteCase{"CrlfFile", "[S]\r\nx=1\r\n", "[S]\r\nx=1\r\nk=v\r\n"},
                    WriteCase{"FirstOfDuplicateSections", "[S]\nx=1\n[T]\n[S]\ny=2\n",
                              "[S]\nx=1\nk=v\n[T]\n[S]\ny=2\n"}),
    [](const testing::TestParamInfo<WriteCase>& case_info) {
      return std::string(case_info.param.name);
    });

INSTANTIATE_TEST_SUITE_P(
    AddSection, ProfileWrite,
    testing::Values(WriteCase{"EmptyFile", "", "[S]\nk=v\n"},
                    WriteCase{"AfterOtherSections", "[T]\nk=1\n", "[T]\nk=1\n[S]\nk=v\n"},
                    WriteCase{"LastLineWithoutLineEnd", "[T]\nx=1", "[T]\nx=1\n[S]\nk=v\n"},
                    WriteCase{"CrlfFile", "[T]\r\nx=1", "[T]\r\nx=1\r\n[S]\r\nk=v\r\n"},
                    WriteCase{"KeyBeforeAnySectionIsNotIt", "k=0\n", "k=0\n[S]\nk=v\n"},
                    WriteCase{"BrokenHeaderIsNotIt", "[S\nk=0\n", "[S\nk=0\n[S]\nk=v\n"},
                    WriteCase{"BinaryJunk", "\x01\0\x80\x7f"s, "\x01\0\x80\x7f\n[S]\nk=v\n"s}),
    [](const testing::TestParamInfo<WriteCase>& case_info) {
      return std::string(case_info.param.name);
    });

// Random texts made of the kinds of lines a hand-edited file holds: after any
// write, the key reads back, every other key reads as before, and the text
// differs from the old one only in the written line or in added lines.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t newline = text.find('\n', pos);
    const std::size_t next = newline == std::string::npos ? text.size() : newline + 1;
    lines.push_back(text.substr(pos, next - pos));
    pos = next;
  }
  return lines;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST(ProfileWriteRandom, KeepsEveryLineItDoesNotWrite) {
  const std::vector<std::string> pieces = {
      "[S]",  "[s ]", "[T]", "[S", "]",  "k=1", " K = 2 ", "k=", "k",   "x=3", "X=\"4\"", "=5",
      ";k=6", "#",    "",    " ",  "\t", "\r",  "\0\xff"s, "[",  "k==", "'",   "a b=c d"};
  const std::vector<std::string> ends = {"\n", "\r\n", ""};
  const std::vector<std::pair<std::string, std::string>> keys = {
      {"S", "k"}, {"S", "x"}, {"T", "k"}, {"U", "k"}, {"s", "K"}};
  std::mt19937 rng(20240611);
  for (int round = 0; round < 3000; ++round) {
    std::string before;
    const std::size_t line_count = rng() % 12;
    for (std::size_t i = 0; i < line_count; ++i) {
      before += pieces[rng() % pieces.size()] + ends[rng() % ends.size()];
    }
    const auto& [section, key] = keys[rng() % keys.size()];
    const std::string after = profile_write(before, section, key, "new");
    SCOPED_TRACE(testing::Message() << "before: " << testing::PrintToString(before) << " write ["
                                    << section << "] " << key);

    EXPECT_EQ(profile_read(after, section, key), "new");
    for (const auto& [other_section, other_key] : keys) {
      if (lower(other_section) != lower(section) || lower(other_key) != lower(key)) {
        EXPECT_EQ(profile_read(after, other_section, other_key),
                  profile_read(before, other_section, other_key));
      }
    }

    // Drop the lines both texts share at the start and at the end: what is
    // left of the old text is at most the one line the write changed.
    std::vector<std::string> old_lines = split_lines(before);
    std::vector<std::string> new_lines = split_lines(after);
    std::size_t head = 0;
    while (head < old_lines.size() && head < new_lines.size() &&
           old_lines[head] == new_lines[head]) {
      ++head;
    }
    std::size_t tail = 0;
    while (tail < old_lines.size() - head && tail < new_lines.size() - head &&
           old_lines[old_lines.size() - 1 - tail] == new_lines[new_lines.size() - 1 - tail]) {
      ++tail;
    }
    const std::size_t old_left = old_lines.size() - head - tail;
    const std::size_t new_left = new_lines.size() - head - tail;
    ASSERT_LE(old_left, 1u);
    ASSERT_GE(new_left, 1u);
    if (old_left == 1) {
      const std::string& old_line = old_lines[head];
      const std::string& new_line = new_lines[head];
      if (new_left == 1) {
        // A value replaced in place: the same line end.
        EXPECT_EQ(old_line.ends_with('\n'), new_line.ends_with('\n'));
        EXPECT_EQ(old_line.ends_with("\r\n"), new_line.ends_with("\r\n"));
      } else {
        // The last line, which had no line end, got one for the added lines.
        EXPECT_EQ(head + 1, old_lines.size());
        EXPECT_FALSE(old_line.ends_with('\n'));
        EXPECT_TRUE(new_line.starts_with(old_line));
      }
    }
  }
}

}  // namespace
}  // namespace zembra
