#pragma once

#include <QImage>

#include <list>
#include <mutex>
#include <utility>

// The decoded pixels of the pages of one document that were used last, up to
// a memory budget: pages are kept encoded and decode on use, and the few
// around the open one (or the ones being encoded for the fax image) stay at
// hand. The budget bounds what the cache holds; a page someone still holds a
// copy of stays alive with that copy. Safe from any thread.
class DecodedPageCache
{
public:
    // About four colour A4 pages at 300 dpi, or a hundred and twenty 1-bit
    // ones: enough for the open page, its neighbours and one page per core
    // being encoded.
    static constexpr qint64 kDefaultBudget = 160LL * 1024 * 1024;

    explicit DecodedPageCache(qint64 budgetBytes = kDefaultBudget);

    // The pixels kept for key (and it becomes the most recent), or a null
    // image.
    QImage find(const void* key);
    // Keeps the pixels for key and lets the least recently used go while the
    // budget is exceeded; the newest always stays.
    void insert(const void* key, QImage image);
    void forget(const void* key);

    qint64 bytes() const;
    int count() const;

private:
    void evict();

    const qint64 m_budget;
    mutable std::mutex m_mutex;
    // Most recent first.
    std::list<std::pair<const void*, QImage>> m_entries;
    qint64 m_bytes = 0;
};
