// The error box: how an error that escapes a handler, or start-up, is shown.
#pragma once

#include <string_view>

#include <QString>

class QWidget;

namespace zembra::ui {

// The text the box shows for an error message (UTF-8), by the rule of
// form/error_text.h: "." appended unless the message is empty or ends in "."
// or a byte below it.
QString ErrorBoxText(std::string_view utf8_message);

// Shows `text` in a box captioned with the application's display name
// ("Zembra"), with the error icon and one OK button, modal for the whole
// program; returns when the user presses OK. An always-on-top `parent` does
// not cover the box: the box belongs to it and stands above it.
void ShowErrorBox(QWidget* parent, const QString& text);

}  // namespace zembra::ui
