/*
 * Collects the environment variables and the argument that bear on the choice of Qt platform into
 * a plain struct, and makes the choice from that struct alone. The caller reads first and decides
 * second.
 */
#include "session_platform.h"

#include <cstdlib>
#include <string_view>

namespace zembra::ui {

std::optional<std::string> PreferredPlatform(const SessionEnvironment& environment) {
  if (!environment.qpa_platform.empty() || environment.platform_argument) return std::nullopt;
  const bool wayland_session =
      environment.session_type == "wayland" || !environment.wayland_display.empty();
  if (wayland_session && !environment.display.empty()) return "xcb";
  return std::nullopt;
}

SessionEnvironment CurrentSessionEnvironment(int argc, const char* const* argv) {
  const auto variable = [](const char* name) {
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    // Unset and set-but-empty thus look the same to the decision.
    const char* value = std::getenv(name);
    return std::string(value != nullptr ? value : "");
  };
  SessionEnvironment environment;
  environment.qpa_platform = variable("QT_QPA_PLATFORM");
  environment.session_type = variable("XDG_SESSION_TYPE");
  environment.wayland_display = variable("WAYLAND_DISPLAY");
  environment.display = variable("DISPLAY");
  // Qt takes its own options with one dash or two.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "-platform" || argument == "--platform") {
      environment.platform_argument = true;
    }
  }
  return environment;
}

}  // namespace zembra::ui
