#pragma once

#include <QList>
#include <QString>

class QPrinter;

// Makes the printer write a PDF file at 720 dpi whose printable area is
// `height` points high, wide enough for any row the body memo shows, and
// pdfMargin points in from the paper's left and top edges: one 8-point row is
// 80 pixels, and 100 points hold 13 rows.
inline constexpr double pdfMargin = 10;
void preparePdf(QPrinter& printer, const QString& file, double height = 100);

// What a PDF shows, read back with pdftotext: the rows of every page, with
// the position of each row's first word in points from the page's top-left.
struct PrintedRow {
    QString text; // the row's words joined by one blank
    double x = 0;
    double y = 0; // top of the row's text
};
using PrintedPage = QList<PrintedRow>;

QList<PrintedPage> readPrintedPages(const QString& pdfPath);

// Just the texts of every page.
QList<QStringList> printedTexts(const QList<PrintedPage>& pages);
