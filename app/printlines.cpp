#include "app/printlines.h"

#include "platform/error.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

constexpr int fontPoints = 8;

// Not owned: whoever sets it keeps the printer alive until it is reset to nullptr.
QPrinter* replacedDefault = nullptr;

QString printerName(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : printer.printerName();
}

} // namespace

int printLinePitch(const QPrinter& printer)
{
    // A point is 1/72 inch: at 600 dpi, 8 * 600 / 72 = 66.67 gives 67 pixels.
    return qRound(fontPoints * printer.logicalDpiY() / 72.0);
}

void PrintLines(const QStringList& lines, QPrinter& printer)
{
    printer.setDocName(QString());
    QPainter painter;
    if (!painter.begin(&printer))
        throw AppError(withFileName("Unable to start printing on %s", printerName(printer)));

    // The font is sized for the printer, not for the screen.
    QFont font(QFontDatabase::systemFont(QFontDatabase::GeneralFont), &printer);
    font.setPointSize(fontPoints);
    painter.setFont(font);
    const int ascent = QFontMetrics(font, &printer).ascent();
    const int pitch = printLinePitch(printer);
    const int pageLength = printer.height();

    int y = 0;
    bool pageFull = false;
    for (const QString& line : lines) {
        // The next page starts only when there is a row to put on it, so a
        // body that fills its last page exactly leaves no blank sheet.
        if (pageFull) {
            if (!printer.newPage()) {
                painter.end();
                throw AppError(withFileName("Unable to start a new page on %s", printerName(printer)));
            }
            y = 0;
            pageFull = false;
        }
        // drawText() takes the baseline, so the ascent is added to keep the first row's top inside
        // the page.
        painter.drawText(0, y + ascent, line);
        y += pitch;
        // With a pitch of 67 and a page 200 high, rows start at 0, 67 and 134; then y is 201 and
        // the page is full.
        pageFull = y >= pageLength;
    }
    painter.end();
}

void PrintLines(const QStringList& lines)
{
    if (replacedDefault) {
        PrintLines(lines, *replacedDefault);
        return;
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        throw AppError(QStringLiteral("No default printer is installed"));
    QPrinter printer(info, QPrinter::HighResolution);
    PrintLines(lines, printer);
}

void setDefaultPrinter(QPrinter* printer)
{
    replacedDefault = printer;
}
