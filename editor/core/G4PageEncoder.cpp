/*
 * Encodes one page into a single compressed strip by writing it to an in-memory TIFF and reading
 * it back. writePage packs the page's rows into one strip, and libtiff compresses it with the
 * layout that SetGroup4Layout sets. A second handle then reopens the same memory file, and
 * readStrip copies out the stored strip bytes. The writer lives in its own block, so its handle is
 * released before the reader opens the file.
 */
#include "editor/core/G4PageEncoder.h"

#include "editor/core/BilevelPacker.h"
#include "editor/core/FaxBilevel.h"
#include "editor/core/Group4Layout.h"
#include "editor/core/MemoryTiff.h"
#include "editor/core/TiffHandle.h"
#include "editor/core/TiffMessageCapture.h"

#include <QCoreApplication>

#include <tiffio.h>
#include <vector>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("G4PageEncoder", text);
}

bool writePage(TIFF* tiff, const QImage& page)
{
    // A page already at one bit per pixel is used as it is; any other depth is first reduced by
    // ToFaxBilevel.
    const QImage image = page.depth() == 1 ? page : ToFaxBilevel(page);
    const BilevelPacker packer(image, BilevelPacker::TwoColours::MapDarkerToBlack);
    const size_t rowBytes = static_cast<size_t>(packer.packedBytesPerRow());
    // The page is written as one strip, so every packed row sits back to back in one buffer of
    // rowBytes times height.
    std::vector<uchar> strip(rowBytes * static_cast<size_t>(packer.height()));
    for (int y = 0; y < packer.height(); ++y)
        packer.packRow(y, strip.data() + rowBytes * static_cast<size_t>(y));

    const auto height = static_cast<uint32_t>(image.height());
    // Rows per strip equals the height, so strip 0 is the only strip; TIFFWriteEncodedStrip
    // returns -1 when it fails.
    return SetGroup4Layout(tiff, static_cast<uint32_t>(image.width()), height, height) &&
           TIFFWriteEncodedStrip(tiff, 0, strip.data(), static_cast<tmsize_t>(strip.size())) >= 0 &&
           TIFFWriteDirectory(tiff) == 1;
}

QByteArray readStrip(TIFF* tiff)
{
    // This is the stored, compressed size of strip 0; zero or less means there is nothing to read.
    const tmsize_t size = TIFFRawStripSize(tiff, 0);
    if (size <= 0)
        return {};
    QByteArray data(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (TIFFReadRawStrip(tiff, 0, data.data(), size) != size)
        return {};
    return data;
}

} // namespace

Result<QByteArray> G4PageEncoder::encode(const QImage& image)
{
    if (image.isNull())
        return Status::failure(tr("the page is empty."));
    TiffMessageCapture capture;
    MemoryTiff file;
    {
        const TiffHandle writer(file.open("w", capture));
        if (!writer || !writePage(writer.get(), image))
            return Status::failure(
                tr("the page could not be encoded (%1).").arg(capture.errorText()));
    }
    const TiffHandle reader(file.open("r", capture));
    const QByteArray strip = reader ? readStrip(reader.get()) : QByteArray();
    // libtiff can report an error through the capture without any call failing, so both the
    // capture and the strip are checked.
    if (strip.isEmpty() || capture.hasErrors())
        return Status::failure(tr("the page could not be encoded (%1).").arg(capture.errorText()));
    return strip;
}
