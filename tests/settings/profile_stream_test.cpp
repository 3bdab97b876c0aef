// The streaming reader and writer against the whole-text reference, on
// seeded random profiles read in pieces of every small size; and files far
// larger than memory allows to hold.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "profile_bool.h"
#include "profile_reference.h"
#include "profile_text.h"
#include "utf16_text.h"

#include <gtest/gtest.h>

namespace zembra {
namespace {

// A text handed out a few bytes at a time, so that every line end, mark and
// character is split between two reads somewhere.
class PieceSource : public ByteSource {
 public:
  PieceSource(std::string_view text, unsigned seed) : text_(text), rng_(seed) {}
  std::optional<std::size_t> Read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min({size, text_.size() - at_, std::size_t{1} + rng_() % 3});
    std::copy_n(text_.data() + at_, n, buffer);
    at_ += n;
    return n;
  }
  bool Rewind() override {
    at_ = 0;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  std::mt19937 rng_;
};

class StringSink : public ByteSink {
 public:
  bool Write(std::string_view bytes) override {
    text.append(bytes);
    return true;
  }
  std::string text;
};

// A random profile made of the pieces that matter to the rules: brackets,
// "=", comment marks, blanks, quotes, every kind of line end, names in both
// cases, a non-ASCII letter; sometimes with a UTF-8 mark, sometimes in UTF-16.
std::string random_profile(std::mt19937& rng) {
  static const char* const kTokens[] = {
      "[",   "]", "=", ";", "#", " ",  "\t", "\r", "\n", "\r\n", "\n", "[S]", "[s]",
      "[T]", "k", "K", "x", "v", "\"", "'",  "1",  "0",  "k=",   "x=", " = ", "\xC3\xBC"};
  std::string text;
  const std::size_t count = rng() % 40;
  for (std::size_t i = 0; i < count; ++i) text += kTokens[rng() % std::size(kTokens)];
  switch (rng() % 6) {
    case 0:
      return "\xEF\xBB\xBF" + text;
    case 1: {
      std::u16string wide;
      for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0xC3) {
          wide += u'\u00FC';
          ++i;
        } else {
          wide += static_cast<char16_t>(c);
        }
      }
      return utf16le(wide);
    }
    default:
      return text;
  }
}

struct Key {
  const char* section;
  const char* key;
};
constexpr Key kKeys[] = {{"S", "k"}, {"T", "x"}, {"S", "x"}, {"s", "K"}};
constexpr const char* kValues[] = {"v1", "2", "", "4 4"};

TEST(ProfileStream, ReadsAsTheReferenceInPiecesOfAnySize) {
  std::mt19937 rng(20261215);
  for (int round = 0; round < 3000; ++round) {
    const std::string text = random_profile(rng);
    SCOPED_TRACE(testing::PrintToString(text));
    ProfileKey keys[std::size(kKeys)];
    std::optional<std::string> expected[std::size(kKeys)];
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
      keys[i] = {kKeys[i].section, kKeys[i].key};
      expected[i] = reference::profile_read(text, kKeys[i].section, kKeys[i].key);
      EXPECT_EQ(profile_read(text, kKeys[i].section, kKeys[i].key), expected[i]);
    }
    PieceSource source(text, static_cast<unsigned>(round));
    std::optional<std::string> values[std::size(kKeys)];
    profile_read_keys(source, keys, values, 1000);
    for (std::size_t i = 0; i < std::size(kKeys); ++i) EXPECT_EQ(values[i], expected[i]) << i;
  }
}

TEST(ProfileStream, WritesAsTheReferenceOneKeyAfterAnother) {
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    const std::string text = random_profile(rng);
    SCOPED_TRACE(testing::PrintToString(text));
    // The reference makes the writes one after the other.
    std::optional<std::string> expected = text;
    std::vector<ProfileWriteItem> writes;
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
      writes.push_back({kKeys[i].section, kKeys[i].key, kValues[i]});
      if (expected) {
        expected = reference::profile_write(*expected, kKeys[i].section, kKeys[i].key, kValues[i]);
      }
    }
    PieceSource source(text, static_cast<unsigned>(round));
    StringSink sink;
    const ProfileStatus status = profile_write_keys(source, sink, writes);
    if (expected) {
      ASSERT_EQ(status, ProfileStatus::ok);
      EXPECT_EQ(sink.text, *expected);
    } else {
      EXPECT_NE(status, ProfileStatus::ok);
    }
    EXPECT_EQ(profile_write(text, "S", "k", "v"), reference::profile_write(text, "S", "k", "v"));
  }
}

