#pragma once

#include <QString>

// The text of the "&About" box. Rows are separated by a lone CR, which the
// message boxes show as line breaks. (Help opens the manual, docs/manual.)
QString aboutText();
