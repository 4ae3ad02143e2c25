#pragma once

#include "foundation/core/Status.h"
#include "page/core/Page.h"

#include <QString>

#include <vector>

class PageList;

// The shape of the pages in the fax image ("FaxGeometry").
enum class FaxGeometry {
    // Every page keeps its own size and resolution (or takes outputDpi).
    AsPages = 0,
    // Fax fine and normal resolution: 204 dpi across and 196 or 98 down, on
    // the 1728-pixel line of a fax, as a fax server sends a page unchanged.
    Fine = 1,
    Normal = 2,
};

// The settings that shape the fax image ("ChangeOutputDPI", "OutputDPI",
// "FaxGeometry"); a fax geometry other than AsPages overrides the output
// resolution.
struct FaxImageOptions
{
    bool changeOutputDpi = false;
    int outputDpi = 300;
    FaxGeometry geometry = FaxGeometry::AsPages;
    // Whether the file is on the disk itself before it takes its name, so
    // that a crash of the system cannot leave a file of that name without
    // its pages. A fax image made only to be sent at once and removed after
    // need not wait for the disk.
    bool durable = true;
};

// The fax line: every page of a fax geometry is this many pixels wide.
constexpr int kFaxLineWidth = 1728;
constexpr int kFaxDpiAcross = 204;
constexpr int kFaxFineDpiDown = 196;
constexpr int kFaxNormalDpiDown = 98;

// Sets every page's parameters for the fax image: CCITT Group 4, 1 bit per
// sample, 1 sample per pixel. With changeOutputDpi every page is resampled to
// outputDpi in both directions so that it keeps its physical size (a page
// that only had its resolution relabelled would come out larger or smaller
// than the sheet it was); otherwise every page keeps its own resolution.
// Resampled pages keep their pixel format. With a fax geometry every page is
// resampled to 204 dpi across and 196 or 98 down, keeping its physical size,
// reduced to black and white there (so that halftones are made at the
// resolution they are sent at) and centred on the 1728-pixel line; a page
// wider than the line is scaled down to it, keeping its proportions. A page
// that already has that shape is left as it is.
void ApplyFaxImageParameters(std::vector<Page>& pages, const FaxImageOptions& options);
void ApplyFaxImageParameters(PageList& pages, const FaxImageOptions& options);

// The black and white page the fax image will carry for this page under these
// options (resolution or fax geometry, halftones), as Format_Mono with index 0
// white, at the resolution the fax image states; the page itself is not
// changed. A null image when the page has no pixels. For a view that shows
// the document as the recipient will get it.
QImage FaxPageImage(const Page& page, const FaxImageOptions& options);

// Writes all pages, in order, as one multi-page TIFF: one directory per page,
// Group 4, 1 bit per sample, min-is-white, each page at its own resolution.
// 1-bit pages are written as they are; a page of at most two colours is mapped
// pixel for pixel (the darker colour black); any other page is reduced by
// ToFaxBilevel (print cut at middle grey, pictures and tints halftoned). The pages themselves keep
// their colours. Writing is all or nothing: the file is made under a temporary name beside the
// target and renamed over it only when complete, so a failure leaves an existing file as it was;
// the failure names the file and the reason. A page that still holds the single Group 4 strip it
// was read from (and shows exactly it) is written with that strip unchanged, after it was found to
// decode; every other page, also one stored in several strips, is encoded into one strip. Pages are
// encoded on as many threads as there are cores, then written in order.
Status WriteFaxImage(const std::vector<Page>& pages, const QString& path);
Status WriteFaxImage(const PageList& pages, const QString& path);
// The same for the pages as ApplyFaxImageParameters would make them under the
// options, each page made so only while it is encoded: the pages themselves
// stay as they are, and memory holds a few pages' pixels at a time however
// long the document (pages kept encoded are decoded one by one).
Status WriteFaxImage(const std::vector<Page>& pages, const QString& path,
                     const FaxImageOptions& options);
