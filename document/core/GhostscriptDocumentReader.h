#pragma once

#include "document/core/DocumentReader.h"

#include <QImage>
#include <QString>

// PDF and PostScript documents. Ghostscript renders them, in a process of its
// own with -dSAFER, limits on memory and processor time and a wall-clock
// limit: a damaged or hostile file can only make that process fail or be
// killed, never the editor hang or crash. Every page comes back at fax fine
// resolution (204 x 196 dpi) on the fax line (1728 pixels wide, the printed
// page centred on it) and reduced to black and white as the fax image reduces.
class GhostscriptDocumentReader : public DocumentReader
{
public:
    struct Limits
    {
        // How long the reading may wait for Ghostscript in all; the time the
        // pages spend being reduced and handed over does not count.
        int wallClockMs = 60'000;
        int cpuSeconds = 60;
        qint64 memoryBytes = qint64(1) << 30;
    };

    static constexpr int kFaxDpiX = 204;
    static constexpr int kFaxDpiY = 196;
    static constexpr int kFaxLineWidth = 1728;

    GhostscriptDocumentReader() = default;
    explicit GhostscriptDocumentReader(Limits limits) : m_limits(limits) {}

    Result<std::vector<Page>> read(const QString& path) const override;
    // Pages come as Ghostscript renders them, first page first: each is
    // reduced and handed over while the next one is rendered.
    Status readEach(const QString& path, const PageReceiver& receive) const override;

    // A page rendered at fax resolution, placed on the fax line: a narrower
    // page is centred with white on both sides, one a little wider (US Letter
    // is 1734 pixels) loses the same few pixels on both sides, and anything
    // wider is scaled down to the line. A 1-bit page (index 0 white) that is
    // not scaled stays 1-bit; anything else comes back in grey.
    static QImage PlaceOnFaxLine(const QImage& page);

    // The program that renders; empty when Ghostscript is not installed.
    static QString ProgramPath();

private:
    Limits m_limits;
};