TEST(ProfileStream, LongValuesAndNamesAreCutNotLost) {
  // A value is kept up to the limit, quotes and blanks judged on the whole.
  const std::string long_value = std::string(3000, '0') + "1";
  const struct {
    std::string text;
    std::optional<std::string> value;  // with a limit of 2047
  } rows[] = {
      {"[S]\nk=" + long_value + "\n", std::string(2047, '0')},
      {"[S]\nk=\"" + long_value + "\"\n", std::string(2047, '0')},
      {"[S]\nk= " + std::string(100000, ' ') + "1" + std::string(100000, '\t') + "\n", "1"},
      {"[S]\nk=1" + std::string(5000, ' ') + "2\n", "1" + std::string(2046, ' ')},
      // Blanks around a name, however many, are not part of it.
      {"[" + std::string(100000, ' ') + "S]\n" + std::string(100000, '\t') + "k=1\n", "1"},
      // A name longer than any that is looked for matches none.
      {"[S" + std::string(100000, 'x') + "]\nk=1\n", std::nullopt},
  };
  for (const auto& row : rows) {
    PieceSource source(row.text, 1);
    const ProfileKey keys[] = {{"S", "k"}};
    std::optional<std::string> values[1];
    ASSERT_EQ(profile_read_keys(source, keys, values, kProfileValueLimit), ProfileStatus::ok);
    EXPECT_EQ(values[0], row.value);
  }
}

// A source of `size` bytes made on the fly: the given text at the end,
// `filler` before it, as a file far larger than memory would be.
class LargeSource : public ByteSource {
 public:
  LargeSource(std::uint64_t size, char filler, std::string tail)
      : size_(size), filler_(filler), tail_(std::move(tail)) {}
  std::optional<std::size_t> Read(char* buffer, std::size_t size) override {
    const std::uint64_t left = size_ - at_;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, left));
    const std::uint64_t tail_start = size_ - tail_.size();
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint64_t at = at_ + i;
      buffer[i] = at >= tail_start ? tail_[static_cast<std::size_t>(at - tail_start)] : filler_;
    }
    at_ += n;
    return n;
  }
  bool Rewind() override {
    at_ = 0;
    return true;
  }
  std::uint64_t read() const { return at_; }

 private:
  std::uint64_t size_;
  char filler_;
  std::string tail_;
  std::uint64_t at_ = 0;
};

// Counts what is written and keeps only the end of it.
class CountingSink : public ByteSink {
 public:
  bool Write(std::string_view bytes) override {
    size += bytes.size();
    tail.append(bytes);
    if (tail.size() > 4096) tail.erase(0, tail.size() - 4096);
    return true;
  }
  std::uint64_t size = 0;
  std::string tail;
};

TEST(ProfileStream, OneLineOfAHundredMegabytesBeforeTheOptions) {
  // One line with no line end for 100 MiB (as a sparse file of zeros reads),
  // then the options: read and rewritten without holding the line.
  constexpr std::uint64_t kSize = 100u << 20;
  const std::string tail = "\n[OPTION]\nOPT_01=0\n";
  LargeSource source(kSize, '\0', tail);
  const ProfileKey keys[] = {{"OPTION", "OPT_01"}, {"OPTION", "OPT_02"}};
  std::optional<std::string> values[2];
  ASSERT_EQ(profile_read_keys(source, keys, values, kProfileValueLimit), ProfileStatus::ok);
  EXPECT_EQ(values[0], "0");
  EXPECT_EQ(values[1], std::nullopt);

  ASSERT_TRUE(source.Rewind());
  CountingSink sink;
  const ProfileWriteItem writes[] = {{"OPTION", "OPT_01", "1"}, {"OPTION", "OPT_02", "1"}};
  ASSERT_EQ(profile_write_keys(source, sink, writes), ProfileStatus::ok);
  EXPECT_EQ(sink.size, kSize + 9);
  EXPECT_TRUE(sink.tail.ends_with("\n[OPTION]\nOPT_01=1\nOPT_02=1\n"));
}

TEST(ProfileStream, AReadStopsOnceItHasItsKeys) {
  LargeSource source(1u << 30, '\n', "");
  // The keys at the start of a file of 1 GiB of empty lines.
  struct Front : ByteSource {
    LargeSource& rest;
    std::string head = "[OPTION]\nOPT_01=0\nOPT_02=1\n";
    std::size_t at = 0;
    explicit Front(LargeSource& r) : rest(r) {}
    std::optional<std::size_t> Read(char* buffer, std::size_t size) override {
      if (at < head.size()) {
        const std::size_t n = std::min(size, head.size() - at);
        std::copy_n(head.data() + at, n, buffer);
        at += n;
        return n;
      }
      return rest.Read(buffer, size);
    }
    bool Rewind() override { return false; }
  } front(source);
  const ProfileKey keys[] = {{"OPTION", "OPT_01"}, {"OPTION", "OPT_02"}};
  std::optional<std::string> values[2];
  ASSERT_EQ(profile_read_keys(front, keys, values, kProfileValueLimit), ProfileStatus::ok);
  EXPECT_EQ(values[0], "0");
  EXPECT_EQ(values[1], "1");
  EXPECT_LT(source.read(), std::uint64_t{1} << 20);
}

}  // namespace
}  // namespace zembra
