#include "clipboard_reader.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <list>
#include <memory>
#include <optional>
#include <utility>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

#if defined(ZEMBRA_X11_CLIPBOARD) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
#define ZEMBRA_READS_X11 1
#else
#define ZEMBRA_READS_X11 0
#endif

namespace zembra::ui {

namespace {

QString UpToNul(QString text) {
  if (const qsizetype nul = text.indexOf(QChar(u'\0')); nul >= 0) text.truncate(nul);
  return text;
}

// The toolkit's own answer, read at once: on the platforms where that waits
// for nobody.
std::optional<QString> ToolkitText(QClipboard::Mode mode) {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
  if (data == nullptr || !data->hasText()) return std::nullopt;
  return UpToNul(data->text());
}

QPointer<ClipboardReader> the_reader;

}  // namespace

#if ZEMBRA_READS_X11

// The requests on the X11 connection. Each has a window of its own, made for
// it and destroyed when it ends: an answer that comes after the request was
// given up goes to a window that no longer exists, and is lost to the owner,
// not mistaken for the answer to a later request.
class ClipboardReader::X11 : public QAbstractNativeEventFilter {
 public:
  explicit X11(ClipboardReader* reader, xcb_connection_t* connection)
      : reader_(reader), connection_(connection) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const char* const names[] = {"CLIPBOARD",
                                 "TARGETS",
                                 "UTF8_STRING",
                                 "STRING",
                                 "TEXT",
                                 "text/plain",
                                 "text/plain;charset=utf-8",
                                 "INCR",
                                 "ZEMBRA_CLIPBOARD_TEXT",
                                 "XdndSelection",
                                 "XdndDrop",
                                 "XdndLeave",
                                 "XdndFinished",
                                 "XdndActionCopy"};
    xcb_intern_atom_cookie_t cookies[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i) {
      cookies[i] =
          xcb_intern_atom(connection_, 0, static_cast<uint16_t>(qstrlen(names[i])), names[i]);
    }
    xcb_atom_t* const atoms[] = {&clipboard_,     &targets_,        &utf8_,         &string_,
                                 &text_,          &text_plain_,     &text_plain_8_, &incr_,
                                 &property_,      &xdnd_selection_, &xdnd_drop_,    &xdnd_leave_,
                                 &xdnd_finished_, &xdnd_copy_};
    for (std::size_t i = 0; i < std::size(names); ++i) {
      xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookies[i], nullptr);
      *atoms[i] = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
      free(reply);
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
  }

  ~X11() override {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    for (Request& request : requests_) xcb_destroy_window(connection_, request.window);
    xcb_flush(connection_);
  }

  X11(const X11&) = delete;
  X11& operator=(const X11&) = delete;

