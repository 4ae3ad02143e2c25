#pragma once

#include <QRectF>
#include <QSize>
#include <QString>

// How the editor's document goes to paper: the job's title and where each
// page lands on a sheet.

// The title of the print job: the product and the whole text of the fax
// number box, comment included, so the job can be told apart in the queue.
QString PrintJobTitle(const QString& faxNumberText);

// The rectangle a page of `pixels` scanned at dpiX by dpiY takes on a sheet,
// in the device's own units (deviceDpiX by deviceDpiY per inch), with the
// sheet's corner at 0,0. The page keeps its physical size, so a 204 x 98 dpi
// fax page is as tall on paper as it was on the fax machine, and is centred
// on the sheet. A page larger than the printable area is shrunk to fit it,
// keeping its aspect; a page that would cross an uneven margin is moved
// inside it. A resolution of zero or less counts as the default 200 dpi.
QRectF PlacePageOnSheet(QSize pixels, int dpiX, int dpiY, const QSizeF& sheet,
                        const QRectF& printable, double deviceDpiX, double deviceDpiY);
