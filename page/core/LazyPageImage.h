#pragma once

#include "foundation/core/Status.h"
#include "page/core/DecodedPageCache.h"
#include "page/core/PageSource.h"

#include <QImage>

#include <memory>
#include <mutex>

// The pixels of a page kept encoded (Group 4 strips, or packed without
// loss), decoded whenever they are asked for and not in the document's cache
// of decoded pages. Copies of a page share one of these, and several threads
// may ask at once (the fax image encodes pages side by side): one decodes,
// the others wait for it. Whether the data decodes, and cleanly, is found the
// first time and remembered.
class LazyPageImage
{
public:
    LazyPageImage(std::shared_ptr<const PageSource> source,
                  std::shared_ptr<DecodedPageCache> cache);
    ~LazyPageImage();
    LazyPageImage(const LazyPageImage&) = delete;
    LazyPageImage& operator=(const LazyPageImage&) = delete;

    const PageSource& source() const { return *m_source; }
    // The decoded pixels; a null image when the data cannot be decoded.
    QImage image() const;
    // Finds out, once, whether the data is usable: data whose coding shows it
    // sound without decoding is not decoded yet; other data is decoded. The
    // failure says why the data is unusable.
    Status decode() const;
    // The pixels a band at a time: from the cache when it holds them, else
    // straight from the encoded data, without filling the cache.
    Status readBands(int rows, const PageBandReceiver& take) const;
    // As decode(); true when the data holds no flaw a decoder has to make up
    // for, so that it may be copied elsewhere.
    bool decodesCleanly() const;
    // The encoded data, and the pixels while the cache holds them.
    qint64 memoryBytes() const;

private:
    std::shared_ptr<const PageSource> m_source;
    std::shared_ptr<DecodedPageCache> m_cache;
    mutable std::mutex m_mutex;
    mutable bool m_decoded = false;
    mutable Status m_status = Status::success();
    mutable bool m_clean = false;
};
