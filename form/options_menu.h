// The options menu: its rows, the options as its check marks, and the width
// switch.
//
// While the program runs the options live only as the check marks of
// ontop1, space1 and the radio pair modefl/modedo; they are read from the
// settings file into the marks at start-up and written back from the marks
// at close. Edit2's typing limit always matches the checked width.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "field_entry.h"
#include "pattern_width.h"

namespace zembra::form {

enum class OptionsItem : std::uint8_t { separator, ontop1, space1, modefl, modedo };

struct OptionsMenuRow {
  std::string_view item;     // the item's name
  std::string_view caption;  // UTF-8; empty for a separator
  OptionsItem kind;
  bool radio;  // one of the width pair: a dot, not a tick, when checked
};

// The menu bar's two menus: the options menu N1 and the edit menu N7.
inline constexpr std::string_view kOptionsMenuCaption = "設定(&O)";
inline constexpr std::string_view kEditMenuCaption = "編集(&E)";

// The options menu, top to bottom.
inline constexpr std::array<OptionsMenuRow, 5> kOptionsMenu{{
    {"ontop1", "常に前面に表示(&T)", OptionsItem::ontop1, false},
    {"space1", "バイナリ表示はスペース区切(&S)", OptionsItem::space1, false},
    {"N6", "", OptionsItem::separator, false},
    {"modefl", "32bit(&F)", OptionsItem::modefl, true},
    {"modedo", "64bit(&D)", OptionsItem::modedo, true},
}};

// The check marks of the options menu.
struct CheckMarks {
  bool ontop1 = true;
  bool space1 = false;
  bool modefl = true;
  bool modedo = false;
  friend bool operator==(const CheckMarks&, const CheckMarks&) = default;
};

// The width the marks choose: 32-bit while modefl is checked, else 64-bit.
constexpr TPatternWidth WidthOf(const CheckMarks& marks) noexcept {
  return marks.modefl ? TPatternWidth::pw32 : TPatternWidth::pw64;
}

// Edit2's typing limit at `width`: the pattern's digit count.
constexpr int TypingLimitOf(TPatternWidth width) noexcept {
  return DigitCount(width);
}

// The marks for options read at start-up (any record with OnTop,
// SpaceSeparated and Width, as the settings library's TOptions): exactly one
// width item checked, whatever the options held.
template <class Options>
constexpr CheckMarks CheckMarksOf(const Options& options) noexcept {
  CheckMarks marks;
  marks.ontop1 = options.OnTop;
  marks.space1 = options.SpaceSeparated;
  marks.modefl = options.Width == TPatternWidth::pw32;
  marks.modedo = !marks.modefl;
  return marks;
}

// The options to save at close, from the marks at that moment.
template <class Options>
constexpr Options OptionsOf(const CheckMarks& marks) noexcept {
  Options options;
  options.OnTop = marks.ontop1;
  options.SpaceSeparated = marks.space1;
  options.Width = WidthOf(marks);
  return options;
}

// The width item for `chosen` has been checked (the radio rule has
// unchecked the other); `typing_limit` is Edit2's limit, which still tells
// the width before the click. When the width changes, `set_limit(limit)`
// gives Edit2 the new limit and then `empty(field)` empties Edit1, Edit2 and
// Edit3 in that order; each emptying may run that field's change handler,
// which already sees the new width. Otherwise nothing is called. Returns
// whether the width changed.
template <class SetLimit, class Empty>
bool SwitchWidth(int typing_limit, TPatternWidth chosen, SetLimit&& set_limit, Empty&& empty) {
  const int limit = TypingLimitOf(chosen);
  if (typing_limit == limit) return false;
  set_limit(limit);
  empty(Field::decimal);
  empty(Field::hex);
  empty(Field::memory);
  return true;
}

}  // namespace zembra::form
