// Reading and writing one key of an INI text.
#include "profile_text.h"
#include "utf16_text.h"

#include <cctype>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zembra {
namespace {

using namespace std::string_literals;

// The name becomes part of the test's name. The two empty outcomes differ: a key with nothing
// after its "=" gives an empty string, while a key that is not found in the section gives nullopt.
struct ReadCase {
  const char* name;
  std::string file;
  std::optional<std::string> value;  // of key "k" in section "S"
};

class ProfileRead : public testing::TestWithParam<ReadCase> {};

// The lookup uses "S" and "k" for every row, so a row varies the file alone, including the case
// its names are spelled in.
TEST_P(ProfileRead, FindsTheValue) {
  EXPECT_EQ(profile_read(GetParam().file, "S", "k"), GetParam().value);
}

// Rows come in near pairs that fix a rule from both sides. A header without its bracket opens no
// section ("[S" then k=v finds nothing) and closes none either ("[S]", "[T", k=v still finds v).
// In DuplicateSectionsAreOne the first [S] lacks the key, so the search passes over k=1 in [T] and
// takes 2 from the second [S]. "\r\r\n" is two line ends, a CR and then a CRLF. Rows with a NUL
// need the s suffix, or the literal would stop at it.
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
                    ReadCase{"LoneCrEndsALine", "[S]\rk=v\n", "v"},
                    ReadCase{"CrLineEnds", "[T]\rk=1\r[S]\r k = v \r", "v"},
                    ReadCase{"CrBeforeCrlfIsAnEmptyLine", "[S]\r\r\nk=v\r\r\n", "v"},
                    ReadCase{"Empty file", "", std::nullopt}),
    [](const testing::TestParamInfo<ReadCase>& case_info) {
      // GoogleTest takes only letters, digits and underscores here and wants each name once per
      // suite. "Empty file" turns into "Emptyfile", which stays apart from the row called "Empty".
      std::string name = case_info.param.name;
      std::erase(name, ' ');
      return name;
    });

// Both texts are compared byte for byte, so a row also fixes line ends, blanks and the place of an
// added line.
struct WriteCase {
  const char* name;
  std::string before;
  std::string after;  // after writing "v" to key "k" of section "S"
};

class ProfileWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, ChangesOnlyItsOwnLine) {
  // A refused write is nullopt, and value() then throws, which fails the test. No row here is in
  // an encoding that is refused.
  const std::string after = profile_write(GetParam().before, "S", "k", "v").value();
  EXPECT_EQ(after, GetParam().after);
  EXPECT_EQ(profile_read(after, "S", "k"), "v");
}

// The line is kept up to the start of the old value, and the rest of it up to the line end is
// replaced: "  K = 0  " becomes "  K = v", losing the trailing blanks. Quotes go with the old
// value, and so does "; old" in "k=0 ; old", because text after a value belongs to it. With
// duplicates, the line changed is the one a read would find.
INSTANTIATE_TEST_SUITE_P(
    Replace, ProfileWrite,
    testing::Values(
        WriteCase{"Plain", "[S]\nk=0\n", "[S]\nk=v\n"},
        WriteCase{"KeepsSpellingAndBlanksBeforeValue", "[s]\n  K = 0  \n", "[s]\n  K = v\n"},
        WriteCase{"KeepsCrlf", "[S]\r\nk=0\r\n", "[S]\r\nk=v\r\n"},
        WriteCase{"KeepsCr", "[S]\rk=0\rx=1\r", "[S]\rk=v\rx=1\r"},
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
      // Used as it stands, unlike in the read cases, so a new row's name must have no blanks.
      return std::string(case_info.param.name);
    });

