#pragma once

#include "app/core/Status.h"
#include "editor/core/Page.h"

#include <QCoreApplication>
#include <QDir>

#include <QString>

#include <vector>

// Reads every page of one document file. A reader either returns all pages or
// a failure whose text names the file and says what is wrong with it; it
// never hands back part of a document as if it were the whole. Pages come
// back kept encoded (see Page), sharing one cache of decoded pages.
class DocumentReader
{
public:
    virtual ~DocumentReader() = default;
    virtual Result<std::vector<Page>> read(const QString& path) const = 0;

    // The refusal of a document whose pages together have more pixels than
    // kMaxDocumentPixels, naming the file.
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
                .arg(kMaxDocumentPixels / kMillion));
    }

    // No page may have more pixels than this: a header that claims more is
    // damaged or hostile, and even a 600 dpi A0 sheet stays well below it.
    static constexpr qint64 kMaxPagePixels = 400'000'000;
    // Nor may all pages of a document together have more than this: what
    // 500 A4 pages at 300 dpi have (2480 by 3508 pixels each, 4.35 billion
    // in all), with a little room. A small file can claim far more (a few
    // kilobytes of Group 4 data make a hundred huge white pages), and every
    // pixel must be decoded, shown and encoded again for the fax.
    static constexpr qint64 kMaxDocumentPixels = 4'400'000'000;
};