  // The owner of the clipboard has changed: ask the new one which forms it
  // offers. Without an owner there is no text, and nobody to ask.
  void Probe() {
    CancelProbe();
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr);
    const bool owned = owner != nullptr && owner->owner != XCB_NONE;
    free(owner);
    if (!owned) {
      reader_->SetOffer(TextOffer::none);
      return;
    }
    reader_->SetOffer(TextOffer::maybe);
    Start(clipboard_, targets_, nullptr, {});
  }

  void SetDropTarget(QObject* field, xcb_window_t window,
                     std::function<void(const QString&)> deliver) {
    drop_field_ = field;
    drop_window_ = window;
    drop_deliver_ = std::move(deliver);
  }

  void ClearDropTarget(const QObject* field) {
    if (drop_field_ != field) return;
    drop_field_ = nullptr;
    drop_window_ = XCB_NONE;
    drop_deliver_ = {};
  }

  void Read(QClipboard::Mode mode, QObject* context, std::function<void(const QString&)> deliver) {
    const xcb_atom_t selection =
        mode == QClipboard::Selection ? xcb_atom_t{XCB_ATOM_PRIMARY} : clipboard_;
    for (auto it = requests_.begin(); it != requests_.end(); ++it) {
      if (it->deliver && it->context == context && it->selection == selection) {
        End(it);
        break;
      }
    }
    Start(selection, utf8_, context, std::move(deliver));
  }

  bool Waiting(const QObject* context) const {
    for (const Request& request : requests_) {
      if (request.deliver && request.context == context) return true;
    }
    return false;
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
      case XCB_SELECTION_NOTIFY: {
        const auto* notify = static_cast<const xcb_selection_notify_event_t*>(message);
        const auto it = Find(notify->requestor);
        if (it == requests_.end()) return false;
        Answered(it, notify->property);
        return true;
      }
      case XCB_CLIENT_MESSAGE: {
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        return client->type == xdnd_drop_ && client->format == 32 && Dropped(*client);
      }
      case XCB_PROPERTY_NOTIFY: {
        const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
        const auto it = Find(notify->window);
        if (it == requests_.end()) return false;
        if (it->incremental && notify->atom == property_ &&
            notify->state == XCB_PROPERTY_NEW_VALUE) {
          NextPiece(it);
        }
        return true;
      }
      default:
        return false;
    }
  }

 private:
  struct Request {
    xcb_window_t window = XCB_NONE;
    xcb_atom_t selection = XCB_NONE;
    xcb_atom_t target = XCB_NONE;
    xcb_atom_t type = XCB_NONE;  // of the data received
    bool incremental = false;    // the owner sends the data in pieces
    QByteArray data;
    QPointer<QObject> context;
    std::function<void(const QString&)> deliver;  // empty for the probe
    QTimer* deadline = nullptr;                   // a child of the reader
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    // For a drop: the drag's source and the window it was dropped on.
    xcb_window_t drag_source = XCB_NONE;
    xcb_window_t drop_window = XCB_NONE;
  };
  using Requests = std::list<Request>;

  Requests::iterator Find(xcb_window_t window) {
    for (auto it = requests_.begin(); it != requests_.end(); ++it) {
      if (it->window == window) return it;
    }
    return requests_.end();
  }

  void CancelProbe() {
    for (auto it = requests_.begin(); it != requests_.end(); ++it) {
      if (!it->deliver) {
        End(it);
        return;
      }
    }
  }

  // A drop from another program on the field the drag was last accepted by:
  // its text is asked for like the clipboard's, and the toolkit, which would
  // fetch it and wait, is told the drag has left instead.
  bool Dropped(const xcb_client_message_event_t& drop) {
    const xcb_window_t source = drop.data.data32[0];
    if (drop_field_.isNull() || !drop_deliver_ || drop.window != drop_window_ ||
        FromThisProgram(source)) {
      return false;
    }
    Request& request =
        Start(xdnd_selection_, utf8_, drop_field_, std::move(drop_deliver_), drop.data.data32[2]);
    request.drag_source = source;
    request.drop_window = drop.window;
    ClearDropTarget(drop_field_);
    SendXdnd(drop.window, xdnd_leave_, {source, 0, 0});
    return true;
  }

  bool FromThisProgram(xcb_window_t window) const {
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.begin(), windows.end(), [window](const QWindow* own) {
      return own->handle() != nullptr && own->winId() == window;
    });
  }

  // A drag-and-drop message to `window`, as its protocol has them.
  void SendXdnd(xcb_window_t window, xcb_atom_t type, std::array<uint32_t, 3> data) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
  }

  // Tells a drop's source that the drop is over, and whether its text was
  // taken.
  void DropFinished(const Request& request, bool taken) {
    if (request.drag_source == XCB_NONE) return;
    SendXdnd(request.drag_source, xdnd_finished_,
             {request.drop_window, taken ? 1u : 0u, taken ? xdnd_copy_ : xcb_atom_t{XCB_NONE}});
  }

  Request& Start(xcb_atom_t selection, xcb_atom_t target, QObject* context,
                 std::function<void(const QString&)> deliver,
                 xcb_timestamp_t time = XCB_CURRENT_TIME) {
    Request& request = requests_.emplace_back();
    request.time = time;
    request.window = xcb_generate_id(connection_);
    request.selection = selection;
    request.target = target;
    request.context = context;
    request.deliver = std::move(deliver);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, request.window, root_, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    Ask(request);
    request.deadline = new QTimer(reader_);
    request.deadline->setSingleShot(true);
    const xcb_window_t window = request.window;
    QObject::connect(request.deadline, &QTimer::timeout, reader_, [this, window] {
      const auto it = Find(window);
      if (it != requests_.end()) Failed(it);
    });
    request.deadline->start(kReadLimitMs);
    return request;
  }

  void Ask(const Request& request) {
    xcb_convert_selection(connection_, request.window, request.selection, request.target, property_,
                          request.time);
    xcb_flush(connection_);
  }

  // The owner's answer: the data in the property, a promise to send it in
  // pieces, or (no property) a refusal.
  void Answered(Requests::iterator it, xcb_atom_t property) {
    if (property == XCB_NONE) {
      // An owner that has no UTF-8 form under one name may have it under
      // the other, or Latin-1.
      if (it->deliver && it->target != string_) {
        it->target = it->target == utf8_ ? text_plain_8_ : string_;
        Ask(*it);
        return;
      }
      Failed(it);
      return;
    }
    xcb_get_property_reply_t* reply = TakeProperty(it->window);
    if (reply == nullptr) {
      Failed(it);
      return;
    }
    if (reply->type == incr_) {
      // The property is deleted by reading it: that tells the owner to send
      // the first piece.
      it->incremental = true;
      it->deadline->start(kReadLimitMs);
      free(reply);
      return;
    }
    it->type = reply->type;
    Append(*it, reply);
    free(reply);
    Succeeded(it);
  }

  // One piece of an incremental transfer; an empty one is the end. Each
  // piece renews the owner's time: a long text that keeps coming is not
  // given up.
  void NextPiece(Requests::iterator it) {
    xcb_get_property_reply_t* reply = TakeProperty(it->window);
    if (reply == nullptr) {
      Failed(it);
      return;
    }
    const bool last = xcb_get_property_value_length(reply) == 0;
    if (!last) {
      it->type = reply->type;
      Append(*it, reply);
    }
    free(reply);
    if (last) {
      Succeeded(it);
    } else {
      it->deadline->start(kReadLimitMs);
    }
  }

  // The whole property, deleted once read.
  xcb_get_property_reply_t* TakeProperty(xcb_window_t window) {
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection_,
                               xcb_get_property(connection_, 1, window, property_,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1fffffff),
                               &error);
    free(error);
    return reply;
  }

  static void Append(Request& request, xcb_get_property_reply_t* reply) {
    const int length = xcb_get_property_value_length(reply);
    if (length > 0) {
      request.data.append(static_cast<const char*>(xcb_get_property_value(reply)), length);
    }
  }

  void Succeeded(Requests::iterator it) {
    Request request = End(it);
    if (!request.deliver) {
      reader_->SetOffer(OffersText(request) ? TextOffer::text : TextOffer::none);
      return;
    }
    DropFinished(request, !request.context.isNull());
    if (request.context.isNull()) return;
    const QString text = request.type == string_ ? QString::fromLatin1(request.data)
                                                 : QString::fromUtf8(request.data);
    request.deliver(UpToNul(text));
  }

  // No answer in time, a refusal or a broken transfer. The probe leaves the
  // paste items usable: the owner may still give text when asked for it.
  void Failed(Requests::iterator it) {
    const bool probe = !it->deliver;
    DropFinished(End(it), false);
    if (probe) reader_->SetOffer(TextOffer::maybe);
  }

  bool OffersText(const Request& request) const {
    if (request.type != XCB_ATOM_ATOM) return false;
    const auto* atoms = reinterpret_cast<const xcb_atom_t*>(request.data.constData());
    const qsizetype count = request.data.size() / qsizetype(sizeof(xcb_atom_t));
    for (qsizetype i = 0; i < count; ++i) {
      const xcb_atom_t atom = atoms[i];
      if (atom == utf8_ || atom == string_ || atom == text_ || atom == text_plain_ ||
          atom == text_plain_8_) {
        return true;
      }
    }
    return false;
  }

  // Ends a request and gives back what it received. Its deadline may be
  // the sender of the signal that got here: it goes once that is done.
  Request End(Requests::iterator it) {
    xcb_destroy_window(connection_, it->window);
    xcb_flush(connection_);
    it->deadline->stop();
    it->deadline->deleteLater();
    it->deadline = nullptr;
    Request request = std::move(*it);
    requests_.erase(it);
    return request;
  }

  ClipboardReader* reader_;
  xcb_connection_t* connection_;
  xcb_window_t root_ = XCB_NONE;
  xcb_atom_t clipboard_ = XCB_NONE;
  xcb_atom_t targets_ = XCB_NONE;
  xcb_atom_t utf8_ = XCB_NONE;
  xcb_atom_t string_ = XCB_NONE;
  xcb_atom_t text_ = XCB_NONE;
  xcb_atom_t text_plain_ = XCB_NONE;
  xcb_atom_t text_plain_8_ = XCB_NONE;
  xcb_atom_t incr_ = XCB_NONE;
  xcb_atom_t property_ = XCB_NONE;
  xcb_atom_t xdnd_selection_ = XCB_NONE;
  xcb_atom_t xdnd_drop_ = XCB_NONE;
  xcb_atom_t xdnd_leave_ = XCB_NONE;
  xcb_atom_t xdnd_finished_ = XCB_NONE;
  xcb_atom_t xdnd_copy_ = XCB_NONE;
  Requests requests_;
  // Where a drop from another program would go.
  QPointer<QObject> drop_field_;
  xcb_window_t drop_window_ = XCB_NONE;
  std::function<void(const QString&)> drop_deliver_;
};