// The section exists but lacks the key. The new line goes after the section's last line that is
// neither blank nor a comment, or right after the header if there is none; a line without "="
// counts, so "k" is followed by "k=v". With two [S] sections the first one gets the key. The line
// end copies the file's own style, and LF is used when the file has none.
INSTANTIATE_TEST_SUITE_P(
    AddKey, ProfileWrite,
    testing::Values(WriteCase{"AfterLastKeyBeforeBlankLine", "[S]\nx=1\n\n[T]\ny=2\n",
                              "[S]\nx=1\nk=v\n\n[T]\ny=2\n"},
                    WriteCase{"AfterHeaderBeforeComment", "[S]\n; about k\n[T]\n",
                              "[S]\nk=v\n; about k\n[T]\n"},
                    WriteCase{"AfterLineWithoutEquals", "[S]\nk\n", "[S]\nk\nk=v\n"},
                    WriteCase{"HeaderWithoutLineEnd", "[S]", "[S]\nk=v\n"},
                    WriteCase{"CrlfFile", "[S]\r\nx=1\r\n", "[S]\r\nx=1\r\nk=v\r\n"},
                    WriteCase{"CrFile", "[S]\rx=1\r[T]\r", "[S]\rx=1\rk=v\r[T]\r"},
                    // A CR just before a LF would make one CRLF of the two and
                    // swallow the empty line.
                    WriteCase{"CrFileBeforeEmptyLfLine", "[S]\rx=1\n\n[T]\n",
                              "[S]\rx=1\nk=v\r\n\n[T]\n"},
                    WriteCase{"FirstOfDuplicateSections", "[S]\nx=1\n[T]\n[S]\ny=2\n",
                              "[S]\nx=1\nk=v\n[T]\n[S]\ny=2\n"}),
    [](const testing::TestParamInfo<WriteCase>& case_info) {
      return std::string(case_info.param.name);
    });

// The section is missing, so header and key go at the end of the text. A last line without a line
// end gets one first, or the header would join it. The first line end of the file sets the style:
// in "[T]\nx=1\r" the CR already ends the last line, so nothing is put between, and the added
// lines end in LF.
INSTANTIATE_TEST_SUITE_P(
    AddSection, ProfileWrite,
    testing::Values(WriteCase{"EmptyFile", "", "[S]\nk=v\n"},
                    WriteCase{"AfterOtherSections", "[T]\nk=1\n", "[T]\nk=1\n[S]\nk=v\n"},
                    WriteCase{"LastLineWithoutLineEnd", "[T]\nx=1", "[T]\nx=1\n[S]\nk=v\n"},
                    WriteCase{"CrlfFile", "[T]\r\nx=1", "[T]\r\nx=1\r\n[S]\r\nk=v\r\n"},
                    WriteCase{"CrFile", "[T]\rx=1", "[T]\rx=1\r[S]\rk=v\r"},
                    WriteCase{"LastLineEndsInCr", "[T]\nx=1\r", "[T]\nx=1\r[S]\nk=v\n"},
                    WriteCase{"KeyBeforeAnySectionIsNotIt", "k=0\n", "k=0\n[S]\nk=v\n"},
                    WriteCase{"BrokenHeaderIsNotIt", "[S\nk=0\n", "[S\nk=0\n[S]\nk=v\n"},
                    WriteCase{"BinaryJunk", "\x01\0\x80\x7f"s, "\x01\0\x80\x7f\n[S]\nk=v\n"s}),
    [](const testing::TestParamInfo<WriteCase>& case_info) {
      return std::string(case_info.param.name);
    });

// ---- Encodings -------------------------------------------------------------

TEST(ProfileUtf16, ReadAsUtf16LittleEndian) {
  EXPECT_EQ(profile_read(utf16le(u"[S]\r\nk=v\r\n"), "S", "k"), "v");
  // The value comes back as UTF-8: U+00FC as two bytes and the surrogate pair of U+1F600 as four.
  // The k=1 under [T] must not be taken.
  EXPECT_EQ(profile_read(utf16le(u"[T]\r\nk=1\r\n[s]\r\n K = \u00FC\U0001F600 \r\n"), "S", "k"),
            "\xC3\xBC\xF0\x9F\x98\x80");
  EXPECT_EQ(profile_read(utf16le(u"[S]\rk=v"), "S", "k"), "v");
  EXPECT_EQ(profile_read(utf16le(u""), "S", "k"), std::nullopt);
  // The same text as bytes is not there.
  EXPECT_EQ(profile_read(utf16le(u"[S]\r\n") + "k=v\r\n ", "S", "k"), std::nullopt);
}

