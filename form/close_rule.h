// What a close of the window does with the options: the save, the error box
// when it fails, and the ways out that never leave the user stuck.
//
// - A close saves the options. When the save fails, the window stays and the
//   error box shows the error's message (with "." as the error box adds it)
//   and, in a second paragraph, that closing again ends without saving.
// - The next close saves again; if the save fails once more, the window
//   closes without saving and without a box: the user was told.
// - When the session ends (logging off, shutting down, a termination signal),
//   a close ends without saving and without a box.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zembra::form {

// The error box's second paragraph after a failed save at close.
inline constexpr std::string_view kCloseAgainNote =
    "もう一度閉じると、保存できないときは設定を保存せずに終了します。";

// The error box's text after a failed save at close: ErrorBoxText of the
// message, a blank line, kCloseAgainNote.
std::string FailedCloseText(std::string_view utf8_message);

struct CloseResult {
  bool closes = true;                   // the window closes and the program ends
  std::optional<std::string> box_text;  // the error box to show (UTF-8), if any
};

class CloseRule {
 public:
  // The session is ending: from now on every close ends without saving.
  void SessionEnding() noexcept { session_ending_ = true; }
  bool session_ending() const noexcept { return session_ending_; }

  // A close of the window: runs `save` (which throws on failure) unless the
  // session is ending, and says whether the window closes and what box to show.
  CloseResult Close(const std::function<void()>& save);

 private:
  bool session_ending_ = false;
  bool save_failed_ = false;
};

}  // namespace zembra::form
