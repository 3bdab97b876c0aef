// The accessible interface of the window's fields: the text, the cursor and
// the selection for screen readers and other assistive tools, and the edits
// they may make, as a line edit offers them.
#pragma once

namespace zembra::ui {

// Registers the fields' interface with Qt's accessibility; once per process.
void InstallFieldAccessibility();

}  // namespace zembra::ui
