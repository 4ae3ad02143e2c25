#pragma once

#include "document/core/DocumentReader.h"
#include "foundation/core/Status.h"
#include "page/core/Page.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QThread;

// Reads one document on a thread of its own and hands its pages to the
// thread that owns this object as they come, so that a window can show the
// first page while the rest are still being read. The pages stay as the
// reader made them (kept encoded); a batch holds whatever arrived since the
// last one was taken, so a slow window never falls behind by more than one
// notification.
class BackgroundPageReader : public QObject
{
    Q_OBJECT

public:
    // Reads the whole document, handing each page to receive in order; runs
    // on the reading thread.
    using Reading = std::function<Status(const PageReceiver& receive)>;

    explicit BackgroundPageReader(QObject* parent = nullptr);
    // Stops the reading and waits for its thread: nothing is delivered to an
    // owner that is going away.
    ~BackgroundPageReader() override;

    // Starts reading; at most once per object.
    void start(Reading reading);
    // Asks the reading to stop at the next page and waits until its thread
    // has ended. Neither pagesRead nor finished follows.
    void cancel();
    // From start until finished has been emitted or cancel has returned.
    bool isReading() const { return m_reading; }

signals:
    // Pages read since the last batch, in document order.
    void pagesRead(const std::vector<Page>& pages);
    // The reading has ended, after the last batch. A failure means the pages
    // handed over are only part of the document.
    void finished(const Status& status);

private:
    // Called on the reading thread for each page.
    bool takePage(Page page);
    // Called on the reading thread once the reading has returned.
    void endReading(const Status& status);
    // Run on the owner's thread.
    void deliverPages();
    void deliverEnd();

    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_cancelled{false};
    bool m_reading = false;

    // Shared with the reading thread.
    std::mutex m_mutex;
    std::vector<Page> m_pending;
    // A delivery is posted and has not run yet: further pages ride along.
    bool m_deliveryPosted = false;
    Status m_result = Status::success();
};