TEST(ProfileUtf16, WrittenAsUtf16LittleEndian) {
  using namespace std::string_view_literals;
  // The empty text must come out as UTF-16 too, although an empty byte file gets plain bytes. The
  // last row needs sv to carry its NULs; a NUL after the bracket does not spoil the header.
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"[S]\r\nk=0\r\n", u"[S]\r\nk=v\r\n"},
      {u"; \u8A2D\u5B9A \U0001F600\r\n[S]\r\nx=\u00FC\r\n[T]\r\n",
       u"; \u8A2D\u5B9A \U0001F600\r\n[S]\r\nx=\u00FC\r\nk=v\r\n[T]\r\n"},
      {u"[T]\nx=1", u"[T]\nx=1\n[S]\nk=v\n"},
      {u"", u"[S]\nk=v\n"},
      {u";\0\n[S]\0\nk=0\n"sv, u";\0\n[S]\0\nk=v\n"sv},
  };
  for (const auto& [before, after] : cases) {
    const std::optional<std::string> written = profile_write(utf16le(before), "S", "k", "v");
    // An empty optional is unequal to any string, so a refused write fails here without value().
    EXPECT_EQ(written, utf16le(after)) << testing::PrintToString(utf16le(before));
  }
}

// Files in an encoding that is not read: nothing is found in them, and a
// write is refused, so they stay as they are.
TEST(ProfileEncoding, OthersAreNeitherReadNorWritten) {
  // The UTF-32 little-endian mark starts with the same two bytes as the UTF-16 one, so the zeros
  // after it have to decide. In the last four rows a whole "k=v" stands before the bad unit or odd
  // byte, so finding the key is not enough: the rest of the text must be checked as well.
  const std::pair<const char*, std::string> cases[] = {
      {"Utf16BigEndian", "\xFE\xFF\0[\0S\0]\0\n\0k\0=\0v\0\n"s},
      {"Utf32LittleEndian", "\xFF\xFE\0\0[\0\0\0S\0\0\0]\0\0\0\n\0\0\0k\0\0\0=\0\0\0v\0\0\0"s},
      {"Utf32BigEndian", "\0\0\xFE\xFF\0\0\0[\0\0\0S\0\0\0]\0\0\0\n\0\0\0k\0\0\0=\0\0\0v"s},
      {"Utf16OddLength", utf16le(u"[S]\nk=v\n") + "\n"},
      {"Utf16LoneHighSurrogate", utf16le(u"[S]\nk=v\n;") + "\x3D\xD8"},
      {"Utf16LoneLowSurrogate", utf16le(u"[S]\nk=v\n;") + "\x00\xDE\n\0"s},
      {"Utf16HighSurrogateBeforeLetter", utf16le(u"[S]\nk=v\n") + "\x3D\xD8;\0"s},
  };
  for (const auto& [name, file] : cases) {
    EXPECT_EQ(profile_read(file, "S", "k"), std::nullopt) << name;
    EXPECT_EQ(profile_write(file, "S", "k", "v"), std::nullopt) << name;
  }
}

TEST(ProfileEncoding, BytesOfEveryOtherKindAreReadAsToday) {
  // None of these starts with a whole mark of a refused encoding: a lone FE or FF, or two zeros,
  // is ordinary data. Bytes that are not valid UTF-8, such as the single E9, are accepted and
  // kept.
  const std::string cases[] = {"[S]\nk=v\n",
                               "\xEF\xBB\xBF[S]\nk=v\n",
                               "; caf\xE9\n[S]\nk=v\n",
                               "; caf\xC3\xA9\n[S]\nk=v\n",
                               "\xFE\n[S]\nk=v\n",
                               "\xFF\n[S]\nk=v\n",
                               "\0\0\n[S]\nk=v\n"s};
  for (const std::string& file : cases) {
    EXPECT_EQ(profile_read(file, "S", "k"), "v") << testing::PrintToString(file);
    std::string expected = file;
    // Every case ends in "v" and a line end, so the value is the second character from the end:
    // "[S]\nk=v\n" has 8 characters and index 6 is the "v".
    expected.replace(expected.size() - 2, 1, "w");
    EXPECT_EQ(profile_write(file, "S", "k", "w"), expected);
  }
}

