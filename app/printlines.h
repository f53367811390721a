#pragma once

#include <QStringList>

class QPrinter;

// Prints the lines as one job: one column from the top-left of the printable
// area, each row one 8-point line below the last. A page ends after the row
// that reaches or passes its bottom; that row is drawn whole. Throws AppError
// when the job cannot be started or a page cannot be added.
void PrintLines(const QStringList& lines, QPrinter& printer);

// The same on the system's default printer, without a print dialog. Throws
// AppError when no printer is installed.
void PrintLines(const QStringList& lines);

// Puts a printer of the caller's in the default printer's place until it is
// called again with nullptr; the tests print to PDF files this way.
void setDefaultPrinter(QPrinter* printer);

// Height of one printed row in device pixels: 8 points at the printer's
// vertical resolution.
int printLinePitch(const QPrinter& printer);
