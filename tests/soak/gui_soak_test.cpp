// A seeded random walk of user actions over the real window: typing any
// characters into any field, moving the focus, every menu command, the four
// shortcut keys, the width and option switches and clipboard texts of any
// size. After every action the window's rules are checked against what the
// conversions give for the same texts.
//
// ZEMBRA_SOAK_ACTIONS sets the number of actions (default 20000),
// ZEMBRA_SOAK_SEED the seed (default 1) and ZEMBRA_SOAK_LARGEST the length of
// the largest clipboard text (default 1 MiB). A failure names the seed, the action
// and the actions that led to it, so the walk can be replayed.
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <tuple>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLocale>
#include <QMimeData>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTimer>

#include "decimal_reader.h"
#include "decimal_writer.h"
#include "field_text.h"
#include "form_fixture.h"
#include "hex_text.h"
#include "memory_order.h"

using zembra::TPatternWidth;

namespace {

// splitmix64: small, fast and the same on every platform, so a seed names
// the same walk everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // 0 to n - 1.
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  bool OneIn(int n) { return Below(n) == 0; }

 private:
  std::uint64_t state_;
};

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
  bool ok = false;
  const qulonglong value = qEnvironmentVariable(name).toULongLong(&ok);
  return ok ? value : fallback;
}

// Characters the user may type, from the ones that make numbers to ones that
// have no single byte. Lower-case letters are many, so upper-casing is
// exercised; the supplementary-plane letters are surrogate pairs.
const QString kNumberChars = QStringLiteral("0123456789..--++eE ");
const QString kHexChars = QStringLiteral("0123456789abcdefABCDEF");
const QString kOtherAscii = QStringLiteral("xyzXYZgGiInNfF,;:!?/*()[]{}<>=_~`'\"@#$%^&|\\");
const QString kLatin1 = QStringLiteral("µßàéñöÿÀÉÑÖ¡¿°±²³½×÷\u00A0");
const QString kOtherBmp = QStringLiteral("あア漢３ｅΑαβΣσςДдǅǆıİﬀŉ\u3000");
const char32_t kSupplementary[] = {U'\U0001F600', U'\U00010428', U'\U00010400', U'\U0001D41E'};

QString RandomChar(Random& random) {
  const int kind = random.Below(100);
  const auto pick = [&random](const QString& set) {
    return QString(set.at(random.Below(int(set.size()))));
  };
  if (kind < 45) return pick(kNumberChars);
  if (kind < 70) return pick(kHexChars);
  if (kind < 82) return pick(kOtherAscii);
  if (kind < 91) return pick(kLatin1);
  if (kind < 97) return pick(kOtherBmp);
  const char32_t c = kSupplementary[random.Below(int(std::size(kSupplementary)))];
  return QString::fromUcs4(&c, 1);
}

QString RandomText(Random& random, int length) {
  QString text;
  while (text.size() < length) text += RandomChar(random);
  return text;
}

QString RandomHex(Random& random, int digits, bool lower) {
  QString text;
  for (int i = 0; i < digits; ++i) {
    text += QChar::fromLatin1((lower ? "0123456789abcdef" : "0123456789ABCDEF")[random.Below(16)]);
  }
  return text;
}

// Every lower-case letter that has an upper-case form, in upper case: the
// fields' rule, code point by code point (title-case letters such as U+01C5
// and lone surrogates are left as they are).
QString Upper(QString text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t point = text.at(i).unicode();
    const bool pair =
        QChar::isHighSurrogate(point) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    if (pair) point = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
    if (QChar::isLower(point)) {
      const char32_t upper = QChar::toUpper(point);
      text.replace(i, pair ? 2 : 1, QString::fromUcs4(&upper, 1));
    }
    if (pair) ++i;
  }
  return text;
}

// The first lower-case letter of `text` that has an upper-case form, or -1.
qsizetype LowerLetterAt(const QString& text) {
  const QList<uint> points = text.toUcs4();
  for (qsizetype i = 0; i < points.size(); ++i) {
    if (QChar::isLower(points[i]) && QChar::toUpper(points[i]) != points[i]) return i;
  }
  return -1;
}

std::optional<std::string> Latin1(const QString& text) {
  std::string bytes;
  for (const QChar c : text) {
    if (c.unicode() > 0xFF) return std::nullopt;
    bytes.push_back(static_cast<char>(c.unicode()));
  }
  return bytes;
}

