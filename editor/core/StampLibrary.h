#pragma once

#include "foundation/core/Status.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

// The stamps folder and its files: which files count as stamps, where the
// folder lies, the names a user may give a stamp, reading a stamp with its
// resolution, and the size and place a dropped stamp takes on the page.
namespace StampLibrary {

// A stamp's extension, compared in lower case, is one of a fixed few
// (".gif", ".tif", ".pcx", ".png", ".bmp", ".tga", ".jpg", ".dcx"): ".jpeg",
// ".tiff" and names without an extension are not stamps.
bool IsStampFileName(const QString& fileName);

// The stamps folder, with a trailing separator: "Stamps" in the per-user
// settings folder when that folder exists, else beside the settings file.
QString StampsFolderFor(const QString& userSettingsFolder, const QString& settingsFileName);

// The stamp files of the folder, in the order the file system lists them.
QStringList ListStampFiles(const QString& folder);

// Whether a name typed for "Save Layer as Stamp" keeps the file inside the
// stamps folder: no path separator, no ".." climbing, no drive or root.
// Returns the reason for refusing it, or success. An empty name is allowed
// (it writes ".tif").
Status CheckStampName(const QString& name);
// Entry point for fuzzing.
inline bool isAcceptedStampName(const QString& name)
{
    return CheckStampName(name).ok();
}

// A stamp as read from its file: the first picture and its resolution in
// dots per inch (0 when the file gives none).
struct StampPicture
{
    QImage image;
    int dpiX = 0;
    int dpiY = 0;
};
Result<StampPicture> ReadStamp(const QString& path);

// The size a stamp is shown at so that it keeps its printed size on the
// page. A stamp or page without a resolution (or with 0) is not scaled.
QSize PrintedSize(QSize stampPixels, int stampDpiX, int stampDpiY, int pageDpiX, int pageDpiY);

// The stamps a new user finds in a new folder: "URGENT", "CONFIDENTIAL" and
// "COPY", black on transparent at 300 dots per inch. Each is written only
// when no file of its name is there. Returns the first failure.
Status WriteStarterStamps(const QString& folder);
// The picture of one starter stamp.
QImage StarterStamp(const QString& word);
constexpr int kStarterStampDpi = 300;

} // namespace StampLibrary
