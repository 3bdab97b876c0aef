// The error box: how an error that escapes a handler, or start-up, is shown.
// The box is captioned with the application's title, has the error icon and
// one OK button, and is modal for the whole program.
#pragma once

#include <string>
#include <string_view>

namespace zembra::form {

// The application's title: the window's caption and the error box's.
inline constexpr std::string_view kTitle = "Zembra";

// The text the box shows for an error message (UTF-8): the message, with "."
// appended when it is not empty and its last byte is greater than "." (so a
// message ending in a letter, a digit or any multi-byte character gets one;
// one ending in ".", a blank, "!", ")", "," or "-" does not).
std::string ErrorBoxText(std::string_view utf8_message);

}  // namespace zembra::form
