// A clipboard owner that never gives its text, for the tests of a window that
// must not wait for one. It takes the CLIPBOARD (or PRIMARY) selection and
//   silent   answers no request at all;
//   offers   answers TARGETS with UTF8_STRING and STRING, and then never
//            sends the text asked for.
// With RETAKE_MS it takes the selection again that often (a new owner each
// time, for whoever watches the owner). Prints "ready" once it owns the
// selection; runs until it is killed.
// Usage: clipboard_owner silent|offers clipboard|primary [RETAKE_MS]
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <xcb/xcb.h>

#include "x11_tool.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s silent|offers clipboard|primary [RETAKE_MS]\n", argv[0]);
    return 2;
  }
  const int offers = strcmp(argv[1], "offers") == 0;
  const long retake_ms = argc > 3 ? atol(argv[3]) : 0;
  xcb_connection_t* c = ConnectOrSay("clipboard_owner");
  if (c == NULL) return 1;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_atom_t selection =
      strcmp(argv[2], "primary") == 0 ? XCB_ATOM_PRIMARY : Atom(c, "CLIPBOARD");
  const xcb_atom_t targets = Atom(c, "TARGETS");
  const xcb_atom_t offered[] = {targets, Atom(c, "UTF8_STRING"), XCB_ATOM_STRING};
  const xcb_window_t window = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, NULL);
  xcb_set_selection_owner(c, window, selection, XCB_CURRENT_TIME);
  xcb_flush(c);
  printf("ready\n");
  fflush(stdout);
  struct pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
  long long next = NowMs() + retake_ms;
  for (;;) {
    int wait = -1;
    if (retake_ms > 0) {
      long long left = next - NowMs();
      if (left <= 0) {
        xcb_set_selection_owner(c, window, selection, XCB_CURRENT_TIME);
        xcb_flush(c);
        next = NowMs() + retake_ms;
        left = retake_ms;
      }
      wait = (int)left;
    }
    poll(&fd, 1, wait);
    xcb_generic_event_t* event;
    while ((event = xcb_poll_for_event(c)) != NULL) {
      if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST && offers) {
        const xcb_selection_request_event_t* request = (xcb_selection_request_event_t*)event;
        if (request->target == targets) {
          xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, request->property,
                              XCB_ATOM_ATOM, 32, 3, offered);
          xcb_selection_notify_event_t notify;
          memset(&notify, 0, sizeof notify);
          notify.response_type = XCB_SELECTION_NOTIFY;
          notify.time = request->time;
          notify.requestor = request->requestor;
          notify.selection = request->selection;
          notify.target = request->target;
          notify.property = request->property;
          xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, (const char*)&notify);
          xcb_flush(c);
        }
      }
      free(event);
    }
    if (xcb_connection_has_error(c)) return 1;
  }
}