QString FromBytes(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// What the conversions give for a text typed into Edit1: Edit2 and Edit3.
std::pair<QString, QString> FromDecimal(const QString& text, TPatternWidth width, bool spaced,
                                        char separator) {
  const auto bytes = Latin1(text);
  if (!bytes) return {};
  const zembra::PatternResult result = zembra::DecimalToPattern(*bytes, width, separator);
  if (!result) return {};
  const std::string hex = zembra::FormatPatternHex(result.pattern, width);
  return {FromBytes(hex), FromBytes(zembra::HexToMemoryOrder(hex, width, spaced))};
}

// What the conversions give for a text typed into Edit2: Edit1 and Edit3.
std::pair<QString, QString> FromHex(const QString& text, TPatternWidth width, bool spaced) {
  const auto bytes = Latin1(text);
  if (!bytes || std::ssize(*bytes) != zembra::DigitCount(width)) return {};
  const zembra::PatternResult result = zembra::ParseHexPattern(*bytes, width);
  if (!result) return {};
  return {Upper(FromBytes(zembra::PatternToDecimal(result.pattern, width))),
          Upper(FromBytes(zembra::HexToMemoryOrder(*bytes, width, spaced)))};
}

// The seven commands in menu order, each with its edit-menu item and twin.
enum Command { kUndo, kCut, kCopy, kPaste, kPasteSpecial, kDelete, kSelectAll, kCommands };
const char* const kCommandNames[] = {"Undo",         "Cut",    "Copy",     "Paste",
                                     "PasteSpecial", "Delete", "SelectAll"};
using Flags = std::array<bool, kCommands>;

QString FlagText(const Flags& flags) {
  QString text;
  for (int i = 0; i < kCommands; ++i) text += flags[i] ? QChar(u"UXCPHDA"[i]) : QChar(u'-');
  return text;
}

// Everything an action may change, read from the window.
struct State {
  std::array<QString, 3> text;
  int focus = 0;  // 1 to 3 for Edit1 to Edit3, 0 when no field has the focus
  qsizetype selection_start = -1;
  qsizetype selection_length = 0;
  qsizetype cursor = 0;
  // QLineEdit's redo (Ctrl+Y) can leave a selection that starts at -1; the
  // field's own commands then act on the end of the text. No prediction is
  // made from such a state.
  bool broken_selection = false;
  bool undo = false;
  bool clip_has_text = false;
  QString clip;
  bool wide = false;
  bool spaced = false;
  bool on_top = false;
  int limit = 0;
  Flags main{};
  Flags popup{};
};

}  // namespace

class GuiSoakTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void supplementaryLettersTypedInUpperCase_data();
  void supplementaryLettersTypedInUpperCase();
  void randomWalk();

 private:
  TUpperEdit* Field(int n) const {
    return n == 1 ? form_->Edit1 : n == 2 ? form_->Edit2 : form_->Edit3;
  }
  State Read() const;
  QString Act(Random& random, const State& before, bool* width_switch);
  QString Check(const State& before, const State& after, const QString& action, bool width_switch);
  Flags Expected(const State& state, const Flags& last) const;

  // Expectations set by the action, checked after it.
  void ExpectText(int field, const QString& text) {
    if (!before_broken_) expected_text_ = {field, text};
  }
  void ExpectClipboard(const QString& text) { expected_clip_ = text; }
  void Refreshed(const State& state) { expected_flags_ = Expected(state, expected_flags_); }

  // Sends a key to the focused widget, as the keyboard would.
  void Key(Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // Types text as one key or one input-method commit, predicting the result.
  QString Type(Random& random, const State& before);
  QString Shortcut(Random& random, const State& before);
  QString MenuCommand(Random& random, const State& before);
  QString Options(Random& random, const State& before, bool* width_switch);
  QString Focus(Random& random);
  QString ChangeClipboard(Random& random);
  // The prediction of a command run on the focused field, once refreshed.
  void PredictCommand(Command command, const State& before);

  FormFixture* fixture_ = nullptr;
  TForm1* form_ = nullptr;
  char separator_ = '.';
  std::optional<std::pair<int, QString>> expected_text_;
  std::optional<QString> expected_clip_;
  Flags expected_flags_{};
  qint64 largest_clip_ = 0;
  bool before_broken_ = false;
  int broken_selections_ = 0;
};

namespace {

QtMessageHandler g_qt_handler = nullptr;

// The offscreen platform says at every menu it opens that it cannot grab the
// keyboard or raise a window; those lines would drown the test's output.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QStringLiteral("This plugin does not support"))) {
    return;
  }
  g_qt_handler(type, context, message);
}

}  // namespace

