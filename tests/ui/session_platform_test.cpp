// The windowing platform the window program asks for: X11 in a Wayland
// session that offers it, unless the user chose a platform.
#include "session_platform.h"

#include <gtest/gtest.h>

namespace {

using zembra::ui::PreferredPlatform;
using zembra::ui::SessionEnvironment;

// Checks the choice of platform without touching the real session: a table of made-up environments
// goes through PreferredPlatform, which must answer "xcb" or nothing at all. A second test feeds
// argument lists to CurrentSessionEnvironment, which supplies the flag for a platform given on the
// command line.
struct Case {
  const char* name;
  SessionEnvironment environment;
  bool expect_xcb;
};

// Each environment lists the user's platform, the -platform flag, the session type, the Wayland
// display and the X display. Either Wayland sign is enough, but an X display is needed too.
const Case kCases[] = {
    {"wayland session with XWayland", {"", false, "wayland", "wayland-0", ":0"}, true},
    {"session type alone says wayland", {"", false, "wayland", "", ":0"}, true},
    {"wayland display alone says wayland", {"", false, "", "wayland-0", ":0"}, true},
    {"wayland without an X server", {"", false, "wayland", "wayland-0", ""}, false},
    {"user chose wayland", {"wayland", false, "wayland", "wayland-0", ":0"}, false},
    {"user chose offscreen", {"offscreen", false, "wayland", "wayland-0", ":0"}, false},
    {"user chose with -platform", {"", true, "wayland", "wayland-0", ":0"}, false},
    {"x11 session", {"", false, "x11", "", ":0"}, false},
    {"no session type, X server only", {"", false, "", "", ":0"}, false},
    {"nothing at all", {"", false, "", "", ""}, false},
};

TEST(SessionPlatform, PrefersX11OnlyInAWaylandSessionWithXWaylandAndNoUserChoice) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto platform = PreferredPlatform(c.environment);
    if (c.expect_xcb) {
      EXPECT_EQ(platform, "xcb");
    } else {
      // value_or keeps the failure message printable whether or not there is a value.
      EXPECT_FALSE(platform.has_value()) << platform.value_or("");
    }
  }
}

TEST(SessionPlatform, SeesThePlatformArgumentInEitherSpelling) {
  for (const char* option : {"-platform", "--platform"}) {
    const char* argv[] = {"zembra-gui", option, "wayland"};
    EXPECT_TRUE(zembra::ui::CurrentSessionEnvironment(3, argv).platform_argument) << option;
  }
  // The bare word without a dash must not count as the option.
  const char* plain[] = {"zembra-gui", "platform"};
  EXPECT_FALSE(zembra::ui::CurrentSessionEnvironment(2, plain).platform_argument);
}

}  // namespace
