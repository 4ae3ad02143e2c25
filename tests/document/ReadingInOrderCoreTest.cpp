#include "document/core/DocumentReaders.h"
#include "document/core/TiffDocumentReader.h"
#include "foundation/core/ParallelWork.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TiffFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using tifffiles::TiffPage;

namespace {

// Long enough for any machine, short enough that a fault fails the test
// instead of hanging it.
constexpr auto kPatience = std::chrono::seconds(10);

// Later work waits until the first result has been handed over: if results
// were only handed over once all work was done, it would wait in vain.
TEST(ForEachInOrderTest, HandsOverTheFirstResultBeforeLaterWorkEnds)
{
    constexpr size_t kCount = 5;
    std::mutex lock;
    std::condition_variable changed;
    bool firstHandedOver = false;
    std::atomic<int> waitedInVain{0};
    std::vector<size_t> order;

    const bool completed = ForEachInOrder(
        kCount,
        [&](size_t i) {
            if (i == 0)
                return;
            std::unique_lock<std::mutex> guard(lock);
            if (!changed.wait_for(guard, kPatience, [&] { return firstHandedOver; }))
                ++waitedInVain;
        },
        [&](size_t i) {
            order.push_back(i);
            const std::lock_guard<std::mutex> guard(lock);
            firstHandedOver = true;
            changed.notify_all();
            return true;
        });

    EXPECT_TRUE(completed);
    EXPECT_EQ(waitedInVain, 0);
    std::vector<size_t> expected(kCount);
    for (size_t i = 0; i < kCount; ++i)
        expected[i] = i;
    EXPECT_EQ(order, expected);
}

// When the receiver wants no more, only the few pieces already under way
// were started, not the hundred.
TEST(ForEachInOrderTest, StopsWhenTheHandOverDeclines)
{
    std::atomic<size_t> started{0};
    int handedOver = 0;
    const bool completed = ForEachInOrder(
        100, [&](size_t) { ++started; },
        [&](size_t) {
            ++handedOver;
            return false;
        });

    EXPECT_FALSE(completed);
    EXPECT_EQ(handedOver, 1);
    EXPECT_LE(started.load(), size_t(std::max(1u, std::thread::hardware_concurrency())));
}

TEST(ForEachInOrderTest, FailedWorkReachesTheCallerAndNothingAfterItIsHandedOver)
{
    std::vector<size_t> handed;
    EXPECT_THROW(ForEachInOrder(
                     20,
                     [](size_t i) {
                         if (i == 3)
                             throw std::runtime_error("page 4 went wrong");
                     },
                     [&](size_t i) {
                         handed.push_back(i);
                         return true;
                     }),
                 std::runtime_error);
    EXPECT_LE(handed.size(), size_t(3));
}

// Pages that tell each other apart: the test pattern with a bar at a height
// of the page's own.
QImage numberedBilevelPage(int number)
{
    QImage image = tifffiles::bilevelPattern(320, 480);
    for (int x = 10; x < 300; ++x)
        image.setPixel(x, 20 + number * 12, 1);
    return image;
}

// Where page number (from 1) keeps its first strip, and its size.
std::pair<quint64, quint64> firstStripOf(const QString& path, int number)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (tiff == nullptr)
        return {0, 0};
    quint64 offset = 0;
    quint64 size = 0;
    if (TIFFSetDirectory(tiff, tdir_t(number - 1)) == 1) {
        offset = TIFFGetStrileOffset(tiff, 0);
        size = TIFFGetStrileByteCount(tiff, 0);
    }
    TIFFClose(tiff);
    return {offset, size};
}

class TiffReadEachTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    // Group 4 pages (kept as their strips: every third page) and grey and
    // colour pages (decoded as they are read) by turns.
    QString writeDocument(int pages)
    {
        std::vector<TiffPage> written;
        for (int number = 1; number <= pages; ++number) {
            TiffPage page;
            switch (number % 3) {
            case 0:
                page.image = numberedBilevelPage(number);
                page.compression = COMPRESSION_CCITTFAX4;
                break;
            case 1:
                page.image = tifffiles::greyPattern(300 + number, 200);
                page.compression = COMPRESSION_LZW;
                break;
            default:
                page.image = tifffiles::colourPattern(200, 100 + number);
                page.compression = COMPRESSION_ADOBE_DEFLATE;
                break;
            }
            written.push_back(page);
        }
        const QString path = m_folder.filePath(QStringLiteral("document.tif"));
        EXPECT_TRUE(tifffiles::writeTiff(path, written));
        return path;
    }

    // Overwrites the compressed pixels of the given page with zeros, which
    // are no Group 4 code at all.
    void damagePage(const QString& path, int number)
    {
        const auto [offset, size] = firstStripOf(path, number);
        ASSERT_GT(size, 0u);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(qint64(offset)));
        file.write(QByteArray(qsizetype(size), '\0'));
    }

    // Makes the page's first strip claim to run far past the end of the
    // file, by its count in the page's directory (classic little-endian
    // TIFF, as the test files are written).
    void stretchFirstStripOf(const QString& path, int number)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray bytes = file.readAll();
        ASSERT_TRUE(bytes.startsWith("II*"));
        const auto read16 = [&](qint64 at) {
            return qFromLittleEndian<quint16>(bytes.constData() + at);
        };
        const auto read32 = [&](qint64 at) {
            return qFromLittleEndian<quint32>(bytes.constData() + at);
        };
        qint64 directory = read32(4);
        for (int k = 1; k < number; ++k)
            directory = read32(directory + 2 + 12 * read16(directory));
        constexpr quint16 kStripByteCounts = 279;
        for (int entry = 0; entry < read16(directory); ++entry) {
            const qint64 at = directory + 2 + 12 * entry;
            if (read16(at) != kStripByteCounts)
                continue;
            const bool shorts = read16(at + 2) == TIFF_SHORT;
            const quint32 count = read32(at + 4);
            // The counts are in the entry when they fit, elsewhere otherwise.
            const qint64 first = count * (shorts ? 2 : 4) <= 4 ? at + 8 : read32(at + 8);
            ASSERT_TRUE(file.seek(first));
            char value[4];
            if (shorts)
                qToLittleEndian<quint16>(0xfff0u, value);
            else
                qToLittleEndian<quint32>(0x7ffffff0u, value);
            file.write(value, shorts ? 2 : 4);
            return;
        }
        FAIL() << "no strip byte counts";
    }

    QTemporaryDir m_folder;
};

TEST_F(TiffReadEachTest, PagesAreHandedOverInOrderWithTheSamePixelsAsRead)
{
    constexpr int kPages = 9;
    const QString path = writeDocument(kPages);

    std::vector<Page> handedOver;
    const Status read = TiffDocumentReader().readEach(path, [&](Page page) {
        handedOver.push_back(std::move(page));
        return true;
    });
    const Result<std::vector<Page>> whole = TiffDocumentReader().read(path);

    ASSERT_TRUE(read.ok()) << read.text().toStdString();
    ASSERT_TRUE(whole.ok()) << whole.status().text().toStdString();
    ASSERT_EQ(handedOver.size(), size_t(kPages));
    ASSERT_EQ(whole.value().size(), size_t(kPages));
    for (int i = 0; i < kPages; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(
            tifffiles::samePixels(handedOver[size_t(i)].image(), whole.value()[size_t(i)].image()));
        EXPECT_EQ(handedOver[size_t(i)].parameters(), whole.value()[size_t(i)].parameters());
    }
    // In the file's order: each Group 4 page shows its own bar.
    for (int number = 3; number <= kPages; number += 3) {
        SCOPED_TRACE(number);
        EXPECT_TRUE(tifffiles::samePixels(handedOver[size_t(number - 1)].image(),
                                          numberedBilevelPage(number)));
    }
}

// The pages before a damaged one have been handed over by the time it is
// found; the reading then fails naming the file and the page.
TEST_F(TiffReadEachTest, DamagedThirdPageFailsAfterTheFirstTwoWereHandedOver)
{
    const QString path = writeDocument(9);
    damagePage(path, 3);

    int received = 0;
    const Status read = TiffDocumentReader().readEach(path, [&](Page) {
        ++received;
        return true;
    });

    EXPECT_EQ(received, 2);
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.text().contains(QDir::toNativeSeparators(path))) << read.text().toStdString();
    EXPECT_TRUE(read.text().contains(QLatin1String("page 3 is damaged")))
        << read.text().toStdString();
    EXPECT_FALSE(TiffDocumentReader().read(path).ok()) << "read() refuses the whole document";
}

// A kept page whose strip would run past the end of the file is read no
// further than its directory: the reading fails naming that page.
TEST_F(TiffReadEachTest, StripPastTheEndOfTheFileFailsAsItsPage)
{
    const QString path = writeDocument(9);
    stretchFirstStripOf(path, 6);

    int received = 0;
    const Status read = TiffDocumentReader().readEach(path, [&](Page) {
        ++received;
        return true;
    });

    EXPECT_EQ(received, 5);
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.text().contains(QLatin1String("page 6 is damaged")))
        << read.text().toStdString();
}

// A receiver that stops after the first page ends the reading before the
// damage further on is reached: that is a stop, not a failure.
TEST_F(TiffReadEachTest, ReceiverThatStopsEndsTheReadingBeforeLaterPages)
{
    constexpr int kPages = 3 * 6;
    const QString path = writeDocument(kPages);
    damagePage(path, kPages - 3);

    int received = 0;
    const Status read = TiffDocumentReader().readEach(path, [&](Page) {
        ++received;
        return false;
    });

    EXPECT_EQ(received, 1);
    EXPECT_EQ(read.text(), DocumentReader::cancelled().text());
}

} // namespace