void GuiSoakTest::initTestCase() {
  g_qt_handler = qInstallMessageHandler(QuietHandler);
}

void GuiSoakTest::cleanupTestCase() {
  qInstallMessageHandler(g_qt_handler);
}

// A letter beyond the first plane is a surrogate pair; the field upper-cases
// the pair as one letter. Found by the walk below (a typed U+10428 stayed in
// lower case).
void GuiSoakTest::supplementaryLettersTypedInUpperCase_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");
  QTest::newRow("Deseret small long I")
      << QStringLiteral("1\U00010428") << QStringLiteral("1\U00010400");
  QTest::newRow("Adlam small alif")
      << QStringLiteral("\U0001E922x") << QStringLiteral("\U0001E900X");
  QTest::newRow("no upper case: mathematical small e")
      << QStringLiteral("\U0001D41E") << QStringLiteral("\U0001D41E");
}

void GuiSoakTest::supplementaryLettersTypedInUpperCase() {
  QFETCH(QString, typed);
  FormFixture f;
  QVERIFY(f.Show());
  f->Edit1->setFocus();
  f->Edit1->InsertTyped(typed);
  QTEST(f->Edit1->text(), "shown");
  // Typed as keys and committed by an input method, the same.
  f->Edit1->clear();
  QTest::sendKeyEvent(QTest::Click, f->Edit1, Qt::Key_unknown, typed, Qt::NoModifier);
  QTEST(f->Edit1->text(), "shown");
  f->Edit1->clear();
  QInputMethodEvent commit;
  commit.setCommitString(typed);
  QApplication::sendEvent(f->Edit1, &commit);
  QTEST(f->Edit1->text(), "shown");
}

State GuiSoakTest::Read() const {
  State s;
  for (int i = 0; i < 3; ++i) s.text[i] = Field(i + 1)->text();
  const QWidget* focus = QApplication::focusWidget();
  for (int i = 1; i <= 3; ++i) {
    if (focus == Field(i)) s.focus = i;
  }
  if (s.focus != 0) {
    const TUpperEdit* field = Field(s.focus);
    s.selection_start = field->selectionStart();
    s.selection_length = field->selectionLength();
    s.cursor = field->cursorPosition();
    s.broken_selection = s.selection_length > 0 && s.selection_start < 0;
    s.undo = field->isUndoAvailable();
  }
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  s.clip_has_text = data != nullptr && data->hasText();
  if (s.clip_has_text) s.clip = data->text();
  s.wide = form_->modedo->isChecked();
  s.spaced = form_->space1->isChecked();
  s.on_top = form_->ontop1->isChecked();
  s.limit = form_->Edit2->typingLimit();
  const QAction* main_items[] = {form_->Undo1,     form_->Cut1,          form_->Copy1,
                                 form_->Paste1,    form_->PasteSpecial1, form_->Delete1,
                                 form_->SelectAll1};
  const QAction* popup_items[] = {form_->Undo2,     form_->Cut2,          form_->Copy2,
                                  form_->Paste2,    form_->PasteSpecial2, form_->Delete2,
                                  form_->SelectAll2};
  for (int i = 0; i < kCommands; ++i) {
    s.main[i] = main_items[i]->isEnabled();
    s.popup[i] = popup_items[i]->isEnabled();
  }
  return s;
}

// The edit menu's flags after a refresh in `state`; `last` when no field has
// the focus.
Flags GuiSoakTest::Expected(const State& state, const Flags& last) const {
  if (state.focus == 0) return last;
  const bool editable = state.focus != 3;
  const bool selected = state.selection_length > 0;
  Flags flags{};
  flags[kUndo] = editable && state.undo;
  flags[kCut] = editable && selected;
  flags[kCopy] = selected;
  flags[kPaste] = editable && state.clip_has_text;
  flags[kPasteSpecial] = state.focus == 2 && state.clip_has_text;
  flags[kDelete] = editable && selected;
  flags[kSelectAll] = !state.text[state.focus - 1].isEmpty();
  return flags;
}

void GuiSoakTest::Key(Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers) {
  QWidget* target = QApplication::focusWidget();
  if (target == nullptr) target = form_;
  QTest::sendKeyEvent(QTest::Click, target, key, text, modifiers);
}

