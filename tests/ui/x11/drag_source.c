// A program dragging text onto a window, for the tests of a window that must
// not wait for the source of a drop. It speaks the drag-and-drop protocol of
// X11 itself: it takes the XdndSelection, enters the window, moves to
// X,Y (in the window), and drops there once the window has accepted. Then
//   silent       never sends the text asked for;
//   gives TEXT   sends TEXT (as UTF8_STRING, text/plain;charset=utf-8 or
//                STRING, whichever is asked for).
// It prints "accepted" or "refused" after the move, "dropped" after the
// drop, and "finished taken" or "finished not taken" when the window says
// the drop is over; then it ends (0), or with 1 if the window refused the
// drag or said nothing within ten seconds.
// Usage: drag_source silent|gives TEXT WINDOW_ID X Y
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <xcb/xcb.h>

#include "x11_tool.h"

static void Send(xcb_connection_t* c, xcb_window_t to, xcb_atom_t type, uint32_t d0, uint32_t d1,
                 uint32_t d2, uint32_t d3, uint32_t d4) {
  xcb_client_message_event_t message;
  memset(&message, 0, sizeof message);
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = to;
  message.type = type;
  message.data.data32[0] = d0;
  message.data.data32[1] = d1;
  message.data.data32[2] = d2;
  message.data.data32[3] = d3;
  message.data.data32[4] = d4;
  xcb_send_event(c, 0, to, XCB_EVENT_MASK_NO_EVENT, (const char*)&message);
  xcb_flush(c);
}

int main(int argc, char** argv) {
  const int gives = argc == 6 && strcmp(argv[1], "gives") == 0;
  if (!(gives || (argc == 5 && strcmp(argv[1], "silent") == 0))) {
    fprintf(stderr, "usage: %s silent|gives TEXT WINDOW_ID X Y\n", argv[0]);
    return 2;
  }
  const char* text = gives ? argv[2] : "";
  const xcb_window_t target = (xcb_window_t)strtoul(argv[argc - 3], NULL, 0);
  const int x = atoi(argv[argc - 2]);
  const int y = atoi(argv[argc - 1]);
  xcb_connection_t* c = ConnectOrSay("drag_source");
  if (c == NULL) return 1;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_atom_t selection = Atom(c, "XdndSelection");
  const xcb_atom_t enter = Atom(c, "XdndEnter");
  const xcb_atom_t position = Atom(c, "XdndPosition");
  const xcb_atom_t status = Atom(c, "XdndStatus");
  const xcb_atom_t drop = Atom(c, "XdndDrop");
  const xcb_atom_t finished = Atom(c, "XdndFinished");
  const xcb_atom_t copy = Atom(c, "XdndActionCopy");
  const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");
  const xcb_atom_t plain_utf8 = Atom(c, "text/plain;charset=utf-8");

  const xcb_window_t source = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, source, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, NULL);
  xcb_set_selection_owner(c, source, selection, XCB_CURRENT_TIME);
  xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, target, screen->root, (int16_t)x, (int16_t)y), NULL);
  if (at == NULL) {
    fprintf(stderr, "drag_source: no window %s\n", argv[argc - 3]);
    return 1;
  }
  const uint32_t root_xy = ((uint32_t)(uint16_t)at->dst_x << 16) | (uint16_t)at->dst_y;
  free(at);

  // Protocol version 5, the three types in the message itself.
  Send(c, target, enter, source, 5u << 24, utf8, plain_utf8, XCB_ATOM_STRING);
  Send(c, target, position, source, 0, root_xy, XCB_CURRENT_TIME, copy);

  struct pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
  const long long deadline = NowMs() + 10000;
  int dropped = 0;
  for (;;) {
    const long long left = deadline - NowMs();
    if (left <= 0) {
      printf("no answer\n");
      return 1;
    }
    poll(&fd, 1, (int)left);
    xcb_generic_event_t* event;
    while ((event = xcb_poll_for_event(c)) != NULL) {
      const int type = event->response_type & 0x7f;
      if (type == XCB_CLIENT_MESSAGE) {
        const xcb_client_message_event_t* message = (xcb_client_message_event_t*)event;
        if (message->type == status && !dropped) {
          if (!(message->data.data32[1] & 1)) {
            printf("refused\n");
            return 1;
          }
          printf("accepted\n");
          Send(c, target, drop, source, 0, XCB_CURRENT_TIME, 0, 0);
          printf("dropped\n");
          fflush(stdout);
          dropped = 1;
        } else if (message->type == finished) {
          printf("finished %s\n", message->data.data32[1] & 1 ? "taken" : "not taken");
          return 0;
        }
      } else if (type == XCB_SELECTION_REQUEST && gives) {
        const xcb_selection_request_event_t* request = (xcb_selection_request_event_t*)event;
        xcb_selection_notify_event_t notify;
        memset(&notify, 0, sizeof notify);
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request->time;
        notify.requestor = request->requestor;
        notify.selection = request->selection;
        notify.target = request->target;
        notify.property = XCB_NONE;
        if (request->target == utf8 || request->target == plain_utf8 ||
            request->target == XCB_ATOM_STRING) {
          xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, request->property,
                              request->target, 8, (uint32_t)strlen(text), text);
          notify.property = request->property;
        }
        xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, (const char*)&notify);
        xcb_flush(c);
      }
      free(event);
    }
    fflush(stdout);
    if (xcb_connection_has_error(c)) return 1;
  }
}
