#pragma once

#include "foundation/core/Status.h"

#include <QByteArray>
#include <QImage>

#include <functional>
#include <optional>

// The pages a renderer writes one after another into a pipe as binary
// portable bitmaps (P4: one bit a pixel, 1 = black) and greymaps (P5: one
// byte a pixel, 255 = white), taken apart as they arrive. The data comes from
// another program that may have been fed a hostile file, so every number in
// a header is checked against the limits of a document page before any
// memory is set aside for it, and a stream that ends inside a page or holds
// anything else is refused.
class PnmPageStream
{
public:
    // Reads up to maxSize bytes into data and returns how many it read: 0
    // only at the end of the stream, -1 when reading failed (the source knows
    // why). Blocks until at least one byte is there.
    using Source = std::function<qint64(char* data, qint64 maxSize)>;

    struct Header
    {
        bool bitmap = false; // else a greymap
        int width = 0;
        int height = 0;
        // The bytes of one row as readRow() gives it.
        int rowBytes = 0;
    };

    explicit PnmPageStream(Source source);

    // The header of the next page, checked; no header when the stream ended
    // cleanly after the last page (or the source failed between pages: its
    // owner knows that); a failure, saying what is wrong in words that can
    // follow "Cannot read <file>: ", when the data is not such a page. The
    // page's rows follow through readRow().
    Result<std::optional<Header>> nextHeader();
    // Reads the next row of the page whose header came last: rowBytes bytes,
    // a bitmap's bits past the width cleared. False when the stream ended
    // inside the page; endedEarly() then says so.
    bool readRow(uchar* into);
    Status endedEarly() const;

    // The next page whole: Format_Mono (index 0 white, 1 black) from a
    // bitmap, Format_Grayscale8 from a greymap; a null image at the end, a
    // failure as nextHeader() and readRow() give them.
    Result<QImage> next();

    // Pages whose header has been read so far.
    int pagesStarted() const { return m_pagesStarted; }

private:
    // The next byte of a header, or -1 at the end of the stream or past the
    // room a header may take.
    int headerByte();
    int peekHeaderByte();
    // Skips white space and comments, then reads a decimal number no larger
    // than maxValue; -1 when there is none.
    qint64 headerNumber(qint64 maxValue);
    bool readExactly(uchar* into, qint64 count);
    Status damaged(const QString& what) const;
    Status endedInside(int page) const;

    Source m_source;
    QByteArray m_buffer;
    qsizetype m_position = 0;
    int m_headerBytes = 0;
    int m_pagesStarted = 0;
    Header m_header;
    bool m_sourceEnded = false;
};
