#pragma once

#include "foundation/core/Status.h"

#include <QImage>

#include <functional>

// Takes a band of a page's rows: the row the band starts at, and the band as
// an image of the page's format valid during the call only. Returns false to
// stop.
using PageBandReceiver = std::function<bool(int firstRow, const QImage& band)>;

// A page's pixels kept in a compact, encoded form and decoded on use, so that
// a long document takes memory for its encoded pages only (see Page).
class PageSource
{
public:
    virtual ~PageSource() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Memory the encoded form takes, in bytes.
    virtual qint64 byteCount() const = 0;
    // The pixels, or a failure saying why they cannot be decoded. warned, if
    // given, tells whether the decoder had to make up for flaws. Safe from any
    // thread.
    virtual Result<QImage> decode(bool* warned = nullptr) const = 0;
    // True when the data is known to decode without a flaw from a look at it
    // that writes no pixels; false when only decoding can tell.
    virtual bool isCodedCleanly() const { return false; }
    // Whether readBands decodes band by band rather than the whole page.
    virtual bool readsInBands() const { return false; }
    // Decodes the pixels a band of at most rows rows at a time, top to bottom,
    // for work that goes through a page once and need not hold it whole.
    virtual Status readBands(int rows, const PageBandReceiver& take) const;
};

// Hands an image to take a band of at most rows rows at a time, as
// PageSource::readBands does.
void ForEachBand(const QImage& image, int rows, const PageBandReceiver& take);
