#include "fax/core/FaxImage.h"

#include "codec/core/BilevelPacker.h"
#include "codec/core/Group4Layout.h"
#include "codec/core/TiffHandle.h"
#include "codec/core/TiffMessageCapture.h"
#include "fax/core/FaxBilevel.h"
#include "fax/core/G4PageEncoder.h"
#include "foundation/core/ParallelWork.h"
#include "page/core/PageLimits.h"
#include "page/core/PageList.h"
#include "page/core/PixelFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// TIFF's PageNumber tag holds 16-bit numbers.
constexpr size_t kMaxPages = std::numeric_limits<uint16_t>::max();
const QString kTemporarySuffix = QStringLiteral(".XXXXXX.part");
constexpr double kInchesPerMetre = 39.3700787;

QString tr(const char* text)
{
    return QCoreApplication::translate("FaxImage", text);
}

QString failureText(const QString& path, const QString& reason)
{
    return tr("Cannot write the fax image \"%1\": %2").arg(QDir::toNativeSeparators(path), reason);
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString withLibraryDetail(const QString& reason, const TiffMessageCapture& capture)
{
    if (!capture.hasErrors())
        return reason;
    return reason + QStringLiteral(" (") + capture.errorText() + QLatin1Char(')');
}

int scaledLength(int length, int fromDpi, int toDpi)
{
    return qMax(1, static_cast<int>(std::lround(static_cast<double>(length) * toDpi / fromDpi)));
}

// The grey level below which a resampled 1-bit pixel is black. Reducing
// spreads a one-pixel stroke over neighbouring pixels as light grey, so the
// more a page shrinks the lighter the grey that still counts as ink; the
// paper itself stays pure white and never crosses it.
int inkThreshold(double scale)
{
    constexpr double kLightestInk = 0.9;
    if (scale >= 1.0)
        return BilevelPacker::kMiddleGrey;
    const double lightness = qMin(kLightestInk, 1.0 - scale / 3.0);
    return qMax(BilevelPacker::kMiddleGrey, static_cast<int>(lightness * 255.0));
}

// The page at another resolution, same physical size, same pixel format. A
// 1-bit page is scaled in grey and thresholded again, so that thin strokes
// survive a reduction.
QImage resample(const QImage& image, QSize size)
{
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: {
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8)
                                .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double scale = qMin(static_cast<double>(size.width()) / image.width(),
                                  static_cast<double>(size.height()) / image.height());
        return BilevelPacker::toMonoImage(grey, BilevelPacker::TwoColours::Threshold,
                                          inkThreshold(scale));
    }
    case QImage::Format_Indexed8:
        // Smoothing would make colours the palette does not have.
        return image.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    default:
        return ConvertToPixelFormat(
            image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), image.format());
    }
}

// The page's size at the output resolution, or an invalid size when the page
// is to keep its resolution: a page that claims an absurdly low resolution
// (a picture with broken metadata) would otherwise grow beyond any page.
QSize outputSize(const Page& page, int outputDpi)
{
    const PageParameters& parameters = page.parameters();
    if (page.isNull() || parameters.dpiX <= 0 || parameters.dpiY <= 0)
        return {};
    const QSize size(scaledLength(page.width(), parameters.dpiX, outputDpi),
                     scaledLength(page.height(), parameters.dpiY, outputDpi));
    if (static_cast<qint64>(size.width()) * size.height() > PageLimits::kMaxPagePixels)
        return {};
    return size;
}

int faxDpiDown(FaxGeometry geometry)
{
    return geometry == FaxGeometry::Normal ? kFaxNormalDpiDown : kFaxFineDpiDown;
}

// The page's size at fax resolution, its width brought down to the fax line
// when it is wider (the height in proportion), or an invalid size when the
// page cannot be measured or would grow beyond any page.
QSize faxSize(const Page& page, FaxGeometry geometry)
{
    const PageParameters& parameters = page.parameters();
    if (page.isNull() || parameters.dpiX <= 0 || parameters.dpiY <= 0)
        return {};
    double width = static_cast<double>(page.width()) * kFaxDpiAcross / parameters.dpiX;
    double height = static_cast<double>(page.height()) * faxDpiDown(geometry) / parameters.dpiY;
    if (width > kFaxLineWidth) {
        height *= kFaxLineWidth / width;
        width = kFaxLineWidth;
    }
    // Rows are cut, not rounded: a page must never come out longer than its
    // sheet, or a fax server takes an A4 page (3508 rows at 300 dpi, a hair
    // over 297 mm) for a longer one and resizes it.
    constexpr double kRoundingSlack = 1e-6;
    const QSize size(qMax(1, static_cast<int>(std::lround(width))),
                     qMax(1, static_cast<int>(std::floor(height + kRoundingSlack))));
    if (static_cast<qint64>(kFaxLineWidth) * size.height() > PageLimits::kMaxPagePixels)
        return {};
    return size;
}

