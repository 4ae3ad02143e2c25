#pragma once

#include "foundation/core/Status.h"
#include "page/core/Page.h"
#include "page/core/PageLimits.h"

#include <QCoreApplication>
#include <QDir>

#include <QString>

#include <functional>
#include <vector>

// Receives the pages of a document one at a time, in order, as soon as each
// is read; it may run on the reading thread. Returning false asks the reader
// to stop: it then ends with DocumentReader::cancelled().
using PageReceiver = std::function<bool(Page page)>;

// Reads every page of one document file. A reader either returns all pages or
// a failure whose text names the file and says what is wrong with it; it
// never hands back part of a document as if it were the whole. Pages come
// back kept encoded (see Page), sharing one cache of decoded pages.
class DocumentReader
{
public:
    virtual ~DocumentReader() = default;
    virtual Result<std::vector<Page>> read(const QString& path) const = 0;

    // Hands the pages over one by one as they are read, so that a window can
    // show the first page while the rest are still being read. When this
    // fails, the pages already handed over are only part of the document and
    // must be dropped. Readers that can only give the whole document at once
    // read it all first.
    virtual Status readEach(const QString& path, const PageReceiver& receive) const
    {
        Result<std::vector<Page>> pages = read(path);
        if (!pages.ok())
            return pages.status();
        for (Page& page : pages.value()) {
            if (!receive(std::move(page)))
                return cancelled();
        }
        return Status::success();
    }

    // Every page readEach hands over, together: read() for readers whose
    // own way of reading is page by page.
    Result<std::vector<Page>> collectEach(const QString& path) const
    {
        std::vector<Page> pages;
        const Status read = readEach(path, [&pages](Page page) {
            pages.push_back(std::move(page));
            return true;
        });
        if (!read.ok())
            return read;
        return pages;
    }

    // The failure a reading ends with when its receiver asked it to stop;
    // nobody is waiting for it, so it is never shown.
    static Status cancelled() { return Status::failure(QStringLiteral("cancelled")); }

    // The refusal of a document whose pages together have more pixels than
    // PageLimits::kMaxDocumentPixels, naming the file.
    static Status tooLargeDocument(const QString& path, qint64 pages, qint64 pixels)
    {
        constexpr qint64 kMillion = 1'000'000;
        return Status::failure(
            QCoreApplication::translate("DocumentReader",
                                        "Cannot read \"%1\": its %2 pages have %3 million pixels "
                                        "together, more than the %4 million (500 A4 pages at 300 "
                                        "dpi) a document may have.")
                .arg(QDir::toNativeSeparators(path))
                .arg(pages)
                .arg(pixels / kMillion)
                .arg(PageLimits::kMaxDocumentPixels / kMillion));
    }
};
