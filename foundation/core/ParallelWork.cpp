#include "foundation/core/ParallelWork.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// More threads than this gain nothing for a document's pages.
constexpr size_t kMaxThreads = 8;

size_t threadsFor(size_t count)
{
    return std::min<size_t>(
        {std::max(1u, std::thread::hardware_concurrency()), kMaxThreads, count});
}

// What the threads of ForEachInOrder share.
class OrderedWork
{
public:
    OrderedWork(size_t count, size_t window, const std::function<void(size_t)>& work)
        : m_count(count), m_window(window), m_work(work), m_done(count, false)
    {
    }

    // A helper thread: takes the next index while it lies within the window.
    void run()
    {
        for (;;) {
            size_t index = 0;
            {
                std::unique_lock<std::mutex> lock(m_lock);
                m_changed.wait(lock, [this] {
                    return m_stop || m_nextToStart >= m_count ||
                           m_nextToStart < m_handedOver + m_window;
                });
                if (m_stop || m_nextToStart >= m_count)
                    return;
                index = m_nextToStart++;
            }
            try {
                m_work(index);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(m_lock);
                if (!m_failure)
                    m_failure = std::current_exception();
                m_stop = true;
                m_changed.notify_all();
                return;
            }
            const std::lock_guard<std::mutex> lock(m_lock);
            m_done[index] = true;
            m_changed.notify_all();
        }
    }

    // Waits until the work on index is done; false when work failed.
    bool waitFor(size_t index)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [this, index] { return m_done[index] || m_failure; });
        return !m_failure;
    }

    void handedOver(size_t index)
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_handedOver = index + 1;
        m_changed.notify_all();
    }

    void stop()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
        m_changed.notify_all();
    }

    std::exception_ptr failure()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_failure;
    }

private:
    const size_t m_count;
    const size_t m_window;
    const std::function<void(size_t)>& m_work;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<bool> m_done;
    size_t m_nextToStart = 0;
    size_t m_handedOver = 0;
    bool m_stop = false;
    std::exception_ptr m_failure;
};

// Stops the helpers and waits for them, however the caller leaves.
class HelperThreads
{
public:
    explicit HelperThreads(OrderedWork& shared) : m_shared(shared) {}
    HelperThreads(const HelperThreads&) = delete;
    HelperThreads& operator=(const HelperThreads&) = delete;
    ~HelperThreads()
    {
        m_shared.stop();
        for (std::thread& helper : m_threads)
            helper.join();
    }

    void start(size_t count)
    {
        for (size_t t = 0; t < count; ++t) {
            try {
                m_threads.emplace_back([this] { m_shared.run(); });
            } catch (const std::system_error&) {
                break; // fewer helpers
            }
        }
    }
    bool empty() const { return m_threads.empty(); }

private:
    OrderedWork& m_shared;
    std::vector<std::thread> m_threads;
};

} // namespace

void ForEachOnAllCores(size_t count, const std::function<void(size_t)>& work)
{
    std::atomic<size_t> next{0};
    // An exception must not escape a helper thread (that ends the process):
    // the first one stops the work, every thread is joined, and it is thrown
    // again on the calling thread.
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto worker = [count, &work, &next, &failureLock, &failure] {
        try {
            for (size_t i = next++; i < count; i = next++)
                work(i);
        } catch (...) {
            next = count;
            const std::lock_guard<std::mutex> lock(failureLock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    const size_t threads = threadsFor(count);
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(worker);
        } catch (const std::system_error&) {
            break; // fewer helpers; this thread does the rest
        }
    }
    worker();
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

bool ForEachInOrder(size_t count, const std::function<void(size_t)>& work,
                    const std::function<bool(size_t)>& handOver)
{
    const size_t threads = threadsFor(count);
    OrderedWork shared(count, threads, work);
    HelperThreads helpers(shared);
    helpers.start(threads);
    if (helpers.empty()) {
        // No thread could be started: one piece after the other, here.
        for (size_t i = 0; i < count; ++i) {
            work(i);
            if (!handOver(i))
                return false;
        }
        return true;
    }
    for (size_t i = 0; i < count; ++i) {
        if (!shared.waitFor(i))
            break;
        if (!handOver(i))
            return false;
        shared.handedOver(i);
    }
    if (const std::exception_ptr failure = shared.failure()) {
        // The helpers stop and are joined before the exception leaves.
        shared.stop();
        std::rethrow_exception(failure);
    }
    return true;
}
