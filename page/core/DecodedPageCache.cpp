/*
 * Keeps decoded page images in a list ordered most recent first, searched linearly by key pointer
 * under one mutex. find moves a hit to the front, insert replaces any entry for the key and then
 * evicts from the back, and forget drops one entry. m_bytes is kept equal to the sum of
 * sizeInBytes of the held images by every change. evict expects the mutex to be held already.
 */
#include "page/core/DecodedPageCache.h"

#include <algorithm>

DecodedPageCache::DecodedPageCache(qint64 budgetBytes) : m_budget(budgetBytes) {}

QImage DecodedPageCache::find(const void* key)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [key](const auto& entry) { return entry.first == key; });
    if (found == m_entries.end())
        return {};
    // splice moves the node without copying, so found still points at the entry, now at the front.
    m_entries.splice(m_entries.begin(), m_entries, found);
    return found->second;
}

void DecodedPageCache::insert(const void* key, QImage image)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [key](const auto& entry) { return entry.first == key; });
    if (found != m_entries.end()) {
        // The old image's size comes off before it is erased, so m_bytes stays the sum of what is
        // held.
        m_bytes -= found->second.sizeInBytes();
        m_entries.erase(found);
    }
    m_bytes += image.sizeInBytes();
    m_entries.emplace_front(key, std::move(image));
    evict();
}

void DecodedPageCache::forget(const void* key)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [key](const auto& entry) { return entry.first == key; });
    if (found == m_entries.end())
        return;
    m_bytes -= found->second.sizeInBytes();
    m_entries.erase(found);
}

qint64 DecodedPageCache::bytes() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_bytes;
}

int DecodedPageCache::count() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_entries.size());
}

void DecodedPageCache::evict()
{
    // The size check keeps the newest entry even when it alone exceeds the budget: a 200 MB image
    // inserted into an empty cache with the default 160 MiB budget stays, and bytes() then reports
    // more than the budget.
    while (m_bytes > m_budget && m_entries.size() > 1) {
        m_bytes -= m_entries.back().second.sizeInBytes();
        m_entries.pop_back();
    }
}
