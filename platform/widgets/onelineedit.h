#pragma once

class QWidget;

// No one-line edit of the window (or below it) ever holds a line break: a
// text that would bring one (a paste, a drop, setText) keeps what comes
// before its first CR, LF or NUL; the text that stood after the cursor
// stays. Pasting "a@b.example" + line end + more lines keeps "a@b.example".
// Qt leaves such breaks in place, and they would end up in the settings.
void keepEditsOneLine(QWidget* window);
