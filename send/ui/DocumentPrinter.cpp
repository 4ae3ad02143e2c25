/*
 * Prints pages through a print dialog. print() refuses with an error when no printer is listed.
 * Otherwise it builds a high-resolution QPrinter on the start printer and lets the dialog call
 * paintPages through a callback. After a successful print, the printer that was used becomes the
 * current one. The printer list comes from an injected PrinterService, or from a QtPrinterService
 * this object owns.
 */
#include "send/ui/DocumentPrinter.h"

#include "foundation/core/Prompter.h"
#include "platform/ui/QtPrinterService.h"
#include "send/core/PrintLayout.h"
#include "send/ui/PrintDialog.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

DocumentPrinter::DocumentPrinter(PrinterService* printers, Prompter& prompter)
    : m_prompter(prompter), m_dialog(std::make_unique<PreviewPrintDialog>())
{
    setPrinters(printers);
}

DocumentPrinter::~DocumentPrinter() = default;

void DocumentPrinter::setDialog(std::unique_ptr<PrintDialog> dialog)
{
    m_dialog = std::move(dialog);
}

void DocumentPrinter::setPrinters(PrinterService* printers)
{
    // A null service falls back to the owned QtPrinterService, created on first need and reused on
    // later null calls, so m_printers is set after construction.
    if (!printers) {
        if (!m_ownPrinters)
            m_ownPrinters = std::make_unique<QtPrinterService>();
        printers = m_ownPrinters.get();
    }
    m_printers = printers;
}

QString DocumentPrinter::noPrinterText()
{
    return tr("No printer is installed. Add a printer in the system's printer settings, "
              "then print again.");
}

QString DocumentPrinter::startPrinterName() const
{
    // A system without a default printer still prints on the first it lists.
    const QString current = m_printers->currentName();
    // print() checks that the list is not empty before calling this, so value(0) yields a real
    // name.
    return current.isEmpty() ? m_printers->printerNames().value(0) : current;
}

bool DocumentPrinter::print(const std::vector<Page>& pages, const QString& jobTitle,
                            const QString& caption, QWidget* parent)
{
    if (m_printers->printerNames().isEmpty()) {
        m_prompter.showError(noPrinterText());
        return false;
    }
    QPrinter printer(QPrinterInfo::printerInfo(startPrinterName()), QPrinter::HighResolution);
    printer.setDocName(jobTitle);
    printer.setPrintRange(QPrinter::AllPages);
    const bool printed = m_dialog->exec(
        printer, [&pages](QPrinter* device) { paintPages(*device, pages); }, caption, parent);
    // A printer without a name is not stored, so the current printer stays as it was.
    if (printed && !printer.printerName().isEmpty())
        m_printers->makeCurrent(printer.printerName());
    return printed;
}

void DocumentPrinter::paintPages(QPrinter& printer, const std::vector<Page>& pages)
{
    QPainter painter(&printer);
    // When the printer cannot be started the pages are skipped without a message.
    if (!painter.isActive())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The painter's origin is the corner of the printable area; the pages
    // are placed on the whole sheet.
    const QRectF sheet = printer.paperRect(QPrinter::DevicePixel);
    const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
    // With the origin moved from the printable corner to the sheet corner, targets are given in
    // sheet coordinates: with the printable area at (100,100), a target at (100,100) lands on the
    // printable corner.
    painter.translate(-printable.topLeft());
    bool first = true;
    for (const Page& page : pages) {
        // A new sheet goes before every page but the first, so N pages use N sheets with no
        // trailing blank one.
        if (!first)
            printer.newPage();
        first = false;
        const QImage& image = page.image();
        if (image.isNull())
            continue; // a page that cannot be decoded prints as a blank sheet
        // The page's own resolution and the printer's logical one turn pixels into sheet size,
        // e.g. 1728 pixels at 204 dpi is about 8.5 inches wide.
        const QRectF target =
            PlacePageOnSheet(image.size(), page.parameters().dpiX, page.parameters().dpiY,
                             sheet.size(), printable, printer.logicalDpiX(), printer.logicalDpiY());
        painter.drawImage(target, image);
    }
}
