#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// The print dialog the print command runs: it previews the pages, lets the
// user choose the printer and the page layout, and on confirmation prints
// all pages through `paint` as one job on `printer`. The desktop uses the
// preview dialog below; a test answers without showing a modal window.
class PrintDialog
{
public:
    // Paints every page of the document on the device, one sheet each.
    using PagePainter = std::function<void(QPrinter* printer)>;

    virtual ~PrintDialog() = default;

    // True when the user printed.
    virtual bool exec(QPrinter& printer, const PagePainter& paint, const QString& caption,
                      QWidget* parent) = 0;

protected:
    PrintDialog() = default;
    PrintDialog(const PrintDialog&) = default;
    PrintDialog& operator=(const PrintDialog&) = default;
};

// Qt's print preview: every page at its printed size, the page set-up, and
// its Print button, which asks for the printer and prints.
class PreviewPrintDialog : public PrintDialog
{
public:
    bool exec(QPrinter& printer, const PagePainter& paint, const QString& caption,
              QWidget* parent) override;
};
