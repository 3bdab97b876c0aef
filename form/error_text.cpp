/*
 * Ends messages with a full stop, comparing bytes as unsigned so multi-byte endings count.
 */
#include "error_text.h"

namespace zembra::form {

std::string ErrorBoxText(std::string_view utf8_message) {
  std::string text(utf8_message);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

}  // namespace zembra::form