bool hasFaxShape(const Page& page, FaxGeometry geometry)
{
    const PageParameters& parameters = page.parameters();
    return page.width() == kFaxLineWidth && parameters.dpiX == kFaxDpiAcross &&
           parameters.dpiY == faxDpiDown(geometry);
}

// The page in black and white on the fax line: resampled in its own colours,
// reduced there, then set in the middle of a white line.
QImage onFaxLine(const QImage& image, QSize size)
{
    const QImage bilevel = ToFaxBilevel(resample(image, size));
    QImage line(kFaxLineWidth, size.height(), QImage::Format_Mono);
    if (bilevel.isNull() || line.isNull())
        return {};
    line.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    line.fill(0);
    const int left = (kFaxLineWidth - size.width()) / 2;
    for (int y = 0; y < size.height(); ++y) {
        const uchar* from = bilevel.constScanLine(y);
        uchar* to = line.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            if (from[x >> 3] & (0x80 >> (x & 7))) {
                const int at = x + left;
                to[at >> 3] |= static_cast<uchar>(0x80 >> (at & 7));
            }
        }
    }
    return line;
}

// Brings a page to the fax geometry; false when it cannot be (no pixels,
// no resolution, absurd size), and then the page stays as it is.
bool applyGeometry(Page& page, PageParameters& parameters, FaxGeometry geometry)
{
    if (hasFaxShape(page, geometry) || !page.decode().ok())
        return hasFaxShape(page, geometry);
    const QSize size = faxSize(page, geometry);
    if (!size.isValid())
        return false;
    const QImage line = onFaxLine(page.image(), size);
    if (line.isNull())
        return false;
    page = Page(line, parameters);
    parameters = page.parameters();
    parameters.dpiX = kFaxDpiAcross;
    parameters.dpiY = faxDpiDown(geometry);
    return true;
}

void applyToPage(Page& page, const FaxImageOptions& options)
{
    if (options.geometry != FaxGeometry::AsPages) {
        PageParameters parameters = std::as_const(page).parameters();
        if (applyGeometry(page, parameters, options.geometry)) {
            parameters.compression = PageParameters::kCompressionCcittG4;
            parameters.bitsPerSample = 1;
            parameters.samplesPerPixel = 1;
            parameters.photometric = PageParameters::kPhotometricMinIsWhite;
            // A page already in shape keeps its stored strips.
            page.setParameters(std::move(parameters));
            return;
        }
    }
    PageParameters parameters = std::as_const(page).parameters();
    const bool otherResolution =
        parameters.dpiX != options.outputDpi || parameters.dpiY != options.outputDpi;
    // A page whose stored strips cannot be decoded stays as it is; writing
    // it refuses it with the reason.
    if (options.changeOutputDpi && options.outputDpi > 0 && otherResolution && page.decode().ok()) {
        const QSize size = outputSize(page, options.outputDpi);
        if (size.isValid()) {
            page = Page(resample(page.image(), size), parameters);
            parameters.dpiX = options.outputDpi;
            parameters.dpiY = options.outputDpi;
        }
    }
    parameters.compression = PageParameters::kCompressionCcittG4;
    parameters.bitsPerSample = 1;
    parameters.samplesPerPixel = 1;
    parameters.photometric = PageParameters::kPhotometricMinIsWhite;
    page.setParameters(std::move(parameters));
}

// What a page's directory states besides its data.
struct PageShape
{
    int width = 0;
    int height = 0;
    int dpiX = 0;
    int dpiY = 0;
};

bool setPageTags(TIFF* tiff, const PageShape& page, uint32_t rowsPerStrip, uint16_t index,
                 uint16_t count)
{
    return TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE) == 1 &&
           SetGroup4Layout(tiff, static_cast<uint32_t>(page.width),
                           static_cast<uint32_t>(page.height), rowsPerStrip) &&
           TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1 &&
           TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(page.dpiX)) == 1 &&
           TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(page.dpiY)) == 1 &&
           TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) == 1 &&
           TIFFSetField(tiff, TIFFTAG_PAGENUMBER, index, count) == 1;
}

// What goes into one page's directory: the strips of Group 4 data and the
// rows each of them holds.
struct PageStrips
{
    std::vector<QByteArray> strips;
    uint32_t rowsPerStrip = 0;
    PageShape shape;
    // Whether the strips were coded here rather than kept from the page.
    bool coded = false;
};

