// Which windowing platform the window program asks Qt for.
//
// Wayland compositors ignore a window's wish to stay on top and to be placed
// in the centre of the screen. A Wayland session that also runs an X server
// (XWayland) lets the program keep both by running on X11 there instead.
#pragma once

#include <optional>
#include <string>

namespace zembra::ui {

// What the choice looks at. An empty text stands for a variable that is
// not set.
struct SessionEnvironment {
  std::string qpa_platform;        // QT_QPA_PLATFORM: the user's own choice
  bool platform_argument = false;  // -platform NAME on the command line
  std::string session_type;        // XDG_SESSION_TYPE
  std::string wayland_display;     // WAYLAND_DISPLAY
  std::string display;             // DISPLAY: an X server to talk to
};

// "xcb" (Qt's X11 platform) when the session is a Wayland session
// (XDG_SESSION_TYPE is "wayland" or WAYLAND_DISPLAY is set), an X server is
// offered too (DISPLAY is set) and the user has chosen no platform (neither
// QT_QPA_PLATFORM nor -platform); otherwise nothing, and Qt chooses as usual.
std::optional<std::string> PreferredPlatform(const SessionEnvironment& environment);

// The environment of this process, and whether `argv` holds -platform.
SessionEnvironment CurrentSessionEnvironment(int argc, const char* const* argv);

}  // namespace zembra::ui
