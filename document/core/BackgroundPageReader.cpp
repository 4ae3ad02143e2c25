/*
 * Runs a reading function on its own thread and hands its pages to the owner's thread in batches.
 * takePage queues each page under the mutex and keeps at most one deliverPages call posted.
 * endReading stores the result and posts deliverEnd, which flushes the leftover pages, joins the
 * thread and emits finished. cancel stops further emits and blocks until the thread ends.
 */
#include "document/core/BackgroundPageReader.h"

#include <QThread>

BackgroundPageReader::BackgroundPageReader(QObject* parent) : QObject(parent) {}

BackgroundPageReader::~BackgroundPageReader()
{
    cancel();
}

void BackgroundPageReader::start(Reading reading)
{
    if (m_thread)
        return;
    m_reading = true;
    m_thread.reset(QThread::create([this, reading = std::move(reading)] {
        endReading(reading([this](Page page) { return takePage(std::move(page)); }));
    }));
    m_thread->setObjectName(QStringLiteral("DocumentReading"));
    m_thread->start();
}

void BackgroundPageReader::cancel()
{
    m_cancelled = true;
    m_reading = false;
    if (m_thread)
        m_thread->wait();
}

bool BackgroundPageReader::takePage(Page page)
{
    if (m_cancelled)
        return false;
    bool post = false;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.push_back(std::move(page));
        // Only the first page since the last delivery posts a call. Later pages join the batch
        // that call will take.
        post = !m_deliveryPosted;
        m_deliveryPosted = true;
    }
    // A queued call to an object that is gone is dropped by Qt; the owner
    // joins this thread before it goes anyway.
    if (post)
        QMetaObject::invokeMethod(this, &BackgroundPageReader::deliverPages, Qt::QueuedConnection);
    // This returns false once cancel has run, even if it ran while this page was being queued.
    return !m_cancelled;
}

void BackgroundPageReader::endReading(const Status& status)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_result = status;
    }
    QMetaObject::invokeMethod(this, &BackgroundPageReader::deliverEnd, Qt::QueuedConnection);
}

void BackgroundPageReader::deliverPages()
{
    std::vector<Page> pages;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        pages.swap(m_pending);
        m_deliveryPosted = false;
    }
    if (m_cancelled || pages.empty())
        return;
    emit pagesRead(pages);
}

void BackgroundPageReader::deliverEnd()
{
    if (m_cancelled)
        return;
    // Pages that came after the last posted delivery was taken.
    deliverPages();
    if (m_cancelled)
        return;
    // The thread has already stored its result, so this wait ends once the thread leaves the
    // function.
    m_thread->wait();
    m_reading = false;
    Status status = Status::success();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        status = m_result;
    }
    emit finished(status);
}
