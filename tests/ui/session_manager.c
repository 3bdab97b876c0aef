/* A minimal X session manager (XSMP over ICE, with libSM) for the tests of
 * logging off: it listens, prints the value for SESSION_MANAGER on its first
 * line, and takes commands on standard input, one a line:
 *
 *   checkpoint   every client is asked to save itself (not a shutdown)
 *   shutdown     every client is asked to save itself for a shutdown, with
 *                interaction allowed, and is told to die when it is done;
 *                this is what a desktop does when the user logs off
 *
 * It prints one line per event: "registered", "interact", "done",
 * "closed". It ends when standard input ends.
 */
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* An event loop around poll drives everything: libICE and libSM do the protocol work inside
   IceProcessMessages and call back into the functions set up by new_client. Callbacks and the
   command loop share two things: the list of registered clients, which a command walks to start a
   save, and the shutting_down flag, which decides how a finished save is answered. A second list
   holds the ICE connections to be polled, registered or not. It is all one thread, so nothing is
   locked. */
#define MAX_CLIENTS 8

static SmsConn clients[MAX_CLIENTS];
static int client_count;
/* Set by the latest command, for all clients together, and read when each one reports its save
   done. */
static int shutting_down;

static void say(const char* event) {
  printf("%s\n", event);
  /* Standard output is block-buffered on a pipe, so without the flush a waiting test would not see
     the event. */
  fflush(stdout);
}

static Status register_client(SmsConn conn, SmPointer data, char* previous_id) {
  static int next_id;
  char id[64];
  (void)data;
  free(previous_id);
  /* The process id and a counter from 1 keep the ids apart: in process 4242 the first two end in
     -4242-1 and -4242-2. A previous id is never taken up again. */
  snprintf(id, sizeof id, "1zembra-test-session-%d-%d", (int)getpid(), ++next_id);
  SmsRegisterClientReply(conn, id);
  /* A client beyond the eighth is still answered and reported, but commands do not reach it. */
  if (client_count < MAX_CLIENTS) clients[client_count++] = conn;
  say("registered");
  return 1;
}

static void interact_request(SmsConn conn, SmPointer data, int dialog_type) {
  (void)data;
  (void)dialog_type;
  say("interact");
  /* Permission is given at once, without queueing clients that ask at the same time. */
  SmsInteract(conn);
}

static void interact_done(SmsConn conn, SmPointer data, Bool cancel_shutdown) {
  (void)conn;
  (void)data;
  say(cancel_shutdown ? "interact-done cancel" : "interact-done");
}

/* Saves start only from the commands on standard input, so a client's own request for one is
   ignored. */
static void save_yourself_request(SmsConn conn, SmPointer data, int save_type, Bool shutdown,
                                  int interact_style, Bool fast, Bool global) {
  (void)data;
  (void)save_type;
  (void)shutdown;
  (void)interact_style;
  (void)fast;
  (void)global;
  (void)conn;
}

static void save_yourself_phase2_request(SmsConn conn, SmPointer data) {
  (void)data;
  /* Granted straight away, without waiting for the other clients to finish their first phase. */
  SmsSaveYourselfPhase2(conn);
}

static void save_yourself_done(SmsConn conn, SmPointer data, Bool success) {
  (void)data;
  say(success ? "done" : "done failed");
  /* After a shutdown command the client is told to die and its closing arrives later in
     close_connection; after a checkpoint SmsSaveComplete lets it carry on. */
  if (shutting_down) {
    SmsDie(conn);
  } else {
    SmsSaveComplete(conn);
  }
}

static void forget(SmsConn conn) {
  for (int i = 0; i < client_count; ++i) {
    /* The last entry fills the gap, so order is not kept: removing A from A, B, C leaves C, B. */
    if (clients[i] == conn) clients[i] = clients[--client_count];
  }
}

static void close_connection(SmsConn conn, SmPointer data, int count, char** reasons) {
  (void)data;
  SmFreeReasons(count, reasons);
  /* The client must leave the list before SmsCleanUp frees conn, or the next command would use a
     dead pointer. For the same reason the ICE connection is fetched first. */
  forget(conn);
  IceConn ice = SmsGetIceConnection(conn);
  SmsCleanUp(conn);
  /* With negotiation off, the close does not wait for the other side to agree. */
  IceSetShutdownNegotiation(ice, False);
  IceCloseConnection(ice);
  say("closed");
}

static void set_properties(SmsConn conn, SmPointer data, int count, SmProp** props) {
  (void)conn;
  (void)data;
  /* The callback owns the properties and their array. Nothing is stored, which is why
     get_properties answers with none. */
  for (int i = 0; i < count; ++i) SmFreeProperty(props[i]);
  free(props);
}

static void delete_properties(SmsConn conn, SmPointer data, int count, char** names) {
  (void)conn;
  (void)data;
  for (int i = 0; i < count; ++i) free(names[i]);
  free(names);
}

static void get_properties(SmsConn conn, SmPointer data) {
  (void)data;
  SmsReturnProperties(conn, 0, NULL);
}

