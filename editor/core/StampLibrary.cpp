/*
 * Finds, names, reads and creates the stamp pictures of a stamps folder. Names pass through
 * IsStampFileName when a folder is listed, and through CheckStampName before a stamp is saved.
 * ReadStamp loads the first picture of a PCX or DCX file through PcxReader and other formats
 * through QImageReader. It records a resolution only when the file carries one, and PrintedSize
 * uses that resolution to scale the stamp to the page. StarterStamp draws the default stamps that
 * WriteStarterStamps stores in a new folder.
 */
#include "editor/core/StampLibrary.h"

#include "document/core/PcxReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
// The list is looked up as "|" + extension + "|", so that a part of an
// extension (".g", ".if") never matches.
const QLatin1String kStampExtensions("|.gif|.tif|.pcx|.png|.bmp|.tga|.jpg|.dcx|");
// Dividing dots per metre by this gives dots per inch: 11811 dots per metre is 300 dpi.
constexpr double kInchesPerMetre = 39.3700787;

// Translations are looked up in the StampLibrary context.
QString tr(const char* text)
{
    return QCoreApplication::translate("StampLibrary", text);
}

int Dpi(int dotsPerMetre)
{
    // The result is rounded to the nearest whole dot per inch.
    return static_cast<int>(std::lround(dotsPerMetre / kInchesPerMetre));
}

// Qt gives every picture a resolution, also when its file has none; the
// default a fresh image gets then means "none".
bool HasOwnResolution(const QImage& image)
{
    // A fresh image carries Qt's default resolution, so any other value came from the file.
    const QImage fresh(1, 1, QImage::Format_ARGB32);
    return image.dotsPerMeterX() != fresh.dotsPerMeterX() ||
           image.dotsPerMeterY() != fresh.dotsPerMeterY();
}
} // namespace

namespace StampLibrary {

bool IsStampFileName(const QString& fileName)
{
    // Only the part after the last dot counts. "a.b.TIF" gives "tif", which is found as "|.tif|";
    // "a.tiff" looks for "|.tiff|" and fails.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix.isEmpty())
        return false;
    return QString(kStampExtensions).contains(QLatin1String("|.") + suffix + QLatin1Char('|'));
}

QString StampsFolderFor(const QString& userSettingsFolder, const QString& settingsFileName)
{
    // The user settings folder is used only when it is given and exists as a folder.
    const QString base = !userSettingsFolder.isEmpty() && QFileInfo(userSettingsFolder).isDir()
                             ? userSettingsFolder
                             : QFileInfo(settingsFileName).absolutePath();
    return QDir(base).filePath(QStringLiteral("Stamps")) + QLatin1Char('/');
}

QStringList ListStampFiles(const QString& folder)
{
    QStringList names;
    // The iterator lists the folder as the file system gives it, unsorted.
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        entries.next();
        const QString name = entries.fileName();
        // Hidden and system files are included; only the extension decides.
        if (IsStampFileName(name))
            names << name;
    }
    return names;
}

Status CheckStampName(const QString& name)
{
    const auto refuse = [&name] {
        return Status::failure(
            tr("The stamp name \"%1\" is not a plain file name: a stamp is kept in the stamps "
               "folder, so its name may hold no folder, no drive and no \"..\".")
                .arg(name));
    };
    // A separator or a drive colon could take the written file out of the folder; a NUL is refused
    // as well.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')) || name.contains(QChar(0)))
        return refuse();
    // A name that is only "." or ".." names a folder itself; "..x" passes, since it cannot climb.
    if (name == QLatin1String("..") || name == QLatin1String("."))
        return refuse();
    return Status::success();
}

