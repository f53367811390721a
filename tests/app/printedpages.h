#pragma once

#include <QList>
#include <QString>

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
