/*
 * Centres a window on a screen; one too large starts at the left or top edge.
 */
#include "form_layout.h"

#include <algorithm>

namespace zembra::form {

Point CentredTopLeft(const Rect& screen, int outer_width, int outer_height) noexcept {
  return {screen.left + std::max(0, (screen.width - outer_width) / 2),
          screen.top + std::max(0, (screen.height - outer_height) / 2)};
}

}  // namespace zembra::form
