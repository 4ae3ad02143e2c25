#pragma once

#include "foundation/core/Status.h"

#include <QByteArray>
#include <QImage>

class Page;

// Encodes one page image as CCITT Group 4 data (T.6, rows most significant
// bit first, 1 = black), reduced to black and white by ToFaxBilevel (text
// cut, pictures and tints halftoned). The result is the raw strip of a one-strip TIFF page, so a
// document's pages can be encoded side by side on several threads and then
// written one after another. Safe to call from any thread.
class G4PageEncoder
{
public:
    // The data is written into room's memory when it has any (its bytes are
    // dropped): the data of a page already written out, say, whose memory
    // is then used again rather than taken afresh from the system, page
    // after page.
    static Result<QByteArray> encode(const QImage& image, QByteArray room = {});
    // The same for a page; one kept packed goes from the reduction to the
    // coder a row at a time, never as a whole image.
    static Result<QByteArray> encode(const Page& page, QByteArray room = {});
};
