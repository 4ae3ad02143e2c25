#pragma once

#include "app/core/Status.h"

#include <QImage>

// A page's pixels kept in a compact, encoded form and decoded on use, so that
// a long document takes memory for its encoded pages only (see Page).
class PageSource
{
public:
    virtual ~PageSource() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Memory the encoded form takes, in bytes.
    virtual qint64 byteCount() const = 0;
    // The pixels, or a failure saying why they cannot be decoded. warned, if
    // given, tells whether the decoder had to make up for flaws. Safe from any
    // thread.
    virtual Result<QImage> decode(bool* warned = nullptr) const = 0;
};
