/*
 * Runs the save at close and lets its first failure keep the window open.
 */
#include "close_rule.h"

#include <exception>

#include "error_text.h"

namespace zembra::form {

std::string FailedCloseText(std::string_view utf8_message) {
  return ErrorBoxText(utf8_message) + "\n\n" + std::string(kCloseAgainNote);
}

CloseResult CloseRule::Close(const std::function<void()>& save) {
  if (session_ending_) return {};
  try {
    save();
    return {};
  } catch (const std::exception& error) {
    // A save that succeeds does not reset the flag, so one box is the limit per CloseRule.
    if (save_failed_) return {};  // the box said so the first time
    save_failed_ = true;
    return {false, FailedCloseText(error.what())};
  }
}

}  // namespace zembra::form
