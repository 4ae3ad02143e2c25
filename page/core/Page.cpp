/*
 * Implements a page that holds either a plain QImage or a shared LazyPageImage decoding strips or
 * packed pixels on use; each accessor checks m_lazy first and falls back to m_image. Copies of a
 * page share one LazyPageImage through the shared_ptr. Only the strips constructor sets
 * m_passThrough, and setImage, the writable parameters() and a setParameters with other values
 * clear it, so encodedStrips() offers strips only while the page is unchanged. DescribePixelFormat
 * derives the TIFF-style pixel description that setImage stores.
 */
#include "page/core/Page.h"

#include "page/core/LazyPageImage.h"
#include "page/core/PackedPixels.h"

namespace {

QVector<QRgb> whiteIsZeroTable()
{
    // Index 0 white and index 1 black, so that fill(0) in blank() gives a white page and agrees
    // with the MinIsWhite photometric set there.
    return {qRgb(255, 255, 255), qRgb(0, 0, 0)};
}

} // namespace

Page::Page(QImage image, PageParameters parameters)
    : m_image(std::move(image)), m_parameters(std::move(parameters))
{
}

Page::Page(std::shared_ptr<const EncodedStrips> strips, PageParameters parameters,
           std::shared_ptr<DecodedPageCache> cache)
    : m_lazy(std::make_shared<const LazyPageImage>(std::move(strips), std::move(cache))),
      m_passThrough(true), m_parameters(std::move(parameters))
{
}

Page Page::packed(const QImage& image, PageParameters parameters,
                  std::shared_ptr<DecodedPageCache> cache)
{
    std::shared_ptr<const PackedPixels> pixels = PackedPixels::pack(image);
    // When packing gives nothing, the page holds the image itself and isKeptEncoded() is false.
    if (!pixels)
        return Page(image, std::move(parameters));
    // m_passThrough keeps its default false, so a packed page never offers encoded strips.
    Page page;
    page.m_lazy = std::make_shared<const LazyPageImage>(std::move(pixels), std::move(cache));
    page.m_parameters = std::move(parameters);
    return page;
}

Page Page::blank(QSize size, PageParameters parameters)
{
    QImage image(size, QImage::Format_Mono);
    image.setColorTable(whiteIsZeroTable());
    image.fill(0);
    // Only the pixel description is overridden; resolution, compression and annotations stay as
    // the caller gave them.
    parameters.bitsPerSample = 1;
    parameters.samplesPerPixel = 1;
    parameters.photometric = PageParameters::kPhotometricMinIsWhite;
    return Page(std::move(image), std::move(parameters));
}

bool Page::isNull() const
{
    // A kept-encoded page is never null, since its m_image is empty and only m_lazy tells.
    return !m_lazy && m_image.isNull();
}

int Page::width() const
{
    // Read from the source, so asking the size decodes nothing.
    return m_lazy ? m_lazy->source().width() : m_image.width();
}

int Page::height() const
{
    return m_lazy ? m_lazy->source().height() : m_image.height();
}

QImage Page::image() const
{
    return m_lazy ? m_lazy->image() : m_image;
}

Status Page::decode() const
{
    return m_lazy ? m_lazy->decode() : Status::success();
}

Status Page::readBands(int rows, const PageBandReceiver& take) const
{
    if (m_lazy)
        return m_lazy->readBands(rows, take);
    // A plain image is cut into views of its own rows, so this path cannot fail.
    ForEachBand(m_image, rows, take);
    return Status::success();
}

bool Page::readsInBands() const
{
    return m_lazy && m_lazy->source().readsInBands();
}

void Page::setImage(QImage image)
{
    m_image = std::move(image);
    // Only this page lets go of the shared decoder; copies still holding it keep their pixels and
    // strips.
    m_lazy.reset();
    m_passThrough = false;
    // For example a Format_ARGB32 image sets 8 bits, 4 samples and RGB photometric.
    DescribePixelFormat(m_image, m_parameters);
}

PageParameters& Page::parameters()
{
    // Cleared before the reference leaves, since nothing learns what the caller writes through it.
    m_passThrough = false;
    return m_parameters;
}

void Page::setParameters(PageParameters parameters)
{
    // Equal parameters keep the strips on offer, so storing back an unchanged copy costs nothing.
    if (parameters != m_parameters)
        m_passThrough = false;
    m_parameters = std::move(parameters);
}

const EncodedStrips* Page::encodedStrips() const
{
    // The cast yields nullptr when the source is not an EncodedStrips, for instance packed pixels.
    return m_lazy && m_passThrough ? dynamic_cast<const EncodedStrips*>(&m_lazy->source())
                                   : nullptr;
}

bool Page::encodedStripsAreSound() const
{
    // decodesCleanly is only reached when strips are on offer.
    return encodedStrips() != nullptr && m_lazy->decodesCleanly();
}

qint64 Page::imageBytes() const
{
    return m_lazy ? m_lazy->memoryBytes() : m_image.sizeInBytes();
}

void DescribePixelFormat(const QImage& image, PageParameters& parameters)
{
    // Format_Grayscale16 is still described as 8 bits per sample.
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        parameters.bitsPerSample = 1;
        parameters.samplesPerPixel = 1;
        parameters.photometric = PageParameters::kPhotometricMinIsWhite;
        break;
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
        parameters.bitsPerSample = 8;
        parameters.samplesPerPixel = 1;
        parameters.photometric = PageParameters::kPhotometricMinIsBlack;
        break;
    case QImage::Format_Indexed8:
        parameters.bitsPerSample = 8;
        parameters.samplesPerPixel = 1;
        parameters.photometric = PageParameters::kPhotometricPalette;
        break;
    default:
        parameters.bitsPerSample = 8;
        // RGB32 gives 3 samples, ARGB32 gives 4.
        parameters.samplesPerPixel = image.hasAlphaChannel() ? 4 : 3;
        parameters.photometric = PageParameters::kPhotometricRgb;
        break;
    }
}