// The memory of pages' data already written, for the next pages' coding:
// a page of halftones codes to several hundred kilobytes, and memory taken
// afresh from the system for every page costs more than coding a tenth of
// it. Shared by the threads that code pages.
class SpareMemory
{
public:
    QByteArray take()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        if (m_spares.empty())
            return {};
        QByteArray spare = std::move(m_spares.back());
        m_spares.pop_back();
        return spare;
    }

    void give(PageStrips&& written)
    {
        if (!written.coded)
            return;
        const std::lock_guard<std::mutex> lock(m_lock);
        for (QByteArray& strip : written.strips)
            m_spares.push_back(std::move(strip));
    }

private:
    std::mutex m_lock;
    std::vector<QByteArray> m_spares;
};

PageShape shapeOf(const Page& page)
{
    return {page.width(), page.height(), page.parameters().dpiX, page.parameters().dpiY};
}

// A page kept packed goes through the reduction and the coder a band at a
// time rather than unpacked whole.
Result<QByteArray> encodeAfresh(const Page& page, QByteArray room)
{
    if (!page.readsInBands())
        return G4PageEncoder::encode(page.image(), std::move(room));
    return G4PageEncoder::encode(page, std::move(room));
}

// A page still showing the single strip it was read from takes it as it is;
// it was decoded once (when read, or here if not yet) so that damaged data is
// refused rather than sent, and a strip the decoder had to patch up (rows cut
// short) is encoded afresh from what the page shows. A page stored in several
// strips is encoded afresh too: fax servers want each page as one strip and
// reformat (or refuse) anything else. Any other page is encoded into one
// strip.
Result<PageStrips> stripsOf(const Page& page, SpareMemory& spare)
{
    if (const EncodedStrips* stored = page.encodedStrips()) {
        const Status decodable = page.decode();
        if (!decodable.ok())
            return Status::failure(tr("the page data is damaged (%1).").arg(decodable.text()));
        if (stored->strips().size() == 1 && page.encodedStripsAreSound())
            return PageStrips{stored->strips(), static_cast<uint32_t>(stored->rowsPerStrip()),
                              shapeOf(page)};
    }
    Result<QByteArray> encoded = encodeAfresh(page, spare.take());
    if (!encoded.ok())
        return encoded.status();
    return PageStrips{
        {std::move(encoded).value()}, static_cast<uint32_t>(page.height()), shapeOf(page), true};
}

// Gets the Group 4 data of the pages from first on (at most count of them),
// several pages at a time: bringing a page to the fax's shape and encoding it
// is nearly all the work of writing a fax image, and pages do not depend on
// one another. Each page is decoded, resampled and reduced only while its
// thread works on it.
std::vector<std::optional<Result<PageStrips>>> encodePages(const std::vector<Page>& pages,
                                                           size_t first, size_t count,
                                                           const FaxImageOptions& options,
                                                           SpareMemory& spare)
{
    std::vector<std::optional<Result<PageStrips>>> encoded(count);
    ForEachOnAllCores(count, [&pages, &encoded, first, &options, &spare](size_t k) {
        try {
            Page page = pages[first + k];
            applyToPage(page, options);
            encoded[k] = stripsOf(page, spare);
        } catch (const std::bad_alloc&) {
            encoded[k] = Result<PageStrips>(Status::failure(
                QStringLiteral("Not enough memory to encode page %1.").arg(first + k + 1)));
        }
    });
    return encoded;
}

bool writeEncodedPage(TIFF* tiff, const PageStrips& data, uint16_t index, uint16_t count)
{
    return setPageTags(tiff, data.shape, data.rowsPerStrip, index, count) &&
           WriteRawStrips(tiff, data.strips) && TIFFWriteDirectory(tiff) == 1;
}

// A new file is the owner's alone (fax images lie in the shared temporary
// folder and carry the user's documents); a replaced one keeps its own.
void setFinalPermissions(const QString& temporary, const QString& target)
{
    const QFileInfo existing(target);
    const QFile::Permissions permissions =
        existing.exists()
            ? existing.permissions()
            : (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QFile::setPermissions(temporary, permissions);
}

Status checkPages(const std::vector<Page>& pages, const QString& path)
{
    if (pages.empty())
        return Status::failure(failureText(path, tr("the document has no pages.")));
    if (pages.size() > kMaxPages)
        return Status::failure(failureText(path, tr("the document has too many pages.")));
    for (size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].isNull())
            return Status::failure(failureText(path, tr("page %1 is empty.").arg(i + 1)));
    }
    return Status::success();
}

