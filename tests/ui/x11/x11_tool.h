// What the small X11 programs of the window's end-to-end tests share: an
// atom by name, a monotonic clock in milliseconds, and the connection to the
// display named by $DISPLAY.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <xcb/xcb.h>

static inline xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
  xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
  free(reply);
  return atom;
}

static inline long long NowMs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// The display's connection, or NULL (said on stderr under `who`'s name).
static inline xcb_connection_t* ConnectOrSay(const char* who) {
  xcb_connection_t* c = xcb_connect(NULL, NULL);
  if (!xcb_connection_has_error(c)) return c;
  fprintf(stderr, "%s: no display\n", who);
  xcb_disconnect(c);
  return NULL;
}
