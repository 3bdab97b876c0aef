// The clipboard, the X11 selection and text dropped from other programs as
// the window reads them: without ever waiting for the program that holds
// them.
//
// On X11 the text is asked for on the window system's connection and its
// answer is picked out of the event stream as it comes; the window goes on
// handling its events meanwhile. An owner that does not answer within
// kReadLimitMs is given up: the reader's caller hears nothing, and what it
// meant to change stays as it was. Whether the clipboard holds text (for the
// menu state) is asked the same way each time its owner changes; until the
// answer is in, it counts as "maybe".
//
// Where this program owns the clipboard, and on platforms without X11 (the
// offscreen platform of the tests, Wayland), the toolkit's clipboard is read
// at once and the text handed over before Read returns. Wayland's own reads
// are bounded by the toolkit (a second for each piece of the transfer).
//
// A drag from another X11 program is shown by the toolkit as usual, but its
// drop onto a field is taken here: the toolkit would fetch the text and wait
// for it. The text is asked for as for a paste, the field gets it once it
// has come (or nothing after kReadLimitMs), and the drag's source is told
// the drop is finished then. Drops within the program, and every drop where
// there is no X11, go through the toolkit.
//
// Taking the clipboard (copy, cut, a selection made with the mouse) never
// waits for anybody and goes through QClipboard as usual.
#pragma once

#include <functional>
#include <memory>

#include <QClipboard>
#include <QObject>
#include <QString>
#include <QWindow>

namespace zembra::ui {

// Whether the clipboard holds text.
enum class TextOffer { none, text, maybe };

class ClipboardReader : public QObject {
  Q_OBJECT

 public:
  // How long an owner is given to answer one request, in milliseconds.
  static constexpr int kReadLimitMs = 3000;

  // The application's one reader, made on first use (after the
  // QGuiApplication).
  static ClipboardReader& Instance();
  ~ClipboardReader() override;

  // Whether the clipboard holds text, as last learnt; "maybe" while the owner
  // has not answered, or would not say.
  TextOffer Offer() const { return offer_; }

  // Asks for the text of the clipboard (or the X11 selection). `deliver`
  // runs with its characters up to the first NUL once they are in, unless
  // `context` is gone by then; it never runs when the owner holds no text,
  // refuses it or does not send it within kReadLimitMs. A new read for the
  // same `context` and `mode` replaces one still waiting.
  void Read(QClipboard::Mode mode, QObject* context, std::function<void(const QString&)> deliver);

  // Whether a read for `context` is waiting for its answer.
  bool Waiting(const QObject* context) const;

  // The field a drag now over `window` would drop its text into, told on
  // each move of the drag it accepts: a drop from another program there is
  // read as above, and `deliver` runs with its text unless `field` is gone.
  // ClearDropTarget forgets it (the drag has left the field).
  void SetDropTarget(QObject* field, const QWindow* window,
                     std::function<void(const QString&)> deliver);
  void ClearDropTarget(const QObject* field);

 Q_SIGNALS:
  void offerChanged();

 private:
  ClipboardReader();
  void ClipboardChanged(QClipboard::Mode mode);
  void SetOffer(TextOffer offer);

  class X11;
  std::unique_ptr<X11> x11_;  // null without X11
  TextOffer offer_ = TextOffer::maybe;
};

}  // namespace zembra::ui
