// The form as it is drawn: client size, the labels' and fields' places,
// fonts and colours, in pixels at 96 dots per inch; and the window's place
// on the screen at the first showing.
#pragma once

#include <array>
#include <string_view>

#include "field_entry.h"

namespace zembra::form {

inline constexpr int kDesignDpi = 96;

// The client area below the menu bar.
inline constexpr int kClientWidth = 294;
inline constexpr int kClientHeight = 120;

struct Rect {
  int left;
  int top;
  int width;
  int height;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Point {
  int x;
  int y;
  friend bool operator==(const Point&, const Point&) = default;
};

// Colours as 0xRRGGBB.
inline constexpr unsigned kNavy = 0x000080;   // the window's background
inline constexpr unsigned kWhite = 0xFFFFFF;  // the labels' text

// The fonts by their Windows names (UTF-8) and their heights in pixels (a
// negative height is the character height, without the internal leading).
// The labels and fields use the fixed-pitch Gothic; the form itself (its
// menus) the proportional one.
inline constexpr std::string_view kFieldFontFace = "ＭＳ ゴシック";
inline constexpr int kFieldFontHeight = -16;
inline constexpr std::string_view kFormFontFace = "ＭＳ Ｐゴシック";
inline constexpr int kFormFontHeight = -12;

struct LabelRow {
  std::string_view name;
  Rect rect;
  std::string_view caption;  // UTF-8
};

inline constexpr std::array<LabelRow, 3> kLabels{{
    {"Label1", {16, 19, 48, 16}, "10進数"},
    {"Label2", {16, 51, 48, 16}, "16進数"},
    {"Label3", {16, 83, 48, 16}, "Binary"},
}};

struct FieldRow {
  std::string_view name;
  Field field;
  Rect rect;
  // For screen readers: the name is the label's caption (UTF-8).
  std::string_view accessible_name;
  std::string_view accessible_description;
};

// In tab order.
inline constexpr std::array<FieldRow, 3> kFields{{
    {"Edit1", Field::decimal, {76, 16, 201, 24}, "10進数", "値を10進数で表した文字列"},
    {"Edit2",
     Field::hex,
     {76, 48, 201, 24},
     "16進数",
     "IEEE 754 のビットパターン、16進数で上位の桁から"},
    {"Edit3",
     Field::memory,
     {76, 80, 201, 24},
     "Binary",
     "パターンのバイト列、リトルエンディアンのメモリ上の順序、読み取り専用"},
}};

// A length at 96 dpi scaled to `dpi`, rounded to nearest.
constexpr int Scaled(int length, int dpi) noexcept {
  const long long product = static_cast<long long>(length) * dpi;
  const long long half = kDesignDpi / 2;
  return static_cast<int>(product >= 0 ? (product + half) / kDesignDpi
                                       : -((-product + half) / kDesignDpi));
}

constexpr Rect Scaled(const Rect& rect, int dpi) noexcept {
  return {Scaled(rect.left, dpi), Scaled(rect.top, dpi), Scaled(rect.width, dpi),
          Scaled(rect.height, dpi)};
}

// The top-left corner that centres a window of outer size `outer_width` x
// `outer_height` (frame, caption and menu bar included) on `screen`: the
// offsets are (screen - window) div 2, and never negative.
Point CentredTopLeft(const Rect& screen, int outer_width, int outer_height) noexcept;

}  // namespace zembra::form
