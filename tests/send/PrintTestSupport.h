#pragma once

#include "page/core/Page.h"
#include "platform/core/PrinterService.h"
#include "send/ui/PrintDialog.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// A print dialog that answers at once instead of waiting for the user: it
// prints (on the printer the command chose, or on one it picks like a user
// would, or into a PDF file) or it cancels. Everything else is the real
// printing path: the printer the command set up and the pages it paints.
class AnsweringPrintDialog : public PrintDialog
{
public:
    enum class Answer { Print, Cancel };

    // What the command handed to the dialog.
    struct Call
    {
        QString jobTitle;
        QString printerName; // the printer the dialog started on
        QString caption;
        bool parentVisible = false;
    };

    struct Options
    {
        Answer answer = Answer::Print;
        QString choosePrinter; // non-empty: the user picks this printer
        QString pdfPath;       // non-empty: printed into this PDF file instead
    };

    explicit AnsweringPrintDialog(Options options);

    bool exec(QPrinter& printer, const PagePainter& paint, const QString& caption,
              QWidget* parent) override;

    // Shared with the test, which keeps it after handing the dialog over.
    std::shared_ptr<std::vector<Call>> calls = std::make_shared<std::vector<Call>>();

private:
    Options m_options;
};

// Printers the test lists, the first current unless told otherwise.
class ListedPrinters : public PrinterService
{
public:
    explicit ListedPrinters(QStringList names) : m_names(std::move(names))
    {
        m_current = m_names.value(0);
    }
    QStringList printerNames() const override { return m_names; }
    QString currentName() const override { return m_current; }
    void makeCurrent(const QString& name) override
    {
        if (m_names.contains(name))
            m_current = name;
    }

private:
    QStringList m_names;
    QString m_current;
};

namespace printtest {
// The number box text and the print job title it gives, with and without
// a number.
struct JobTitleCase
{
    QString numberText;
    QString title;
};
std::vector<JobTitleCase> JobTitleCases();

// The document the printing tests print: a 5 by 5 inch fax page at 204 x 98
// dpi with a black 2 by 2 inch square in its middle, and a 5 by 5 inch page
// at 200 dpi whose left half is black.
std::vector<Page> TwoPageDocument();
// Checks a printout of TwoPageDocument(): two sheets, the square square and
// 2 inches wide, the half page 2.5 by 5 inches, each centred on its sheet.
void ExpectTwoPagePrintout(const QString& pdfPath);
// The dark rectangle of a printed page, measured at this many dots per inch.
constexpr int kRasterDpi = 50;

// The number of pages of a PDF file (pdfinfo); -1 when it cannot be read.
int PdfPageCount(const QString& pdfPath);
// The PDF's pages as grey images at dpi (pdftoppm); empty on failure.
std::vector<QImage> RasterisePdf(const QString& pdfPath, int dpi);
// The smallest rectangle holding every dark pixel (grey below 128).
QRect DarkBounds(const QImage& grey);
// The share of dark pixels inside the rectangle, 0 to 1.
double Darkness(const QImage& grey, const QRect& area);
} // namespace printtest
