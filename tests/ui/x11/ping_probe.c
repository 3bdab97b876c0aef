// Pings a window as a window manager does (_NET_WM_PING) five times a second
// and measures how long each answer takes, until it is told to stop (SIGTERM
// or SIGINT). Then it prints how many pings went out, how many were
// answered, the slowest answer, and each ping answered late or not at all
// (after LIMIT_MS, 1000 unless given); it ends with 1 if any was, else 0.
// Times are milliseconds since the probe started.
// Usage: ping_probe WINDOW_ID [LIMIT_MS]
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <xcb/xcb.h>

#include "x11_tool.h"

enum { kMaxPings = 100000, kIntervalMs = 200, kBase = 0x5a000000 };

static volatile sig_atomic_t stop = 0;
static void Stop(int signal_number) {
  (void)signal_number;
  stop = 1;
}

static long long sent[kMaxPings];
static long long answered[kMaxPings];

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s WINDOW_ID [LIMIT_MS]\n", argv[0]);
    return 2;
  }
  const xcb_window_t window = (xcb_window_t)strtoul(argv[1], NULL, 0);
  const long long limit = argc > 2 ? atoll(argv[2]) : 1000;
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = Stop;
  sigaction(SIGTERM, &action, NULL);
  sigaction(SIGINT, &action, NULL);

  xcb_connection_t* c = ConnectOrSay("ping_probe");
  if (c == NULL) return 2;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_atom_t protocols = Atom(c, "WM_PROTOCOLS");
  const xcb_atom_t ping = Atom(c, "_NET_WM_PING");
  // Answers go to the root window, for its structure or its substructure.
  const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &events);
  xcb_flush(c);

  const long long start = NowMs();
  int count = 0;
  long long next = start;
  struct pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
  while (!stop && count < kMaxPings) {
    long long now = NowMs();
    if (now >= next) {
      xcb_client_message_event_t message;
      memset(&message, 0, sizeof message);
      message.response_type = XCB_CLIENT_MESSAGE;
      message.format = 32;
      message.window = window;
      message.type = protocols;
      message.data.data32[0] = ping;
      message.data.data32[1] = (uint32_t)(kBase + count);
      message.data.data32[2] = window;
      xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, (const char*)&message);
      xcb_flush(c);
      sent[count] = now - start;
      answered[count] = -1;
      ++count;
      next += kIntervalMs;
    }
    if (poll(&fd, 1, (int)(next > now ? next - now : 0)) < 0 && errno != EINTR) break;
    xcb_generic_event_t* event;
    while ((event = xcb_poll_for_event(c)) != NULL) {
      if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
        const xcb_client_message_event_t* reply = (xcb_client_message_event_t*)event;
        const long long n = (long long)reply->data.data32[1] - kBase;
        if (reply->type == protocols && reply->data.data32[0] == ping && n >= 0 && n < count &&
            answered[n] < 0) {
          answered[n] = NowMs() - start;
        }
      }
      free(event);
    }
    if (xcb_connection_has_error(c)) {
      fprintf(stderr, "ping_probe: the display went away\n");
      return 2;
    }
  }
  const long long end = NowMs() - start;
  int answers = 0, late = 0;
  long long slowest = 0;
  for (int i = 0; i < count; ++i) {
    if (answered[i] >= 0) {
      ++answers;
      if (answered[i] - sent[i] > slowest) slowest = answered[i] - sent[i];
      if (answered[i] - sent[i] > limit) {
        ++late;
        printf("late: ping sent at %lld ms answered after %lld ms\n", sent[i],
               answered[i] - sent[i]);
      }
    } else if (end - sent[i] > limit) {
      ++late;
      printf("late: ping sent at %lld ms not answered\n", sent[i]);
    }
  }
  printf("pings %d, answered %d, slowest %lld ms, late %d\n", count, answers, slowest, late);
  return late > 0 || answers == 0 ? 1 : 0;
}