Result<StampPicture> ReadStamp(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    // A PCX or DCX file goes through the program's own reader, which returns a list of pictures;
    // the stamp takes the first one with its dpi.
    if (suffix == QLatin1String("pcx") || suffix == QLatin1String("dcx")) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return Status::failure(tr("Cannot read \"%1\": %2")
                                       .arg(QDir::toNativeSeparators(path), file.errorString()));
        Result<std::vector<PcxPicture>> read = PcxReader::read(file.readAll());
        if (!read.ok())
            return Status::failure(tr("Cannot read \"%1\": %2")
                                       .arg(QDir::toNativeSeparators(path), read.status().text()));
        const PcxPicture& first = read.value().front();
        return StampPicture{first.image, first.dpiX, first.dpiY};
    }
    QImageReader reader(path);
    // Stamps are named by their extension, but a file whose content is
    // another format than its name says is still read.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    // A null image means reading failed, and the reader's errorString gives the reason.
    if (image.isNull())
        return Status::failure(
            tr("Cannot read \"%1\": %2").arg(QDir::toNativeSeparators(path), reader.errorString()));
    StampPicture picture;
    // The dpi stays 0 when the file gives none, so PrintedSize leaves the stamp unscaled.
    if (HasOwnResolution(image)) {
        picture.dpiX = Dpi(image.dotsPerMeterX());
        picture.dpiY = Dpi(image.dotsPerMeterY());
    }
    picture.image = std::move(image);
    return picture;
}

QSize PrintedSize(QSize stampPixels, int stampDpiX, int stampDpiY, int pageDpiX, int pageDpiY)
{
    // Example: a 600×300 stamp at 300 dpi on a 200 dpi page gives 400×200. The 64-bit product
    // keeps large sizes from overflowing before the division.
    if (stampDpiX <= 0 || stampDpiY <= 0 || pageDpiX <= 0 || pageDpiY <= 0)
        return stampPixels;
    return {static_cast<int>(qint64(pageDpiX) * stampPixels.width() / stampDpiX),
            static_cast<int>(qint64(pageDpiY) * stampPixels.height() / stampDpiY)};
}

QImage StarterStamp(const QString& word)
{
    // A bold word in a double frame, about 1.1 cm high on paper.
    QFont font(QStringLiteral("Sans Serif"));
    font.setBold(true);
    font.setPixelSize(96);
    const QFontMetrics metrics(font);
    const int pen = 10;
    const int margin = 36;
    // The width fits the word plus a margin and a frame on both sides; the height fits one line
    // plus the margins.
    const QSize size(metrics.horizontalAdvance(word) + 2 * margin + 2 * pen,
                     metrics.height() + 2 * margin);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // 300 dpi gives lround(300 × 39.37) = 11811 dots per metre.
    const int dotsPerMetre = static_cast<int>(std::lround(kStarterStampDpi * kInchesPerMetre));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QPen(Qt::black, pen));
    // The outer frame is 10 wide and inset by its own width. The inner frame is a third as thick,
    // lies 26 pixels in and has a smaller corner radius.
    painter.drawRoundedRect(QRectF(image.rect()).adjusted(pen, pen, -pen, -pen), 18, 18);
    painter.setPen(QPen(Qt::black, pen / 3));
    painter.drawRoundedRect(
        QRectF(image.rect()).adjusted(2.6 * pen, 2.6 * pen, -2.6 * pen, -2.6 * pen), 10, 10);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, word);
    // The painter is ended before the image is returned.
    painter.end();
    return image;
}

Status WriteStarterStamps(const QString& folder)
{
    const QStringList words = {QStringLiteral("URGENT"), QStringLiteral("CONFIDENTIAL"),
                               QStringLiteral("COPY")};
    for (const QString& word : words) {
        const QString path = QDir(folder).filePath(word + QStringLiteral(".png"));
        // An existing file of that name, whether the user's own or an earlier starter, is left
        // alone.
        if (QFileInfo::exists(path))
            continue;
        QImageWriter writer(path, "png");
        // The first failed write stops the loop; stamps already written stay in place.
        if (!writer.write(StarterStamp(word)))
            return Status::failure(tr("Cannot write \"%1\": %2")
                                       .arg(QDir::toNativeSeparators(path), writer.errorString()));
    }
    return Status::success();
}

} // namespace StampLibrary
