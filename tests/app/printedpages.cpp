/*
 * Gives print tests a view of what really reached the paper: one function points a printer at a
 * PDF file, another runs pdftotext on that file and turns its XML into pages of rows, and a third
 * drops the positions. The print job must have ended before the PDF is read back. Trouble with the
 * tool or its output is recorded as a test failure, not thrown, so callers still get a list and
 * should check its size.
 */
#include "tests/app/printedpages.h"

#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

void preparePdf(QPrinter& printer, const QString& file, double height)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(720);
    // The paper is the printable height plus a margin above and below: a height of 100 gives a
    // sheet 120 points high.
    printer.setPageLayout(QPageLayout(QPageSize(QSizeF(1000, height + 2 * pdfMargin), QPageSize::Point),
                                      QPageLayout::Portrait, QMarginsF(pdfMargin, pdfMargin, pdfMargin, pdfMargin),
                                      QPageLayout::Point));
}

QList<PrintedPage> readPrintedPages(const QString& pdfPath)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    // A tool that could not start, or still runs after 30 seconds, fails the wait.
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << pdfPath.toStdString() << ": "
                      << tool.readAllStandardError().toStdString();
        return {};
    }
    QList<PrintedPage> pages;
    QXmlStreamReader xml(tool.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            // Appended before any word is seen, so an empty page still counts as a page.
            pages.append(PrintedPage());
        } else if (xml.name() == QLatin1String("word") && !pages.isEmpty()) {
            // The attributes must be taken first, since readElementText moves the reader on to the
            // word's end tag.
            const double x = xml.attributes().value("xMin").toDouble();
            const double y = xml.attributes().value("yMin").toDouble();
            const QString word = xml.readElementText();
            PrintedPage& page = pages.last();
            // Words of one row share their top.
            if (!page.isEmpty() && qAbs(page.last().y - y) < 0.5)
                page.last().text += QLatin1Char(' ') + word;
            else
                page.append({word, x, y});
        }
    }
    if (xml.hasError())
        ADD_FAILURE() << "unreadable pdftotext output: " << xml.errorString().toStdString();
    return pages;
}

QList<QStringList> printedTexts(const QList<PrintedPage>& pages)
{
    QList<QStringList> result;
    for (const PrintedPage& page : pages) {
        QStringList texts;
        for (const PrintedRow& row : page)
            texts.append(row.text);
        result.append(texts);
    }
    return result;
}
