/*
 * Places a scanned fax page on a printer sheet and names the print job. The page is converted from
 * its own dpi to device units, shrunk to the printable area when too large, centred on the sheet,
 * then moved back inside the printable area.
 */
#include "send/core/PrintLayout.h"

#include "page/core/PageParameters.h"

#include <algorithm>

namespace {
double UsableDpi(int dpi)
{
    return dpi > 0 ? dpi : PageParameters::kDefaultDpi;
}

// Moves the span [start, start + length) inside [low, high) where it fits.
double KeepInside(double start, double length, double low, double high)
{
    // Example: start 90, length 20, range 10 to 100 gives 80. When the span is longer than the
    // range, low wins.
    if (start + length > high)
        start = high - length;
    return std::max(start, low);
}
} // namespace

QString PrintJobTitle(const QString& faxNumberText)
{
    return QStringLiteral("Quillon - ") + faxNumberText;
}

QRectF PlacePageOnSheet(QSize pixels, int dpiX, int dpiY, const QSizeF& sheet,
                        const QRectF& printable, double deviceDpiX, double deviceDpiY)
{
    if (pixels.isEmpty() || printable.isEmpty())
        return {};
    // Pixels over dpi give inches, times device dpi gives device units: 1728 px at 204 dpi on a
    // 600 dpi device is about 5082.
    QSizeF size(pixels.width() / UsableDpi(dpiX) * deviceDpiX,
                pixels.height() / UsableDpi(dpiY) * deviceDpiY);
    // Capped at 1, so small pages are never enlarged. One factor for both axes keeps the aspect.
    const double shrink =
        std::min({1.0, printable.width() / size.width(), printable.height() / size.height()});
    size *= shrink;
    const double left = KeepInside((sheet.width() - size.width()) / 2, size.width(),
                                   printable.left(), printable.right());
    const double top = KeepInside((sheet.height() - size.height()) / 2, size.height(),
                                  printable.top(), printable.bottom());
    return {QPointF(left, top), size};
}
