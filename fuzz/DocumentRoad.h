#pragma once
#include "document/core/DocumentReaders.h"
#include "fax/core/FaxImage.h"
#include "fuzz/FuzzSupport.h"

namespace fuzz {

// Pages beyond this many pixels in all are read but not sent on: with the
// fuzzer's instrumentation the reduction to black and white takes seconds
// for a few million pixels, and the writer treats a large page as it treats
// a small one.
constexpr qint64 kMaxPixelsToWrite = 1'000'000;

// The road of a document: read the file as the editor would, decode every
// page, write the fax image, and read that back. What the writer made must
// read back as the same number of 1-bit pages of the same sizes.
inline void readAndSend(const QString& path)
{
    Result<std::vector<Page>> read = DocumentReaders::read(path);
    if (!read.ok()) {
        check(!read.status().text().isEmpty(), "a refused document says why");
        return;
    }
    std::vector<Page>& pages = read.value();
    qint64 pixels = 0;
    for (const Page& page : pages) {
        const Status decoded = page.decode();
        check(decoded.ok() || !decoded.text().isEmpty(), "a page that cannot be decoded says why");
        pixels += qint64(page.width()) * page.height();
    }
    if (pages.empty() || pixels > kMaxPixelsToWrite)
        return;

    const QString faxPath = scratchPath(QStringLiteral("fax-image.tif"));
    const Status written = WriteFaxImage(pages, faxPath);
    if (!written.ok()) {
        check(!written.text().isEmpty(), "a fax image that cannot be written says why");
        return;
    }
    Result<std::vector<Page>> back = DocumentReaders::read(faxPath);
    check(back.ok(), "the fax image reads back", back.status().text());
    check(back.value().size() == pages.size(), "the fax image has every page");
    for (size_t i = 0; i < pages.size(); ++i) {
        const Page& sent = back.value().at(i);
        check(sent.width() == pages[i].width() && sent.height() == pages[i].height(),
              "a page keeps its size in the fax image",
              QStringLiteral("page %1: %2x%3 became %4x%5")
                  .arg(i)
                  .arg(pages[i].width())
                  .arg(pages[i].height())
                  .arg(sent.width())
                  .arg(sent.height()));
        check(sent.parameters().isBilevel() &&
                  sent.parameters().compression == PageParameters::kCompressionCcittG4,
              "a fax page is Group 4 black and white");
        check(sent.decode().ok(), "a fax page decodes", sent.decode().text());
    }
}

} // namespace fuzz
