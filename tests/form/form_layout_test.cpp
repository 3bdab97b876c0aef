// The window's place at the first showing, its layout at other resolutions,
// and the error box's text.
#include "form_layout.h"

#include <gtest/gtest.h>

#include "error_text.h"

namespace zembra::form {
namespace {

struct CentreRow {
  const char* name;
  Rect screen;
  int outer_width;
  int outer_height;
  Point top_left;
};

// The rectangle is left, top, width, height. In the third row 1920 + (1280 - 300) / 2 = 2410 and
// 100 + (1024 - 170) / 2 = 527. The last row would come out at -50, -35 but must stay at 0, 0.
const CentreRow kCentreRows[] = {
    {"centred", {0, 0, 1024, 768}, 300, 170, {362, 299}},
    {"odd remainder rounds down", {0, 0, 1025, 769}, 300, 170, {362, 299}},
    {"a screen not at the origin", {1920, 100, 1280, 1024}, 300, 170, {2410, 527}},
    {"larger than the screen", {0, 0, 200, 100}, 300, 170, {0, 0}},
};

TEST(FormLayout, CentredOnTheScreen) {
  for (const CentreRow& row : kCentreRows) {
    EXPECT_EQ(CentredTopLeft(row.screen, row.outer_width, row.outer_height), row.top_left)
        << row.name;
  }
}

TEST(FormLayout, ScaledFrom96Dpi) {
  EXPECT_EQ(Scaled(kClientWidth, 96), 294);
  EXPECT_EQ(Scaled(kClientWidth, 144), 441);
  EXPECT_EQ(Scaled(kFieldFontHeight, 120), -20);
  EXPECT_EQ(Scaled(201, 120), 251);  // 251.25
  EXPECT_EQ(Scaled(kFormFontHeight, 120), -15);
  // The extra parentheses keep the macro from splitting its argument at the commas inside the
  // braces.
  EXPECT_EQ(Scaled(Rect{76, 48, 201, 24}, 192), (Rect{152, 96, 402, 48}));
}

struct ErrorRow {
  const char* message;
  const char* shown;
};

// The point is added only when the last byte sorts after "."; blank, bracket and dash sort before
// it. The Japanese message ends in a UTF-8 byte above 0x7F, so the byte has to be compared as
// unsigned.
const ErrorRow kErrorRows[] = {
    {"C:\\Zembra\\zembra.ini に書き込めません", "C:\\Zembra\\zembra.ini に書き込めません."},
    {"disk full", "disk full."},
    {"already ends.", "already ends."},
    {"", ""},
    {"a slash/", "a slash/."},  // "/" comes after "." in byte order
    {"ends in a blank ", "ends in a blank "},
    {"(or a bracket)", "(or a bracket)"},
    {"a dash -", "a dash -"},
};

TEST(FormLayout, ErrorBoxText) {
  for (const ErrorRow& row : kErrorRows) EXPECT_EQ(ErrorBoxText(row.message), row.shown);
}

}  // namespace
}  // namespace zembra::form
