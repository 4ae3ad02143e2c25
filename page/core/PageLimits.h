#pragma once

#include <QtGlobal>

// How large the pages the program takes in may be, whichever way they come.
struct PageLimits
{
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