namespace {

// `text` cut to at most `room` characters; a cut never falls inside a
// grapheme cluster (a surrogate pair, a letter and its marks, a flag).
QString CutAtCluster(QString text, qsizetype room) {
  if (text.size() <= room) return text;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  finder.setPosition(room);
  if (!finder.isAtBoundary()) room = std::max<qsizetype>(finder.toPreviousBoundary(), 0);
  text.truncate(room);
  return text;
}

// The text of `state`'s focused field after `typed` replaces its selection
// (or goes in at the caret), cut to the room Edit2's limit leaves. Keys are
// refused whole when they do not fit; an input-method commit is cut.
QString Inserted(const State& state, const QString& typed, bool cut_to_room) {
  const QString& text = state.text[state.focus - 1];
  const qsizetype at = state.selection_length > 0 ? state.selection_start : state.cursor;
  qsizetype room = std::numeric_limits<qsizetype>::max();
  if (state.focus == 2) {
    const qsizetype kept = text.size() - state.selection_length;
    room = kept >= state.limit ? 0 : state.limit - kept;
  }
  QString in = Upper(typed);
  if (in.size() > room) {
    // A key that does not fit is refused; a commit is cut to the room, and
    // one cut to nothing leaves the field as it was.
    if (!cut_to_room || room == 0) return text;
    in = CutAtCluster(in, room);
    if (in.isEmpty() && state.selection_length == 0) return text;
  }
  return text.left(at) + in + text.mid(at + state.selection_length);
}

}  // namespace

QString GuiSoakTest::Type(Random& random, const State& before) {
  const bool typeable = before.focus == 1 || before.focus == 2;
  if (random.OneIn(8)) {
    // An input method commits several characters at once.
    const QString commit = RandomText(random, 1 + random.Below(6));
    QWidget* target = QApplication::focusWidget();
    QInputMethodEvent event;
    event.setCommitString(commit);
    // An input method talks only to a widget that takes input-method text,
    // which a read-only field does not.
    if (target != nullptr && target->testAttribute(Qt::WA_InputMethodEnabled)) {
      QApplication::sendEvent(target, &event);
    }
    if (typeable) ExpectText(before.focus, Inserted(before, commit, true));
    return QStringLiteral("commit \"%1\"").arg(commit);
  }
  const QString typed = RandomChar(random);
  const QChar first = typed.front();
  Qt::Key key = Qt::Key_unknown;
  if (first.unicode() < 0x80) {
    key = first.isLetter() ? static_cast<Qt::Key>(first.toUpper().unicode())
                           : static_cast<Qt::Key>(first.unicode());
  }
  Key(key, typed);
  if (typeable) ExpectText(before.focus, Inserted(before, typed, false));
  return QStringLiteral("type \"%1\"").arg(typed);
}

void GuiSoakTest::PredictCommand(Command command, const State& before) {
  if (before.focus == 0) return;  // the commands find no field
  if (before.broken_selection) return;
  const int f = before.focus;
  const QString& text = before.text[f - 1];
  const QString selected = text.mid(before.selection_start, before.selection_length);
  const QString without = text.left(before.selection_start) +
                          text.mid(before.selection_start + before.selection_length);
  switch (command) {
    case kUndo:
      break;  // the field's own undo; only the conversion that follows is checked
    case kCut:
      ExpectClipboard(selected);
      ExpectText(f, without);
      break;
    case kCopy:
      ExpectClipboard(selected);
      ExpectText(f, text);
      break;
    case kPaste: {
      // The whole text is replaced, within Edit2's limit.
      const QString in = Upper(before.clip);
      ExpectText(f, f == 2 ? CutAtCluster(in, before.limit) : in);
      break;
    }
    case kPasteSpecial:
      break;  // checked with Edit2's text below
    case kDelete:
      ExpectText(f, without);
      break;
    case kSelectAll:
      ExpectText(f, text);
      break;
    case kCommands:
      break;
  }
}

QString GuiSoakTest::Shortcut(Random& random, const State& before) {
  static constexpr std::pair<Qt::Key, Command> kKeys[] = {
      {Qt::Key_Z, kUndo}, {Qt::Key_X, kCut}, {Qt::Key_C, kCopy}, {Qt::Key_V, kPaste}};
  const auto [key, command] = kKeys[random.Below(4)];
  // The key refreshes the menu state, then runs the command if it is enabled.
  // Without a focused field the key reaches the window's own shortcuts, which
  // run the command on no field.
  if (before.focus != 0) {
    Refreshed(before);
    if (expected_flags_[command]) PredictCommand(command, before);
  }
  Key(key, {}, Qt::ControlModifier);
  if (before.focus != 0 && !expected_flags_[command]) {
    ExpectText(before.focus, before.text[before.focus - 1]);
    ExpectClipboard(before.clip);
  }
  return QStringLiteral("Ctrl+%1").arg(QChar(char16_t(key)));
}

