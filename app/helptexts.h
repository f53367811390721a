#pragma once

#include <QString>

// The texts of the "&Help" and "&About" boxes. Rows are separated by a lone
// CR, which the message boxes show as line breaks.
QString helpText();
QString aboutText();