#else

class ClipboardReader::X11 {
 public:
  void Probe() {}
  void Read(QClipboard::Mode, QObject*, std::function<void(const QString&)>) {}
  bool Waiting(const QObject*) const { return false; }
  void SetDropTarget(QObject*, unsigned, std::function<void(const QString&)>) {}
  void ClearDropTarget(const QObject*) {}
};

#endif

ClipboardReader& ClipboardReader::Instance() {
  if (the_reader.isNull()) {
    auto* reader = new ClipboardReader();
    reader->setParent(QCoreApplication::instance());
    the_reader = reader;
  }
  return *the_reader;
}

ClipboardReader::ClipboardReader() {
#if ZEMBRA_READS_X11
  if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
    if (xcb_connection_t* connection = x11->connection()) {
      x11_ = std::make_unique<X11>(this, connection);
    }
  }
#endif
  connect(QGuiApplication::clipboard(), &QClipboard::changed, this,
          &ClipboardReader::ClipboardChanged);
  ClipboardChanged(QClipboard::Clipboard);
}

ClipboardReader::~ClipboardReader() = default;

void ClipboardReader::ClipboardChanged(QClipboard::Mode mode) {
  if (mode != QClipboard::Clipboard) return;
  if (x11_) {
    x11_->Probe();
  } else {
    SetOffer(ToolkitText(QClipboard::Clipboard) ? TextOffer::text : TextOffer::none);
  }
}

void ClipboardReader::SetOffer(TextOffer offer) {
  if (offer == offer_) return;
  offer_ = offer;
  emit offerChanged();
}

void ClipboardReader::Read(QClipboard::Mode mode, QObject* context,
                           std::function<void(const QString&)> deliver) {
  if (x11_) {
    x11_->Read(mode, context, std::move(deliver));
  } else if (const std::optional<QString> text = ToolkitText(mode)) {
    deliver(*text);
  }
}

bool ClipboardReader::Waiting(const QObject* context) const {
  return x11_ && x11_->Waiting(context);
}

void ClipboardReader::SetDropTarget(QObject* field, const QWindow* window,
                                    std::function<void(const QString&)> deliver) {
  if (x11_ && window != nullptr && window->handle() != nullptr) {
    x11_->SetDropTarget(field, static_cast<unsigned>(window->winId()), std::move(deliver));
  }
}

void ClipboardReader::ClearDropTarget(const QObject* field) {
  if (x11_) x11_->ClearDropTarget(field);
}

}  // namespace zembra::ui
