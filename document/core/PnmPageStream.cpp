/*
 * Splits a stream of binary PBM and PGM pages coming from a Source into checked headers and rows.
 * Header bytes pass through m_buffer, which is filled a chunk at a time, and m_headerBytes caps
 * how much one header may take. Row bytes first drain what is left in m_buffer and are then read
 * from the source straight into the caller's row. Callers either call next() for whole pages, or
 * call nextHeader() followed by height calls to readRow(). m_header holds the layout those rows
 * use, and m_pagesStarted numbers the pages in failure messages.
 */
#include "document/core/PnmPageStream.h"

#include "page/core/PageLimits.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

namespace {

// Read from the source in pieces of this size; the pixels of a row beyond
// what is at hand go straight into the page.
constexpr qint64 kChunkBytes = 64 * 1024;
// A header is two letters and three numbers; the renderer adds one line of
// comment. Anything much longer is not a header.
constexpr int kMaxHeaderBytes = 1024;
constexpr int kMaxGrey = 255;
constexpr int kBitsPerByte = 8;

QString tr(const char* text)
{
    return QCoreApplication::translate("DocumentReaders", text);
}

bool isSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

PnmPageStream::PnmPageStream(Source source) : m_source(std::move(source)) {}

int PnmPageStream::peekHeaderByte()
{
    // nextHeader() resets this count, so the cap applies to each page's header on its own.
    if (m_headerBytes >= kMaxHeaderBytes)
        return -1;
    if (m_position >= m_buffer.size()) {
        // The buffer is only refilled once it is used up, so bytes already read for the next page
        // are never lost.
        m_buffer.resize(kChunkBytes);
        const qint64 got = m_source(m_buffer.data(), kChunkBytes);
        m_buffer.resize(got > 0 ? qsizetype(got) : 0);
        m_position = 0;
        if (got <= 0) {
            m_sourceEnded = true;
            return -1;
        }
    }
    return uchar(m_buffer.at(m_position));
}

int PnmPageStream::headerByte()
{
    const int c = peekHeaderByte();
    if (c >= 0) {
        ++m_position;
        ++m_headerBytes;
    }
    return c;
}

qint64 PnmPageStream::headerNumber(qint64 maxValue)
{
    int c = headerByte();
    for (;;) {
        // A comment runs to the end of its line, and the line break that ends it is then skipped
        // as white space.
        if (c == '#') {
            while (c >= 0 && c != '\n' && c != '\r')
                c = headerByte();
        } else if (isSpace(c)) {
            c = headerByte();
        } else {
            break;
        }
    }
    if (c < '0' || c > '9')
        return -1;
    qint64 value = 0;
    for (;;) {
        value = value * 10 + (c - '0');
        // Checked digit by digit, so that no count of digits can overflow.
        if (value > maxValue)
            return -1;
        // The character after the digits is only peeked, because the single white space byte that
        // ends the header must stay for nextHeader() to check.
        const int following = peekHeaderByte();
        if (following < '0' || following > '9')
            return value;
        c = headerByte();
    }
}

bool PnmPageStream::readExactly(uchar* into, qint64 count)
{
    // Bytes still in the buffer come first, because reading the header may have pulled in the
    // start of the pixels.
    const qint64 buffered = std::min<qint64>(count, m_buffer.size() - m_position);
    if (buffered > 0) {
        std::memcpy(into, m_buffer.constData() + m_position, size_t(buffered));
        m_position += qsizetype(buffered);
        into += buffered;
        count -= buffered;
    }
    while (count > 0) {
        // The source may give fewer bytes than asked, so it is called again until the count is met
        // or it ends or fails.
        const qint64 got = m_source(reinterpret_cast<char*>(into), count);
        if (got <= 0)
            return false;
        into += got;
        count -= got;
    }
    return true;
}

Status PnmPageStream::damaged(const QString& what) const
{
    // When the source ran dry in the middle of a header, the page is reported as cut short rather
    // than damaged. m_pagesStarted has not yet been counted up for that page, hence the + 1.
    if (m_sourceEnded)
        return endedInside(m_pagesStarted + 1);
    return Status::failure(
        tr("the rendered page %1 is damaged (%2).").arg(m_pagesStarted + 1).arg(what));
}

Status PnmPageStream::endedEarly() const
{
    // This is called after the header was counted, so m_pagesStarted already numbers the page
    // being read.
    return endedInside(m_pagesStarted);
}

Status PnmPageStream::endedInside(int page) const
{
    return Status::failure(tr("the rendered data ended inside page %1.").arg(page));
}

Result<std::optional<PnmPageStream::Header>> PnmPageStream::nextHeader()
{
    m_headerBytes = 0;
    const int first = headerByte();
    if (first < 0)
        return std::optional<Header>(); // the clean end: nothing after the last page
    const int kind = headerByte();
    if (first != 'P' || (kind != '4' && kind != '5'))
        return damaged(tr("it is neither a bitmap nor a greymap"));
    const bool bitmap = kind == '4';

    const qint64 width = headerNumber(PageLimits::kMaxPagePixels);
    // The height is only read when a width was found.
    const qint64 height = width > 0 ? headerNumber(PageLimits::kMaxPagePixels) : -1;
    // m_sourceEnded catches a stream that stops right after the height digits.
    if (width <= 0 || height <= 0 || m_sourceEnded)
        return damaged(tr("it has no size"));
    // Each side was checked on its own; here the area is checked as well, before any image is
    // allocated.
    if (width * height > PageLimits::kMaxPagePixels)
        return Status::failure(tr("page %1 measures %2 by %3 pixels, more than any document page "
                                  "can have; the file is damaged or not a document.")
                                   .arg(m_pagesStarted + 1)
                                   .arg(width)
                                   .arg(height));
    // A greymap must give exactly 255 as its largest grey, so each pixel is one byte used as it
    // is.
    if (!bitmap && headerNumber(kMaxGrey) != kMaxGrey)
        return damaged(tr("its grey levels are not bytes"));
    // Exactly one white space character separates the header from the pixels.
    if (!isSpace(headerByte()))
        return damaged(tr("its header does not end"));

    ++m_pagesStarted;
    m_header.bitmap = bitmap;
    m_header.width = int(width);
    m_header.height = int(height);
    // A bitmap row packs 8 pixels a byte, rounded up: 1728 pixels take 216 bytes, and 1730 take
    // 217.
    m_header.rowBytes = bitmap ? int((width + kBitsPerByte - 1) / kBitsPerByte) : int(width);
    return std::optional<Header>(m_header);
}

bool PnmPageStream::readRow(uchar* into)
{
    if (!readExactly(into, m_header.rowBytes))
        return false;
    if (m_header.bitmap) {
        // The bits past the width mean nothing; cleared, the page is white
        // there whatever the renderer left in them.
        const int unusedBits = m_header.rowBytes * kBitsPerByte - m_header.width;
        // For example, width 10 gives rowBytes 2 and 6 unused bits; the mask 0xff << 6, cut to a
        // byte, is 0xC0 and keeps the two bits that are used.
        into[m_header.rowBytes - 1] &= uchar(0xff << unusedBits);
    }
    return true;
}

Result<QImage> PnmPageStream::next()
{
    const Result<std::optional<Header>> header = nextHeader();
    if (!header.ok())
        return header.status();
    // An empty optional is the clean end, which reaches the caller as a null image.
    if (!header.value())
        return QImage();
    const Header& h = *header.value();
    QImage page(h.width, h.height, h.bitmap ? QImage::Format_Mono : QImage::Format_Grayscale8);
    if (page.isNull())
        return Status::failure(tr("page %1 (%2 by %3 pixels) could not be read; there may not be "
                                  "enough memory.")
                                   .arg(m_pagesStarted)
                                   .arg(h.width)
                                   .arg(h.height));
    if (h.bitmap)
        page.setColorTable({qRgb(kMaxGrey, kMaxGrey, kMaxGrey), qRgb(0, 0, 0)});
    for (int y = 0; y < h.height; ++y) {
        if (!readRow(page.scanLine(y)))
            return endedEarly();
    }
    return page;
}