QString GuiSoakTest::MenuCommand(Random& random, const State& before) {
  const auto command = static_cast<Command>(random.Below(kCommands));
  const bool popup = random.OneIn(2);
  QMenu* menu = popup ? form_->PopupMenu1 : form_->N7;
  QAction* items[2][kCommands] = {{form_->Undo1, form_->Cut1, form_->Copy1, form_->Paste1,
                                   form_->PasteSpecial1, form_->Delete1, form_->SelectAll1},
                                  {form_->Undo2, form_->Cut2, form_->Copy2, form_->Paste2,
                                   form_->PasteSpecial2, form_->Delete2, form_->SelectAll2}};
  QAction* item = items[popup ? 1 : 0][command];
  Refreshed(before);
  QString how;
  if (random.OneIn(50)) {
    // Really open the menu, then click the item if it is enabled.
    menu->popup(form_->mapToGlobal(QPoint(10, 10)));
    if (item->isEnabled()) item->trigger();
    menu->hide();
    how = QStringLiteral("opened ");
  } else {
    Q_EMIT menu->aboutToShow();
    if (item->isEnabled()) item->trigger();
  }
  if (expected_flags_[command]) PredictCommand(command, before);
  if (command == kPasteSpecial && expected_flags_[command] && before.clip_has_text) {
    // The reversed paste writes Edit2 whichever field has the focus.
    const TPatternWidth width = before.wide ? TPatternWidth::pw64 : TPatternWidth::pw32;
    const auto bytes = Latin1(before.clip);
    ExpectText(2, Upper(bytes ? FromBytes(zembra::MemoryOrderToHex(*bytes, width)) : before.clip));
  }
  return QStringLiteral("%1%2 %3").arg(
      how, popup ? QStringLiteral("context menu") : QStringLiteral("edit menu"),
      QString::fromLatin1(kCommandNames[command]));
}

QString GuiSoakTest::Options(Random& random, const State& before, bool* width_switch) {
  QAction* items[] = {form_->ontop1, form_->space1, form_->modefl, form_->modedo};
  QAction* item = items[random.Below(4)];
  item->trigger();
  *width_switch = (item == form_->modefl && before.wide) || (item == form_->modedo && !before.wide);
  return QStringLiteral("options %1").arg(item->objectName());
}

QString GuiSoakTest::Focus(Random& random) {
  const int kind = random.Below(100);
  if (kind < 40) {
    const int n = 1 + random.Below(3);
    Field(n)->setFocus(Qt::MouseFocusReason);
    return QStringLiteral("focus Edit%1").arg(n);
  }
  if (kind < 60) {
    const int n = 1 + random.Below(3);
    QTest::mouseClick(Field(n), Qt::LeftButton, {}, QPoint(4 + random.Below(190), 12));
    return QStringLiteral("click Edit%1").arg(n);
  }
  if (kind < 75) {
    Key(Qt::Key_Tab, {});
    return QStringLiteral("Tab");
  }
  if (kind < 90) {
    Key(Qt::Key_Backtab, {}, Qt::ShiftModifier);
    return QStringLiteral("Shift+Tab");
  }
  if (kind < 97) {
    // A selection as a mouse drag would make it.
    if (QWidget* focus = QApplication::focusWidget()) {
      if (auto* field = qobject_cast<TUpperEdit*>(focus)) {
        const QString text = field->text();
        const int size = int(std::min<qsizetype>(text.size(), 1 << 20));
        // A drag never splits a surrogate pair.
        const auto whole = [&text](int at) {
          return at > 0 && at < text.size() && text.at(at).isLowSurrogate() ? at - 1 : at;
        };
        const int start = whole(random.Below(size + 1));
        const int end = whole(start + random.Below(size - start + 1));
        field->setSelection(start, end - start);
        return QStringLiteral("select from %1").arg(start);
      }
    }
    return QStringLiteral("select (no field)");
  }
  if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
  return QStringLiteral("clear focus");
}