// Pages are encoded in batches of a few per core and written before the next
// batch starts, so that memory holds a few pages' data whatever the length of
// the document.
constexpr size_t kPagesPerCoreInBatch = 2;

Status writeAllPages(const std::vector<Page>& pages, const QString& temporary, const QString& path,
                     const FaxImageOptions& options)
{
    TiffMessageCapture capture;
    TiffHandle tiff(TIFFOpenExt(QFile::encodeName(temporary).constData(), "w", capture.options()));
    if (!tiff)
        return Status::failure(failureText(path, withLibraryDetail(systemReason(errno), capture)));

    const auto count = static_cast<uint16_t>(pages.size());
    const size_t batch =
        kPagesPerCoreInBatch * static_cast<size_t>(qMax(1, QThread::idealThreadCount()));
    SpareMemory spare;
    for (size_t first = 0; first < pages.size(); first += batch) {
        std::vector<std::optional<Result<PageStrips>>> encoded =
            encodePages(pages, first, qMin(batch, pages.size() - first), options, spare);
        for (size_t k = 0; k < encoded.size(); ++k) {
            const size_t i = first + k;
            Result<PageStrips>& strip = *encoded[k];
            if (!strip.ok()) {
                return Status::failure(
                    failureText(path, tr("page %1: %2").arg(i + 1).arg(strip.status().text())));
            }
            errno = 0;
            if (!writeEncodedPage(tiff.get(), strip.value(), static_cast<uint16_t>(i), count)) {
                const QString reason = errno != 0 ? systemReason(errno)
                                                  : tr("page %1 could not be written.").arg(i + 1);
                return Status::failure(failureText(path, withLibraryDetail(reason, capture)));
            }
            spare.give(std::move(strip).value());
        }
    }
    errno = 0;
    const bool flushed =
        TIFFFlush(tiff.get()) == 1 && (!options.durable || ::fsync(TIFFFileno(tiff.get())) == 0);
    const int flushError = errno;
    tiff.reset();
    if (!flushed || capture.hasErrors()) {
        const QString reason =
            flushError != 0 ? systemReason(flushError) : tr("the file could not be completed.");
        return Status::failure(failureText(path, withLibraryDetail(reason, capture)));
    }
    return Status::success();
}

} // namespace

void ApplyFaxImageParameters(std::vector<Page>& pages, const FaxImageOptions& options)
{
    for (Page& page : pages)
        applyToPage(page, options);
}

void ApplyFaxImageParameters(PageList& pages, const FaxImageOptions& options)
{
    for (int i = 0; i < pages.count(); ++i) {
        Page page = pages.page(i);
        applyToPage(page, options);
        pages.replace(i, std::move(page));
    }
}

QImage FaxPageImage(const Page& page, const FaxImageOptions& options)
{
    Page copy = page;
    applyToPage(copy, options);
    if (!copy.decode().ok() || copy.isNull())
        return {};
    QImage image = ToFaxBilevel(copy.image());
    const PageParameters& parameters = copy.parameters();
    image.setDotsPerMeterX(static_cast<int>(std::lround(parameters.dpiX * kInchesPerMetre)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(parameters.dpiY * kInchesPerMetre)));
    return image;
}

Status WriteFaxImage(const std::vector<Page>& pages, const QString& path)
{
    return WriteFaxImage(pages, path, FaxImageOptions());
}

Status WriteFaxImage(const std::vector<Page>& pages, const QString& path,
                     const FaxImageOptions& options)
{
    const Status valid = checkPages(pages, path);
    if (!valid.ok())
        return valid;
    const QFileInfo target(path);
    if (target.isDir())
        return Status::failure(failureText(path, tr("a folder of that name exists.")));

    // The pages go to a temporary file beside the target, which takes the
    // target's name only when it is complete: a failure on the way (full
    // disk, a page that cannot be encoded) leaves any earlier file as it was.
    QTemporaryFile temporary(target.absoluteFilePath() + kTemporarySuffix);
    if (!temporary.open()) {
        return Status::failure(failureText(path, temporary.errorString()));
    }
    const QString temporaryPath = temporary.fileName();
    temporary.close();

    const Status written = writeAllPages(pages, temporaryPath, path, options);
    if (!written.ok())
        return written;
    setFinalPermissions(temporaryPath, target.absoluteFilePath());
    if (std::rename(QFile::encodeName(temporaryPath).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        return Status::failure(failureText(path, systemReason(errno)));
    }
    temporary.setAutoRemove(false);
    return Status::success();
}

Status WriteFaxImage(const PageList& pages, const QString& path)
{
    return WriteFaxImage(pages.pages(), path);
}