static Status new_client(SmsConn conn, SmPointer data, unsigned long* mask, SmsCallbacks* callbacks,
                         char** failure) {
  (void)conn;
  (void)data;
  (void)failure;
  /* Zeroing also leaves each manager_data null, so the callbacks get no data and work from the
     file's static lists. */
  memset(callbacks, 0, sizeof *callbacks);
  callbacks->register_client.callback = register_client;
  callbacks->interact_request.callback = interact_request;
  callbacks->interact_done.callback = interact_done;
  callbacks->save_yourself_request.callback = save_yourself_request;
  callbacks->save_yourself_phase2_request.callback = save_yourself_phase2_request;
  callbacks->save_yourself_done.callback = save_yourself_done;
  callbacks->close_connection.callback = close_connection;
  callbacks->set_properties.callback = set_properties;
  callbacks->delete_properties.callback = delete_properties;
  callbacks->get_properties.callback = get_properties;
  *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
          SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
          SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
          SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
  return 1;
}

/* The open ICE connections, kept up to date by ICE itself. */
static IceConn connections[MAX_CLIENTS * 2];
static int connection_count;

static void watch_connection(IceConn conn, IcePointer data, Bool opening, IcePointer* watch_data) {
  (void)data;
  (void)watch_data;
  if (opening) {
    if (connection_count < MAX_CLIENTS * 2) connections[connection_count++] = conn;
    return;
  }
  for (int i = 0; i < connection_count; ++i) {
    if (connections[i] == conn) connections[i] = connections[--connection_count];
  }
}

/* Looks the connection up afresh, since one may have been closed, and the list reordered, after
   the poll set was built. */
static IceConn connection_on(int fd) {
  for (int i = 0; i < connection_count; ++i) {
    if (IceConnectionNumber(connections[i]) == fd) return connections[i];
  }
  return NULL;
}

/* Any local client may connect: the test's own. */
static Bool allow_host(char* host) {
  (void)host;
  return True;
}

int main(void) {
  char error[256];
  /* Registers XSMP with ICE, so it has to come before any connection is accepted. */
  if (!SmsInitialize("zembra-test", "1", new_client, NULL, allow_host, sizeof error, error)) {
    fprintf(stderr, "session manager: %s\n", error);
    return 1;
  }
  int listen_count = 0;
  IceListenObj* listeners = NULL;
  if (!IceListenForConnections(&listen_count, &listeners, sizeof error, error)) {
    fprintf(stderr, "session manager: %s\n", error);
    return 1;
  }
  for (int i = 0; i < listen_count; ++i) IceSetHostBasedAuthProc(listeners[i], allow_host);
  IceAddConnectionWatch(watch_connection, NULL);
  char* ids = IceComposeNetworkIdList(listen_count, listeners);
  say(ids);
  free(ids);

  for (;;) {
    /* At most 1 + 16 + 16 = 33 entries, in the order standard input, listeners, connections. The
       index k below walks them in that same order. */
    struct pollfd fds[1 + 16 + MAX_CLIENTS * 2];
    int n = 0;
    fds[n++] = (struct pollfd){STDIN_FILENO, POLLIN, 0};
    for (int i = 0; i < listen_count && i < 16; ++i) {
      fds[n++] = (struct pollfd){IceGetListenConnectionNumber(listeners[i]), POLLIN, 0};
    }
    for (int i = 0; i < connection_count; ++i) {
      fds[n++] = (struct pollfd){IceConnectionNumber(connections[i]), POLLIN, 0};
    }
    if (poll(fds, (nfds_t)n, -1) < 0) continue;
    int k = 0;
    if (fds[k++].revents != 0) {
      char line[64];
      if (fgets(line, sizeof line, stdin) == NULL) break;
      /* Only the prefix is compared, so the newline kept by fgets does no harm. */
      const int shutdown = strncmp(line, "shutdown", 8) == 0;
      if (shutdown || strncmp(line, "checkpoint", 10) == 0) {
        shutting_down = shutdown;
        for (int i = 0; i < client_count; ++i) {
          SmsSaveYourself(clients[i], SmSaveLocal, shutdown ? True : False,
                          shutdown ? SmInteractStyleAny : SmInteractStyleNone, False);
        }
      }
    }
    for (int i = 0; i < listen_count && i < 16; ++i, ++k) {
      if (fds[k].revents == 0) continue;
      IceAcceptStatus status;
      IceConn conn = IceAcceptConnection(listeners[i], &status);
      if (conn == NULL || status != IceAcceptSuccess) continue;
      IceConnectStatus state;
      /* The handshake is run to its end here, other clients waiting meanwhile. On an I/O error the
         state is still pending, so the connection is closed below. */
      while ((state = IceConnectionStatus(conn)) == IceConnectPending) {
        if (IceProcessMessages(conn, NULL, NULL) == IceProcessMessagesIOError) break;
      }
      if (state != IceConnectAccepted) IceCloseConnection(conn);
    }
    /* n was fixed before the poll, so connections accepted just above wait for the next round. */
    for (; k < n; ++k) {
      if (fds[k].revents == 0) continue;
      IceConn conn = connection_on(fds[k].fd);
      if (conn == NULL) continue;
      if (IceProcessMessages(conn, NULL, NULL) == IceProcessMessagesIOError) {
        IceSetShutdownNegotiation(conn, False);
        IceCloseConnection(conn);
      }
    }
  }
  return 0;
}
