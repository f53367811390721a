#pragma once

#include <QStringList>

// The command line of `skyvane`: the command, its options and its help, in
// the GNU style (--long-option VALUE or --long-option=VALUE, --help,
// --version). Returns the program's exit code.
int runCommandLine(const QStringList& arguments);
