/*
 * Tests BackgroundPageReader, which runs a reading function on another thread, delivers the pages
 * it hands over through pagesRead, and then sends one finished signal carrying the reading's
 * status. Follow records every delivery in a Delivered record. RunEventsUntil spins the owner's
 * event loop so that queued deliveries arrive. The ending tests let the reading return before any
 * event is processed, so pages pile up. The cancel test stops a reading that would never end on
 * its own. Both tests connect with Follow before calling start, so the records are listening
 * before the first delivery.
 */
#include "document/core/BackgroundPageReader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Page i of a test document is i + 1 pixels wide: the widths show the order.
Page NumberedPage(int index)
{
    // Index 0 still gives a page 1 pixel wide. The third page (index 2) is 3 wide, so the expected
    // widths are 1, 2, 3 and so on, in order.
    return Page::blank(QSize(index + 1, 1));
}

// What the owner's thread saw: the widths in delivery order, how many pagesRead and finished
// signals came, the last status, and whether any batch came after an ending.
struct Delivered
{
    std::vector<int> widths;
    int batches = 0;
    int endings = 0;
    // The or-assignment below makes this stick once any batch arrives after a finished signal,
    // whatever that batch holds.
    bool pageAfterEnd = false;
    Status status = Status::success();
};

// The lambdas capture delivered by reference, so they write straight into the test's record from
// the owner's thread.
void Follow(BackgroundPageReader& reader, Delivered& delivered)
{
    QObject::connect(&reader, &BackgroundPageReader::pagesRead,
                     [&](const std::vector<Page>& pages) {
                         ++delivered.batches;
                         delivered.pageAfterEnd |= delivered.endings > 0;
                         for (const Page& page : pages)
                             delivered.widths.push_back(page.width());
                     });
    QObject::connect(&reader, &BackgroundPageReader::finished, [&](const Status& status) {
        ++delivered.endings;
        delivered.status = status;
    });
}

// Returns true as soon as condition holds. Otherwise it processes events, waiting up to 20 ms for
// new ones each time, and returns false once 10000 ms have passed.
template <typename Condition> bool RunEventsUntil(Condition condition)
{
    const QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// One ending case: name becomes the test's name suffix, and pages is how many pages the reading
// offers.
struct EndingCase
{
    const char* name;
    int pages;
    // After that many pages the reading fails; -1: it does not.
    int failAfter;
};

class BackgroundPageReaderEnding : public ::testing::TestWithParam<EndingCase>
{
};

// The owner's thread is busy while the pages are read, so they pile up
// between deliveries; none may be lost or come after the end.
TEST_P(BackgroundPageReaderEnding, EveryPageReadArrivesInOrderBeforeTheEnd)
{
    const EndingCase& c = GetParam();
    std::atomic<bool> readingReturned{false};
    BackgroundPageReader reader;
    Delivered delivered;
    Follow(reader, delivered);
    // The reading stops early when receive returns false. For FailsAfterTwo, indexes 0 and 1 are
    // handed over, and index 2 ends the reading with a failure naming page 3.
    reader.start([&, c](const PageReceiver& receive) {
        Status result = Status::success();
        for (int index = 0; index < c.pages; ++index) {
            if (index == c.failAfter) {
                result = Status::failure(QStringLiteral("page %1 is damaged").arg(index + 1));
                break;
            }
            if (!receive(NumberedPage(index)))
                break;
        }
        readingReturned = true;
        return result;
    });
    EXPECT_TRUE(reader.isReading());
    // This busy-waits without processing events, so every delivery stays queued until the loop
    // below runs; that is what makes the pages pile up.
    while (!readingReturned)
        QThread::yieldCurrentThread();

    // After finished arrives, one more processEvents gives any batch queued behind it a chance to
    // arrive, so pageAfterEnd would catch it.
    ASSERT_TRUE(RunEventsUntil([&] { return delivered.endings > 0; }));
    QCoreApplication::processEvents();
    // FailsAtOnce and Empty both expect 0 pages; Whole expects all 300.
    const int read = c.failAfter < 0 ? c.pages : c.failAfter;
    ASSERT_EQ(static_cast<int>(delivered.widths.size()), read);
    for (int index = 0; index < read; ++index)
        EXPECT_EQ(delivered.widths[static_cast<size_t>(index)], index + 1);
    EXPECT_LE(delivered.batches, 2) << "pages waiting together come as one batch";
    EXPECT_EQ(delivered.endings, 1);
    EXPECT_FALSE(delivered.pageAfterEnd);
    EXPECT_EQ(delivered.status.ok(), c.failAfter < 0);
    EXPECT_FALSE(reader.isReading());
}

INSTANTIATE_TEST_SUITE_P(Endings, BackgroundPageReaderEnding,
                         ::testing::Values(EndingCase{"Whole", 300, -1},
                                           EndingCase{"FailsAfterTwo", 300, 2},
                                           EndingCase{"FailsAtOnce", 300, 0},
                                           EndingCase{"Empty", 0, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BackgroundPageReader, CancelStopsAnEndlessReadingAndDeliversNothingMore)
{
    std::atomic<int> handedOver{0};
    std::atomic<bool> refused{false};
    BackgroundPageReader reader;
    Delivered delivered;
    Follow(reader, delivered);
    // The loop only ends when receive refuses a page, and then it reports cancellation.
    reader.start([&](const PageReceiver& receive) {
        for (int index = 0;; ++index) {
            if (!receive(NumberedPage(index))) {
                refused = true;
                return DocumentReader::cancelled();
            }
            ++handedOver;
        }
    });
    // Waiting for at least one delivered page ensures cancel comes while the reading is still
    // running.
    ASSERT_TRUE(RunEventsUntil([&] { return !delivered.widths.empty(); }));

    reader.cancel();
    // cancel() has waited for the reading thread.
    EXPECT_TRUE(refused);
    EXPECT_FALSE(reader.isReading());
    // Two further rounds of events must add no pages and no finished signal: whatever the reading
    // had queued before cancel is dropped.
    const size_t deliveredBefore = delivered.widths.size();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered.widths.size(), deliveredBefore);
    EXPECT_EQ(delivered.endings, 0);
}

} // namespace