QString GuiSoakTest::ChangeClipboard(Random& random) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const int kind = random.Below(1000);
  QString text;
  QString what;
  if (kind < 40) {
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
    clipboard->setMimeData(data);
    return QStringLiteral("clipboard: image");
  }
  if (kind < 80) {
    text = QString();
  } else if (kind < 330) {
    // Bytes as a memory dump shows them.
    const int digits = random.OneIn(2) ? 8 : 16;
    const QString hex = RandomHex(random, digits, random.OneIn(4));
    for (int i = 0; i < digits; i += 2) {
      if (i > 0 && random.OneIn(2)) text += u' ';
      text += hex.mid(i, 2);
    }
    if (random.OneIn(10)) text += QStringLiteral("\r\n");
  } else if (kind < 530) {
    text = RandomHex(random, random.OneIn(2) ? 8 : 16, random.OneIn(3));
  } else if (kind < 700) {
    const char* const numbers[] = {"1.5",          "-0.1",
                                   "3.4028235e38", "1e-45",
                                   "4.9e-324",     "1.7976931348623157e308",
                                   "1e400",        "-0",
                                   ".5e",          "123456789012345678901234567890",
                                   "nan",          " 2 "};
    text = QString::fromLatin1(numbers[random.Below(int(std::size(numbers)))]);
  } else if (kind < 985) {
    text = RandomText(random, random.Below(40));
  } else if (kind < 999) {
    text = random.OneIn(2) ? RandomText(random, 1000 + random.Below(3000))
                           : MemoryDumpText(1000 + random.Below(3000));
  } else {
    // A few large dumps, up to ZEMBRA_SOAK_LARGEST characters (1 MiB unless
    // set); the walk predicts each action by copying texts, so these are
    // kept rare.
    static const int largest = static_cast<int>(EnvNumber("ZEMBRA_SOAK_LARGEST", 1 << 20));
    text = MemoryDumpText((64 << 10) + random.Below(std::max(1, largest - (64 << 10))));
  }
  clipboard->setText(text);
  largest_clip_ = std::max(largest_clip_, qint64(text.size()));
  if (text.size() > 60) return QStringLiteral("clipboard: %1 characters").arg(text.size());
  return QStringLiteral("clipboard: \"%1\"").arg(text);
}

QString GuiSoakTest::Act(Random& random, const State& before, bool* width_switch) {
  const int kind = random.Below(100);
  if (kind < 34) return Type(random, before);
  if (kind < 46) {
    static constexpr std::pair<Qt::Key, Qt::KeyboardModifier> kEditKeys[] = {
        {Qt::Key_Backspace, Qt::NoModifier}, {Qt::Key_Backspace, Qt::NoModifier},
        {Qt::Key_Delete, Qt::NoModifier},    {Qt::Key_Left, Qt::NoModifier},
        {Qt::Key_Right, Qt::NoModifier},     {Qt::Key_Home, Qt::NoModifier},
        {Qt::Key_End, Qt::NoModifier},       {Qt::Key_Left, Qt::ShiftModifier},
        {Qt::Key_Home, Qt::ShiftModifier},   {Qt::Key_End, Qt::ShiftModifier},
        {Qt::Key_A, Qt::ControlModifier},    {Qt::Key_Y, Qt::ControlModifier},
        {Qt::Key_Insert, Qt::ShiftModifier}, {Qt::Key_Return, Qt::NoModifier},
        {Qt::Key_Escape, Qt::NoModifier}};
    const auto [key, mods] = kEditKeys[random.Below(int(std::size(kEditKeys)))];
    if (key == Qt::Key_Insert && (before.focus == 1 || before.focus == 2)) {
      // The field's own paste: at the caret, cut to the room; the selection
      // goes even when nothing fits. A clipboard without text changes
      // nothing.
      if (before.clip_has_text && (!before.clip.isEmpty() || before.selection_length > 0)) {
        State cleared = before;
        QString& text = cleared.text[before.focus - 1];
        if (before.selection_length > 0) {
          text.remove(before.selection_start, before.selection_length);
          cleared.cursor = before.selection_start;
          cleared.selection_length = 0;
        }
        ExpectText(before.focus, Inserted(cleared, before.clip, true));
      }
    }
    Key(key, {}, mods);
    return QStringLiteral("key %1").arg(QKeySequence(QKeyCombination(mods, key)).toString());
  }
  if (kind < 58) return Shortcut(random, before);
  if (kind < 72) return MenuCommand(random, before);
  if (kind < 76) return Options(random, before, width_switch);
  if (kind < 86) return Focus(random);
  if (kind < 97) return ChangeClipboard(random);
  if (kind < 99) {
    // Let the window paint what it shows.
    QCoreApplication::processEvents();
    return QStringLiteral("paint");
  }
  // The context menu of the focused field, opened by the mouse; an item is
  // clicked while it is open.
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr || qobject_cast<TUpperEdit*>(focus) == nullptr)
    return QStringLiteral("no context menu");
  const auto command = static_cast<Command>(random.Below(kCommands));
  QAction* items[] = {form_->Undo2,         form_->Cut2,    form_->Copy2,     form_->Paste2,
                      form_->PasteSpecial2, form_->Delete2, form_->SelectAll2};
  QTimer::singleShot(0, form_, [this, item = items[command]] {
    if (item->isEnabled()) item->trigger();
    form_->PopupMenu1->close();
  });
  Refreshed(before);
  if (expected_flags_[command]) {
    PredictCommand(command, before);
    if (command == kPasteSpecial) expected_text_.reset();  // checked by the conversion rule
  }
  const QPoint local(20, 10);
  QContextMenuEvent event(QContextMenuEvent::Mouse, local, focus->mapToGlobal(local));
  QApplication::sendEvent(focus, &event);
  return QStringLiteral("context menu by mouse: %1")
      .arg(QString::fromLatin1(kCommandNames[command]));
}

