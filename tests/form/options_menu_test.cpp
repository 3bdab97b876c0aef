// The options as check marks, and the width switch.
#include "options_menu.h"

#include <gtest/gtest.h>

#include <string>

namespace zembra::form {
namespace {

constexpr auto pw32 = TPatternWidth::pw32;
constexpr auto pw64 = TPatternWidth::pw64;

// The settings library's record, as far as the marks see it.
struct Options {
  bool OnTop = true;
  bool SpaceSeparated = false;
  TPatternWidth Width = pw32;
  // EXPECT_EQ on whole records needs this operator.
  friend bool operator==(const Options&, const Options&) = default;
};

TEST(OptionsMenu, OptionsBecomeMarksAndBack) {
  for (const bool on_top : {false, true}) {
    for (const bool spaced : {false, true}) {
      for (const TPatternWidth width : {pw32, pw64}) {
        // The values follow the order of the members, and the two booleans could be swapped
        // without a compile error.
        const Options options{on_top, spaced, width};
        const CheckMarks marks = CheckMarksOf(options);
        EXPECT_EQ(marks.ontop1, on_top);
        EXPECT_EQ(marks.space1, spaced);
        // Exactly one width item is checked.
        EXPECT_NE(marks.modefl, marks.modedo);
        EXPECT_EQ(WidthOf(marks), width);
        EXPECT_EQ(OptionsOf<Options>(marks), options);
      }
    }
  }
}

TEST(OptionsMenu, FirstRunMarks) {
  // The defaults of the record and those of the marks are written down separately; changing one
  // without the other fails here.
  EXPECT_EQ(CheckMarksOf(Options{}), CheckMarks{});
  EXPECT_EQ(TypingLimitOf(WidthOf(CheckMarks{})), 8);
}

struct SwitchRow {
  const char* name;
  int typing_limit;  // Edit2's, before the click
  TPatternWidth chosen;
  const char* calls;
};

// The current width is known only from the typing limit, 8 or 16. Choosing the same width makes no
// calls; otherwise the limit is set before the three fields are emptied.
const SwitchRow kSwitchRows[] = {
    {"32-bit while 32-bit", 8, pw32, ""},
    {"64-bit while 64-bit", 16, pw64, ""},
    {"32-bit to 64-bit", 8, pw64, "limit 16, empty Edit1, empty Edit2, empty Edit3"},
    {"64-bit to 32-bit", 16, pw32, "limit 8, empty Edit1, empty Edit2, empty Edit3"},
};

TEST(OptionsMenu, WidthSwitchEmptiesTheFieldsInOrder) {
  for (const SwitchRow& row : kSwitchRows) {
    std::string calls;
    const auto note = [&calls](const std::string& call) {
      calls += (calls.empty() ? "" : ", ") + call;
    };
    const bool changed = SwitchWidth(
        row.typing_limit, row.chosen, [&](int limit) { note("limit " + std::to_string(limit)); },
        [&](Field field) { note("empty Edit" + std::to_string(static_cast<int>(field) + 1)); });
    EXPECT_EQ(calls, row.calls) << row.name;
    // Reading index 0 of an empty std::string is defined and gives '\0', so this expects true
    // exactly when a call was noted.
    EXPECT_EQ(changed, calls[0] != '\0') << row.name;
  }
}

}  // namespace
}  // namespace zembra::form
