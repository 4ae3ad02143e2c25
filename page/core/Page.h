#pragma once

#include "foundation/core/Status.h"
#include "page/core/DecodedPageCache.h"
#include "page/core/EncodedStrips.h"
#include "page/core/PageParameters.h"
#include "page/core/PageSource.h"

#include <QImage>
#include <QSize>

#include <memory>

class LazyPageImage;

// One page of a document: its pixels in the page's own format and its
// parameters. A 1-bit page stays QImage::Format_Mono (index 0 white, 1 black),
// so a hundred A4 pages at 300 dpi take about a megabyte each; grey pages are
// Format_Grayscale8, palette pages Format_Indexed8, colour pages Format_RGB32
// or Format_ARGB32.
//
// A page read from a document is kept encoded instead, so that a document of
// any length fits in memory: a Group 4 page as the strips it was stored in,
// any other page packed without loss (PackedPixels). Its pixels are decoded
// on use (from any thread, once at a time for the page and all its copies)
// and kept in the document's cache of recently used pages (DecodedPageCache)
// while it has room. As long as a Group 4 page is unchanged the fax image
// writes its strips as they are. Replacing the pixels or changing the
// parameters lets the strips go, so an edited page is always encoded from
// what it shows.
class Page
{
public:
    Page() = default;
    Page(QImage image, PageParameters parameters);
    // A 1-bit page whose pixels are the decoded strips. Without a cache the
    // page has one of its own.
    Page(std::shared_ptr<const EncodedStrips> strips, PageParameters parameters,
         std::shared_ptr<DecodedPageCache> cache = nullptr);
    // A page kept packed without loss, decoded into the cache on use; the
    // image as it is when it cannot be packed.
    static Page packed(const QImage& image, PageParameters parameters,
                       std::shared_ptr<DecodedPageCache> cache);

    // A white 1-bit page.
    static Page blank(QSize size, PageParameters parameters = {});

    bool isNull() const;
    int width() const;
    int height() const;

    // For a page kept encoded, decodes unless the cache still holds the
    // pixels; a null image when they cannot be decoded (see decode()). The
    // image shares its pixels with the page: hold it only while needed.
    QImage image() const;
    // Makes sure the pixels can be had: strips coded without a flaw are only
    // checked, other kept data is decoded. The failure says why strips that
    // were read cannot be decoded. Always succeeds for a page made from an
    // image.
    Status decode() const;
    // The pixels a band of at most rows rows at a time, top to bottom (see
    // PageSource::readBands). A page kept packed is unpacked band by band
    // unless the cache holds it, so that work going once through a page, as
    // the fax image does, neither holds the whole page nor pushes the pages
    // around the open one out of the cache.
    Status readBands(int rows, const PageBandReceiver& take) const;
    // Whether readBands avoids decoding the whole page.
    bool readsInBands() const;
    // Replaces the pixels and brings bits per sample, samples per pixel and the
    // photometric reading of the parameters in step with the new image.
    void setImage(QImage image);

    const PageParameters& parameters() const { return m_parameters; }
    // Whoever writes through this may change anything, so the page stops
    // offering its stored strips.
    PageParameters& parameters();
    void setParameters(PageParameters parameters);

    // The strips the page was read from, while they still show exactly its
    // pixels; nullptr otherwise.
    const EncodedStrips* encodedStrips() const;
    // Whether those strips may be copied as they are: they decode without
    // errors and without flaws the decoder made up for. Checks or decodes
    // if needed.
    bool encodedStripsAreSound() const;

    // Memory the pixels take, in bytes (encoded, and decoded while cached).
    qint64 imageBytes() const;
    // Whether the pixels are kept encoded and decoded on use.
    bool isKeptEncoded() const { return m_lazy != nullptr; }

private:
    QImage m_image;
    std::shared_ptr<const LazyPageImage> m_lazy;
    bool m_passThrough = false;
    PageParameters m_parameters;
};

// Bits per sample, samples per pixel and photometric for an image format, as a
// TIFF file would state them.
void DescribePixelFormat(const QImage& image, PageParameters& parameters);