QString GuiSoakTest::Check(const State& before, const State& after, const QString& action,
                           bool width_switch) {
  const TPatternWidth width = after.wide ? TPatternWidth::pw64 : TPatternWidth::pw32;
  if (form_->modefl->isChecked() == form_->modedo->isChecked()) {
    return QStringLiteral("not exactly one width is checked");
  }
  if (after.limit != zembra::DigitCount(width)) {
    return QStringLiteral("Edit2 takes %1 typed characters in %2-bit mode")
        .arg(after.limit)
        .arg(after.wide ? 64 : 32);
  }
  if (form_->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != after.on_top) {
    return QStringLiteral("the window's stay-on-top flag disagrees with the check mark");
  }
  for (int i = 0; i < 3; ++i) {
    const qsizetype at = LowerLetterAt(after.text[i]);
    if (at >= 0) return QStringLiteral("Edit%1 shows a lower-case letter at %2").arg(i + 1).arg(at);
  }
  if (!fixture_->errors().isEmpty()) {
    return QStringLiteral("an error was shown: %1").arg(fixture_->errors().front());
  }
  if (after.main != expected_flags_) {
    return QStringLiteral("edit menu %1, expected %2")
        .arg(FlagText(after.main), FlagText(expected_flags_));
  }
  if (after.popup != after.main) {
    return QStringLiteral("context menu %1, edit menu %2")
        .arg(FlagText(after.popup), FlagText(after.main));
  }
  if (action.startsWith(QStringLiteral("options")) && after.focus != before.focus) {
    return QStringLiteral("the focus moved from %1 to %2").arg(before.focus).arg(after.focus);
  }
  if (expected_text_ && after.text[expected_text_->first - 1] != expected_text_->second) {
    return QStringLiteral("Edit%1 holds \"%2\", expected \"%3\"")
        .arg(expected_text_->first)
        .arg(after.text[expected_text_->first - 1].left(80), expected_text_->second.left(80));
  }
  if (expected_clip_ && after.clip != *expected_clip_) {
    return QStringLiteral("the clipboard holds \"%1\", expected \"%2\"")
        .arg(after.clip.left(80), expected_clip_->left(80));
  }

  // The conversion rule: the field the user changed drives the other two.
  const bool changed[3] = {after.text[0] != before.text[0], after.text[1] != before.text[1],
                           after.text[2] != before.text[2]};
  // An edit of the focused field counts as a change even when its text comes
  // out the same (typing a character over itself, pasting the same text), as
  // the edit control reports it, so the conversion may run again from that
  // text. Moving the focus or the selection, copying, the clipboard and the
  // options never convert.
  static const QStringList kNoEdit = {QStringLiteral("focus"),
                                      QStringLiteral("click"),
                                      QStringLiteral("Tab"),
                                      QStringLiteral("Shift+Tab"),
                                      QStringLiteral("select"),
                                      QStringLiteral("clear focus"),
                                      QStringLiteral("clipboard"),
                                      QStringLiteral("options"),
                                      QStringLiteral("paint"),
                                      QStringLiteral("Ctrl+C"),
                                      QStringLiteral("key Left"),
                                      QStringLiteral("key Right"),
                                      QStringLiteral("key Home"),
                                      QStringLiteral("key End"),
                                      QStringLiteral("key Shift+Left"),
                                      QStringLiteral("key Shift+Home"),
                                      QStringLiteral("key Shift+End"),
                                      QStringLiteral("key Ctrl+A"),
                                      QStringLiteral("key Return"),
                                      QStringLiteral("key Esc")};
  const bool edit = std::none_of(kNoEdit.begin(), kNoEdit.end(),
                                 [&](const QString& a) { return action.startsWith(a); }) &&
                    !action.endsWith(QStringLiteral("Copy")) &&
                    !action.endsWith(QStringLiteral("SelectAll"));
  const bool any_change = changed[0] || changed[1] || changed[2];
  std::array<QString, 3> expected = after.text;
  if (width_switch) {
    expected = {};
  } else if (after.focus == 1 && (changed[0] || (edit && any_change))) {
    std::tie(expected[1], expected[2]) =
        FromDecimal(after.text[0], width, after.spaced, separator_);
  } else if (after.focus == 2 && (changed[1] || (edit && any_change))) {
    std::tie(expected[0], expected[2]) = FromHex(after.text[1], width, after.spaced);
  } else if (changed[0]) {
    return QStringLiteral("Edit1 changed while Edit%1 had the focus").arg(after.focus);
  } else if (changed[1] && !action.contains(QStringLiteral("PasteSpecial"))) {
    return QStringLiteral("Edit2 changed while Edit%1 had the focus").arg(after.focus);
  } else {
    expected = {after.text[0], after.text[1], before.text[2]};
  }
  for (int i = 0; i < 3; ++i) {
    if (after.text[i] != expected[i]) {
      return QStringLiteral("Edit%1 holds \"%2\", the conversion gives \"%3\"")
          .arg(i + 1)
          .arg(after.text[i].left(80), expected[i].left(80));
    }
  }
  return {};
}

