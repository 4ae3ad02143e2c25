/*
 * Encodes one page as a single Group 4 strip. An image that is not already one bit per pixel is
 * reduced first, then packed row by row into a Group4Rows coder that writes into the given room. A
 * Page read in bands instead hands its reduced rows from ForEachFaxBilevelRow straight to the
 * coder, so no whole bilevel image is held.
 */
#include "fax/core/G4PageEncoder.h"

#include "codec/core/BilevelPacker.h"
#include "codec/core/Group4Rows.h"
#include "fax/core/FaxBilevel.h"
#include "fax/core/FaxRowKernels.h"
#include "page/core/Page.h"

#include <QCoreApplication>

#include <optional>
#include <utility>
#include <vector>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("G4PageEncoder", text);
}

} // namespace

Result<QByteArray> G4PageEncoder::encode(const QImage& page, QByteArray room)
{
    if (page.isNull())
        return Status::failure(tr("the page is empty."));
    const QImage image = page.depth() == 1 ? page : ToFaxBilevel(page);
    // A null result from reducing a non-null page is reported as lack of memory.
    if (image.isNull())
        return Status::failure(tr("the page could not be encoded (%1).").arg(tr("out of memory")));
    const BilevelPacker packer(image, BilevelPacker::TwoColours::MapDarkerToBlack);
    std::vector<uchar> row(static_cast<size_t>(packer.packedBytesPerRow()));
    Group4Rows coder(packer.width(), std::move(room));
    for (int y = 0; y < packer.height(); ++y) {
        packer.packRow(y, row.data());
        coder.addRow(row.data());
    }
    return coder.finish();
}

Result<QByteArray> G4PageEncoder::encode(const Page& page, QByteArray room)
{
    if (page.isNull())
        return Status::failure(tr("the page is empty."));
    // A page not read in bands is decoded whole and takes the image path; a failed decode is
    // returned unchanged.
    if (!page.readsInBands()) {
        const Status decoded = page.decode();
        if (!decoded.ok())
            return decoded;
        return encode(page.image(), std::move(room));
    }
    std::optional<Group4Rows> coder;
    const Status reduced =
        ForEachFaxBilevelRow(page, BestFaxRowKernels(), [&](int y, const uchar* row) {
            // Rows that start over replace what was coded.
            if (y == 0)
                coder.emplace(page.width(), std::move(room));
            coder->addRow(row);
        });
    if (!reduced.ok())
        return reduced;
    // No row was delivered, so nothing was coded.
    if (!coder)
        return Status::failure(tr("the page is empty."));
    return coder->finish();
}
