// The field's control without any display: every row starts from a text with
// its selection, runs actions, and compares the text, the selection and the
// undo state. A state is written "AB[C]D": "[" is the anchor and "]" the
// cursor (either may come first); "AB|CD" is a cursor without a selection.
// Actions are separated by blanks; "type:x" types a key, "insert:xyz" brings
// text in as a paste or a drop does, "commit:xyz" is an input method's
// commit, "set:xyz" the program's write; the others name one operation each.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "line_control.h"

using zembra::ui::LineChange;
using zembra::ui::LineControl;

namespace {

// Builds a control in the state `state` (see above).
LineControl Start(const QString& state, int limit = 0, bool read_only = false) {
  LineControl control;
  QString text;
  // -1 means that the marker has not been seen; 0 is a real position.
  qsizetype anchor = -1;
  qsizetype cursor = -1;
  // Markers are not copied into the text, so its size at a marker is the position that marker
  // stands for.
  for (const QChar c : state) {
    if (c == u'[') {
      anchor = text.size();
    } else if (c == u']' || c == u'|') {
      cursor = text.size();
    } else {
      text.append(c);
    }
  }
  // A state without markers puts the cursor at the end; one without an anchor has no selection.
  if (cursor < 0) cursor = text.size();
  if (anchor < 0) anchor = cursor;
  // The text goes in first because SetText() moves the cursor to the start and would undo the
  // selection. It also clears the undo state, so each row begins with nothing to undo.
  control.SetText(text);
  control.Select(anchor, cursor);
  control.SetLimit(limit);
  control.SetReadOnly(read_only);
  return control;
}

// The reverse of Start(): it writes the control's state in the same notation, so a row can be
// compared as one string.
QString State(const LineControl& control) {
  QString state = control.Text();
  const qsizetype anchor = control.Anchor();
  const qsizetype cursor = control.Cursor();
  if (anchor == cursor) return state.insert(cursor, u'|');
  // Insert the later marker first, so the earlier one's index holds.
  if (cursor > anchor) return state.insert(cursor, u']').insert(anchor, u'[');
  // With AB, anchor 2 and cursor 1, this gives first AB[ and then A]B[. Inserting at 1 first would
  // shift the place of the other marker to 3.
  return state.insert(anchor, u'[').insert(cursor, u']');
}

// The actions are split at blanks, so an argument cannot contain one.
void Run(LineControl& control, const QString& actions) {
  for (const QString& action : actions.split(u' ', Qt::SkipEmptyParts)) {
    const QString name = action.section(u':', 0, 0);
    // Takes all that follows the first colon, further colons included. Actions without a colon get
    // an empty argument, which they ignore.
    const QString argument = action.section(u':', 1);
    if (name == u"type") {
      control.Type(argument);
    } else if (name == u"insert") {
      control.Insert(argument);
    } else if (name == u"commit") {
      control.Commit(argument, 0, 0);
    } else if (name == u"set") {
      control.SetText(argument);
    } else if (name == u"left") {
      control.Left(false);
    } else if (name == u"shift+left") {
      control.Left(true);
    } else if (name == u"right") {
      control.Right(false);
    } else if (name == u"shift+right") {
      control.Right(true);
    } else if (name == u"wordleft") {
      control.WordLeft(false);
    } else if (name == u"wordright") {
      control.WordRight(false);
    } else if (name == u"home") {
      control.Home(false);
    } else if (name == u"shift+end") {
      control.End(true);
    } else if (name == u"end") {
      control.End(false);
    } else if (name == u"bs") {
      control.Backspace();
    } else if (name == u"del") {
      control.Delete();
    } else if (name == u"delwordback") {
      control.DeleteWordBack();
    } else if (name == u"delwordfwd") {
      control.DeleteWordForward();
    } else if (name == u"deltoend") {
      control.DeleteToEnd();
    } else if (name == u"delline") {
      control.DeleteLine();
    } else if (name == u"delsel") {
      control.DeleteSelection();
    } else if (name == u"selectall") {
      control.SelectAll();
    } else if (name == u"undo") {
      control.Undo();
    } else if (name == u"redo") {
      control.Redo();
    } else {
      // A misspelt action must fail the test. Skipped in silence, it could leave a row passing
      // without doing what its name says.
      ADD_FAILURE() << "unknown action " << name.toStdString();
    }
  }
}

// One case of a table. The texts are UTF-16 literals, the unit in which the control counts
// positions and limit, and a limit of 0 means none.
struct Row {
  const char* name;
  const char16_t* start;
  const char16_t* actions;
  int limit;
  const char16_t* expected;
};

// Each row gets a new control, so rows cannot affect one another. EXPECT_EQ lets the table run on
// after a failure, and the row's name tells which one it was.
void RunTable(const std::vector<Row>& rows, bool read_only = false) {
  for (const Row& row : rows) {
    LineControl control = Start(QString::fromUtf16(row.start), row.limit, read_only);
    Run(control, QString::fromUtf16(row.actions));
    // Both sides are turned into UTF-8 strings so that a failure prints readable text.
    EXPECT_EQ(State(control).toStdString(), QString::fromUtf16(row.expected).toStdString())
        << row.name;
  }
}

// Covers the four ways in: key, paste or drop, input method and program.
TEST(LineControl, EveryLetterEntersInUpperCase) {
  // The conversion keeps the number of units, so ß stays instead of becoming two letters. The
  // letter beyond the first plane is a surrogate pair and changes only if both halves are
  // converted as one code point. The program's write is the one that leaves the cursor at the
  // start.
  RunTable({
      {"typed", u"|", u"type:a type:b type:1 type:e", 0, u"AB1E|"},
      {"inserted", u"X|", u"insert:0x1p-3", 0, u"X0X1P-3|"},
      {"committed", u"|", u"commit:ßµàσ", 0, u"ßΜÀΣ|"},
      {"written by the program", u"|", u"set:1e5abc", 0, u"|1E5ABC"},
      {"Japanese stays", u"|", u"insert:にほんご", 0, u"にほんご|"},
      {"beyond the first plane", u"|", u"insert:\U00010428x", 0, u"\U00010400X|"},
  });
}

TEST(LineControl, LimitBindsWhatTheUserBringsIn) {
  // The limit counts UTF-16 units after the selection is gone: ABCDEFG over the first four of
  // eight characters has room for four and leaves ABCD5678. A key goes in whole or not at all,
  // while a paste is cut at the last cluster that fits. With room for three, A fits, but E with
  // two marks needs three more and is dropped whole. A flag takes four units, so with room for one
  // nothing enters, and the X behind it does not slip in either.
  RunTable({
      {"a key that fits", u"1234567|", u"type:8", 8, u"12345678|"},
      {"a key over the limit is refused", u"12345678|", u"type:9", 8, u"12345678|"},
      {"a key replacing a selection fits", u"1234567[8]", u"type:9", 8, u"12345679|"},
      {"a two-unit key with room for one is refused whole", u"1234567|", u"type:\U0001F600", 8,
       u"1234567|"},
      {"a paste is cut to the room", u"12|", u"insert:345678901", 8, u"12345678|"},
      {"a paste replaces the selection before it is cut", u"[1234]5678", u"insert:ABCDEFG", 8,
       u"ABCD|5678"},
      {"a full field takes nothing", u"12345678|", u"insert:9", 8, u"12345678|"},
      {"a commit is cut to the room", u"123456|", u"commit:789", 8, u"12345678|"},
      {"the program's write is never cut", u"|", u"set:123456789ABCDEF", 8, u"|123456789ABCDEF"},
      {"a paste cut at the limit never splits a surrogate pair", u"1234567|",
       u"insert:\U0001F600\U0001F600", 8, u"1234567|"},
      {"a paste cut at the limit never splits a cluster", u"12345|", u"insert:AE\u0301\u0301B", 8,
       u"12345A|"},
      {"a paste cut at the limit never splits a flag", u"1234|", u"insert:\U0001F1EF\U0001F1F5X", 5,
       u"1234|"},
      {"no limit", u"|", u"insert:123456789012345678901234567890", 0,
       u"123456789012345678901234567890|"},
  });
}

// There is one remembered change, and undo swaps between the states before and after it.
TEST(LineControl, UndoIsOneLevel) {
  // Keys of one kind in a row join into one step, so 2, 3 and 4 vanish together. Moving the cursor
  // ends the run: after type:1 left type:2 only the 2 is taken back. What undo selects depends on
  // the operation: a deleted word or selection comes back selected, a character removed by
  // Backspace does not, and redo selects nothing.
  RunTable({
      {"a run of typing is one step", u"1|", u"type:2 type:3 type:4 undo", 0, u"1|"},
      {"a second undo redoes", u"1|", u"type:2 type:3 undo undo", 0, u"123|"},
      {"only the last change", u"|", u"type:1 left type:2 undo", 0, u"|1"},
      {"a run of Backspace is one step", u"1234|", u"bs bs bs undo", 0, u"1234|"},
      {"a run of Delete is one step", u"|1234", u"del del undo", 0, u"12|34"},
      {"the program's write forgets it", u"1|", u"type:2 set:9 undo", 0, u"|9"},
      {"undo of a selection's deletion selects it again", u"1[23]4", u"delsel undo", 0, u"1[23]4"},
      {"undo of a word deletion selects the word again", u"AB CD|", u"delwordback undo", 0,
       u"AB [CD]"},
      {"undo of Ctrl+Delete selects the word again", u"AB |CD", u"delwordfwd undo", 0, u"AB [CD]"},
      {"undo of Backspace does not select", u"12|", u"bs undo", 0, u"12|"},
      {"redo of a word deletion does not select", u"AB CD|", u"delwordback undo undo", 0, u"AB |"},
      {"undo of a paste over a selection", u"[12]3", u"insert:9 undo", 0, u"[12]3"},
      {"undo after moving still takes the change back", u"12|", u"type:3 home undo", 0, u"12|"},
      {"Redo without an undone change does nothing", u"1|", u"type:2 redo", 0, u"12|"},
  });
}

TEST(LineControl, DeleteKeys) {
  // Backspace takes one code point, so it strips the accent and leaves the E, whereas Delete takes
  // the whole cluster. Neither splits a surrogate pair. Deleting a word back removes the blanks
  // before the cursor and then the word; deleting forward removes the word and then its blanks.
  // With 2 and 3 selected in 12345, deleting to the end starts at 1, where the selection begins,
  // although the cursor is at 3.
  RunTable({
      {"Backspace removes a pair whole", u"A\U0001F600|", u"bs", 0, u"A|"},
      {"Backspace removes one code point of a cluster", u"AE\u0301|", u"bs", 0, u"AE|"},
      {"Delete removes a cluster whole", u"A|E\u0301B", u"del", 0, u"A|B"},
      {"Backspace at the start does nothing", u"|AB", u"bs", 0, u"|AB"},
      {"Backspace with a selection removes it", u"A[BC]D", u"bs", 0, u"A|D"},
      {"word back", u"12.5 ABC|", u"delwordback", 0, u"12.5 |"},
      {"word back over blanks", u"12 AB  |", u"delwordback", 0, u"12 |"},
      {"word forward, with its blanks", u"|ABC 12", u"delwordfwd", 0, u"|12"},
      {"to the end", u"12|345", u"deltoend", 0, u"12|"},
      {"to the end from a selection's start", u"1[23]45", u"deltoend", 0, u"1|"},
      {"the whole line", u"12|345", u"delline", 0, u"|"},
      {"to the end, undone", u"12|345", u"deltoend undo", 0, u"12[345]"},
  });
}

TEST(LineControl, ReadOnlyTakesNoEdit) {
  // Read-only blocks what the user brings in or deletes, but not the cursor, the selection or
  // SetText(). The flag after the table applies to all its rows.
  RunTable(
      {
          {"typing", u"AB|", u"type:x", 0, u"AB|"},
          {"paste", u"AB|", u"insert:x", 0, u"AB|"},
          {"Backspace", u"AB|", u"bs", 0, u"AB|"},
          {"delete to the end", u"|AB", u"deltoend delline", 0, u"|AB"},
          {"the selection moves", u"AB|", u"shift+left", 0, u"A]B["},
          {"the program still writes", u"AB|", u"set:C", 0, u"|C"},
      },
      true);
}

TEST(LineControl, CursorSteps) {
  // A plain arrow on a selection only collapses it, to the side of the arrow and whichever end the
  // cursor is on: A]BC[D gives ABC|D on the right. In 12.5 the point is a run of its own, so word
  // right stops at 2, before it, and two steps of word left from the end stop at 5 and then at 3.
  RunTable({
      {"right over a surrogate pair", u"|\U0001F600A", u"right", 0, u"\U0001F600|A"},
      {"left over a cluster", u"AE\u0301|", u"left", 0, u"A|E\u0301"},
      {"left collapses a selection to its start", u"A[BC]D", u"left", 0, u"A|BCD"},
      {"right collapses a selection to its end", u"A]BC[D", u"right", 0, u"ABC|D"},
      {"shift extends", u"AB|C", u"shift+left shift+left", 0, u"]AB[C"},
      {"shift+End selects to the end", u"A|BC", u"shift+end", 0, u"A[BC]"},
      {"word right stops after the blanks", u"|12.5 AB", u"wordright", 0, u"12|.5 AB"},
      {"word left", u"12.5 AB|", u"wordleft wordleft", 0, u"12.|5 AB"},
  });
}

// A text whose first strong character is right-to-left is shown from the
// right: the arrows move the other way through it, as in the toolkit's own
// line edit. Its direction follows every edit.
TEST(LineControl, RightToLeftParagraph) {
  // Digits and blanks do not decide the direction; the first letter does. In 1א2B the Hebrew
  // letter decides until Backspace removes it. Then B is the first letter, and left goes towards
  // the start again. Undo restores the letter and with it the reversed arrows. The rows with a
  // long run of digits make the control look far into the text before it finds that letter.
  RunTable({
      {"right goes towards the start", u"אב|ג", u"right", 0, u"א|בג"},
      {"left goes towards the end", u"א|בג", u"left", 0, u"אב|ג"},
      {"shift+left selects towards the end", u"א|בג", u"shift+left shift+left", 0, u"א[בג]"},
      {"word left goes towards the end", u"|אב גד", u"wordleft", 0, u"אב |גד"},
      {"digits first, then Hebrew", u"12 א|ב", u"right", 0, u"12 |אב"},
      {"a long run of digits first", u"1234567.89 א|ב", u"right", 0, u"1234567.89 |אב"},
      {"a long run of digits, then Latin", u"1234567.89 A|ב", u"right", 0, u"1234567.89 Aב|"},
      {"Arabic", u"س|ل", u"left", 0, u"سل|"},
      {"a Latin letter first", u"A א|ב", u"right", 0, u"A אב|"},
      {"the first Hebrew letter typed turns it", u"|12", u"type:א right", 0, u"|א12"},
      {"its first strong letter deleted", u"1א|2B", u"bs left", 0, u"|12B"},
      {"undo brings it back", u"1א|2B", u"bs undo left", 0, u"1א2|B"},
      {"a Latin letter typed before it", u"|1א", u"type:x right", 0, u"X1|א"},
      {"the program's write", u"|", u"set:שלום end right", 0, u"שלו|ם"},
  });
}

// A cluster longer than any window the control first looks in: one base
// letter with 100 combining marks is one step of the cursor.
TEST(LineControl, LongClusterIsOneStep) {
  // The cluster has 101 units, the E and its 100 marks, and stands between A and B so that a step
  // can go wrong on either side.
  const QString cluster = QStringLiteral("E") + QString(100, QChar(0x0301));
  LineControl control = Start(QStringLiteral("A|") + cluster + QStringLiteral("B"));
  control.Right(false);
  // From 1 the cursor lands at 102, just before the B, and not between two marks.
  EXPECT_EQ(control.Cursor(), 1 + cluster.size());
  control.Left(false);
  EXPECT_EQ(control.Cursor(), 1);
  // Coming from the end at 103, the first step passes the B and the second the whole cluster, so
  // the search backwards is covered too.
  control.End(false);
  control.Left(false);
  control.Left(false);
  EXPECT_EQ(control.Cursor(), 1);
  control.Right(false);
  // The cursor is at 102 here, so only the B goes; the next Delete, from 1, takes all 101 units at
  // once.
  control.Delete();
  EXPECT_EQ(control.Text(), QStringLiteral("A") + cluster);
  control.Home(false);
  control.Right(false);
  control.Delete();
  EXPECT_EQ(control.Text(), QStringLiteral("A"));
}

TEST(LineControl, WordAtFindsTheRunAroundAPosition) {
  // The runs are 12 from 0 to 2, the point from 2 to 3, 5 from 3 to 4, the blank, and ABC from 5
  // to 8. Each pair is a start and the position after the end.
  const LineControl control = Start(QStringLiteral("12.5 ABC"));
  EXPECT_EQ(control.WordAt(0), std::make_pair(qsizetype(0), qsizetype(2)));
  // A position on the border of two runs belongs to the one that begins there.
  EXPECT_EQ(control.WordAt(2), std::make_pair(qsizetype(2), qsizetype(3)));
  EXPECT_EQ(control.WordAt(6), std::make_pair(qsizetype(5), qsizetype(8)));
  // No character follows the last position, so it takes the run that ends there.
  EXPECT_EQ(control.WordAt(8), std::make_pair(qsizetype(5), qsizetype(8)));
}

// What each operation reports: the widget applies these records alone.
TEST(LineControl, ChangeRecords) {
  LineControl control = Start(QStringLiteral("12[34]"));
  // Must come before the edits: the removed text is copied into the record only while this is on.
  control.ReportRemoved(true);
  // The key replaces the selected 34, so the record gives place 2, one unit inserted and 34
  // removed, and the text is then 12X.
  LineChange typed = control.Type(QStringLiteral("x"));
  EXPECT_TRUE(typed.text);
  EXPECT_TRUE(typed.edited);
  EXPECT_FALSE(typed.rewritten);
  EXPECT_EQ(typed.at, 2);
  EXPECT_EQ(typed.inserted, 1);
  EXPECT_EQ(typed.removed, QStringLiteral("34"));
  EXPECT_TRUE(typed.cursor);
  EXPECT_TRUE(typed.selection);

  const LineChange moved = control.Left(false);
  EXPECT_FALSE(moved.text);
  EXPECT_TRUE(moved.cursor);
  // The old position is 3, behind the X; with it the place the cursor has left is known as well as
  // the new one.
  EXPECT_EQ(moved.old_cursor, 3);
  EXPECT_FALSE(moved.selection);

  const LineChange written = control.SetText(QStringLiteral("abc"));
  EXPECT_TRUE(written.text);
  // A program write reports itself as rewritten and not as edited, the opposite of a key. That
  // keeps the program's texts apart from the user's.
  EXPECT_TRUE(written.rewritten);
  EXPECT_FALSE(written.edited);
  // The whole old text counts as removed, not just the part that differs.
  EXPECT_EQ(written.removed, QStringLiteral("12X"));
  EXPECT_EQ(control.Text(), QStringLiteral("ABC"));

  EXPECT_FALSE(control.SetText(QStringLiteral("ABC")).Any()) << "the same text changes nothing";
  // An empty key text, such as a key without a character gives, must not report a change.
  EXPECT_FALSE(control.Type(QString()).Any());
  control.ReportRemoved(false);
  control.SelectAll();
  // The text is deleted all the same; only the copy of it is left out of the record.
  EXPECT_TRUE(control.DeleteSelection().removed.isEmpty()) << "nothing copied unless asked";
}

}  // namespace