void GuiSoakTest::randomWalk() {
  const std::uint64_t seed = EnvNumber("ZEMBRA_SOAK_SEED", 1);
  const std::uint64_t count = EnvNumber("ZEMBRA_SOAK_ACTIONS", 20000);
  Random random(seed);
  FormFixture fixture;
  fixture_ = &fixture;
  form_ = &fixture.form();
  QVERIFY(fixture.Show());
  separator_ = zembra::ui::DecimalSeparatorOf(QLocale());
  QGuiApplication::clipboard()->setText(QStringLiteral("1.5"));
  expected_flags_ = Read().main;  // as the form resource leaves them

  std::deque<QString> recent;
  QElapsedTimer timer;
  timer.start();
  int reactivated = 0;
  // The offscreen platform hands the activation to a menu that opens and does
  // not give it back when the menu closes; a window manager would.
  const auto keep_active = [&] {
    if (QApplication::activeWindow() == form_) return;
    QApplication::setActiveWindow(form_);
    ++reactivated;
  };
  for (std::uint64_t i = 0; i < count; ++i) {
    keep_active();
    const State before = Read();
    before_broken_ = before.broken_selection;
    broken_selections_ += before.broken_selection ? 1 : 0;
    expected_text_.reset();
    expected_clip_.reset();
    bool width_switch = false;
    const QString action = Act(random, before, &width_switch);
    recent.push_back(action);
    if (recent.size() > 25) recent.pop_front();
    keep_active();
    const QString failure = Check(before, Read(), action, width_switch);
    if (!failure.isEmpty()) {
      QString log;
      for (const QString& line : recent) log += QStringLiteral("\n  ") + line;
      const auto describe = [](const State& s) {
        return QStringLiteral(
                   "focus Edit%1, selection %2+%3, caret %4, %5-bit, texts \"%6\" \"%7\" \"%8\"")
            .arg(s.focus)
            .arg(s.selection_start)
            .arg(s.selection_length)
            .arg(s.cursor)
            .arg(s.wide ? 64 : 32)
            .arg(s.text[0].left(60), s.text[1].left(60), s.text[2].left(60));
      };
      const QString message =
          QStringLiteral("seed %1, action %2 of %3: %4\nbefore: %5\nafter: %6\nlast actions:%7")
              .arg(seed)
              .arg(i + 1)
              .arg(count)
              .arg(failure, describe(before), describe(Read()), log);
      QFAIL(qPrintable(message));
    }
  }
  const qint64 ms = timer.elapsed();
  qInfo(
      "seed %llu: %llu actions in %lld ms; largest clipboard text %lld characters; "
      "window re-activated %d times; %d actions from a selection starting at -1",
      static_cast<unsigned long long>(seed), static_cast<unsigned long long>(count), ms,
      largest_clip_, reactivated, broken_selections_);

  // The options chosen on the way are saved when the window closes.
  QVERIFY(form_->close());
  QVERIFY(fixture.errors().isEmpty());
}

QTEST_MAIN(GuiSoakTest)
#include "gui_soak_test.moc"
