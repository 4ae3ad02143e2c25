/*
 * Decodes a page source on demand through a shared DecodedPageCache keyed by this object's
 * address. The destructor removes that key, so a later object at the same address cannot find
 * stale pixels. m_decoded, m_status and m_clean record the first outcome under m_mutex, and later
 * calls keep that first result.
 */
#include "page/core/LazyPageImage.h"

LazyPageImage::LazyPageImage(std::shared_ptr<const PageSource> source,
                             std::shared_ptr<DecodedPageCache> cache)
    : m_source(std::move(source)),
      m_cache(cache ? std::move(cache) : std::make_shared<DecodedPageCache>())
{
}

LazyPageImage::~LazyPageImage()
{
    m_cache->forget(this);
}

QImage LazyPageImage::image() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    QImage cached = m_cache->find(this);
    // Once a decode has failed, it is not tried again; the null image is returned.
    if (!cached.isNull() || (m_decoded && !m_status.ok()))
        return cached;
    bool warned = false;
    Result<QImage> decoded = m_source->decode(&warned);
    // Only the first outcome is recorded: a later decode after eviction does not change it.
    if (!m_decoded) {
        m_decoded = true;
        m_clean = decoded.ok() && !warned;
        m_status = decoded.ok() ? Status::success() : decoded.status();
    }
    if (!decoded.ok())
        return {};
    QImage image = std::move(decoded).value();
    m_cache->insert(this, image);
    return image;
}

Status LazyPageImage::decode() const
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_decoded)
            return m_status;
    }
    // Data known to be sound need not be decoded yet: whoever looks at the
    // page decodes it then.
    if (m_source->isCodedCleanly()) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_decoded) {
            m_decoded = true;
            m_clean = true;
            m_status = Status::success();
        }
        return m_status;
    }
    // The lock is taken only after image(), which takes m_mutex itself; std::mutex is not
    // recursive.
    image();
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_status;
}

Status LazyPageImage::readBands(int rows, const PageBandReceiver& take) const
{
    // Reads the cache without m_mutex; bands read from the source do not fill it.
    const QImage cached = m_cache->find(this);
    if (!cached.isNull()) {
        ForEachBand(cached, rows, take);
        return Status::success();
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_decoded && !m_status.ok())
            return m_status;
    }
    return m_source->readBands(rows, take);
}

bool LazyPageImage::decodesCleanly() const
{
    // decode() runs first so that m_clean has been set.
    decode();
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_clean;
}

qint64 LazyPageImage::memoryBytes() const
{
    const QImage cached = m_cache->find(this);
    return m_source->byteCount() + (cached.isNull() ? 0 : cached.sizeInBytes());
}