// Random texts made of the kinds of lines a hand-edited file holds: after any
// write, the key reads back, every other key reads as before, and the text
// differs from the old one only in the written line or in added lines.
std::vector<std::string> split_lines(const std::string& text) {
  // Each piece keeps its line end, so joining the pieces gives the text back and a changed line
  // end shows up as a changed line.
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t stop = text.find_first_of("\r\n", pos);
    std::size_t next = stop == std::string::npos ? text.size() : stop + 1;
    // CRLF is one line end, but a CR before anything else ends a line alone: "a\r\r\nb" splits
    // into "a\r", "\r\n" and "b". An empty text gives no lines.
    if (stop != std::string::npos && text[stop] == '\r' && next < text.size() &&
        text[next] == '\n') {
      ++next;
    }
    lines.push_back(text.substr(pos, next - pos));
    pos = next;
  }
  return lines;
}

std::string lower(std::string text) {
  // The cast is needed because tolower is undefined for negative values other than EOF, which a
  // plain char above 7F may be.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST(ProfileWriteRandom, KeepsEveryLineItDoesNotWrite) {
  // An empty line end lets neighbours run together, which makes lines not listed here: "k" and
  // "=5" give "k=5", "[S" and "]" give a header. No piece contains "new", so the written value
  // cannot already be in the text.
  const std::vector<std::string> pieces = {
      "[S]",  "[s ]", "[T]", "[S", "]",  "k=1", " K = 2 ", "k=", "k",   "x=3", "X=\"4\"", "=5",
      ";k=6", "#",    "",    " ",  "\t", "\r",  "\0\xff"s, "[",  "k==", "'",   "a b=c d"};
  const std::vector<std::string> ends = {"\n", "\r\n", ""};
  // The last entry names the same key as the first in other case. No piece has a "U", so writing
  // to that section has to add it.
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
    // No piece holds the byte FE, so no mark of a refused encoding can arise and the write must
    // give a text.
    const std::string after = profile_write(before, section, key, "new").value();
    SCOPED_TRACE(testing::Message() << "before: " << testing::PrintToString(before) << " write ["
                                    << section << "] " << key);

    EXPECT_EQ(profile_read(after, section, key), "new");
    for (const auto& [other_section, other_key] : keys) {
      // Entries that differ only in case are the written key itself and must be left out, or its
      // new value would count as damage.
      if (lower(other_section) != lower(section) || lower(other_key) != lower(key)) {
        // Comparing optionals also covers a key that was missing before: it must still be missing.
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
    // Taking off head keeps a line from being counted from both ends, and keeps the subtractions
    // below from wrapping around. Old "[S]\n" against new "[S]\nk=new\n" gives head 1 and tail 0,
    // so 0 old lines and 1 new line are left.
    while (tail < old_lines.size() - head && tail < new_lines.size() - head &&
           old_lines[old_lines.size() - 1 - tail] == new_lines[new_lines.size() - 1 - tail]) {
      ++tail;
    }
    const std::size_t old_left = old_lines.size() - head - tail;
    const std::size_t new_left = new_lines.size() - head - tail;
    ASSERT_LE(old_left, 1u);
    // The written line is always new, so at least one line must be left. The checks stop the test
    // here because new_lines[head] is read below.
    ASSERT_GE(new_left, 1u);
    // With no old line left, the write only added lines and there is nothing more to compare.
    if (old_left == 1) {
      const std::string& old_line = old_lines[head];
      const std::string& new_line = new_lines[head];
      if (new_left == 1) {
        // A value replaced in place: the same line end.
        EXPECT_EQ(old_line.ends_with('\n'), new_line.ends_with('\n'));
        // Needed beside the check for LF, which cannot tell LF from CRLF; the check for CR then
        // tells a lone CR from no line end.
        EXPECT_EQ(old_line.ends_with("\r\n"), new_line.ends_with("\r\n"));
        EXPECT_EQ(old_line.ends_with('\r'), new_line.ends_with('\r'));
      } else {
        // The last line, which had no line end, got one for the added lines.
        EXPECT_EQ(head + 1, old_lines.size());
        // For example "[T]" becomes "[T]\n[S]\nk=new\n": one old line against three new ones. This
        // is allowed only for an unended last line, whose own text must stay as the start of the
        // new one.
        EXPECT_FALSE(old_line.ends_with('\n') || old_line.ends_with('\r'));
        EXPECT_TRUE(new_line.starts_with(old_line));
      }
    }
  }
}

}  // namespace
}  // namespace zembra
