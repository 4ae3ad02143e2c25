// Group 4 data against the strict decoder: whatever it accepts, the TIFF
// library decodes to the same pixels without an error or a warning, since
// pages it accepts are sent as they are without the library's verdict.
//
// Input: two bytes of width (big-endian, 1 to 4096), one byte of rows (1 to
// 64), one of rows per strip (1 to the rows), then the data, cut into the
// strips at every 0xff 0x00 0xff triple (or one strip without one).
#include "codec/core/Group4Decoder.h"
#include "fuzz/FuzzSupport.h"
#include "page/core/EncodedStrips.h"

#include <QImage>

#include <algorithm>
#include <vector>

namespace {

constexpr int kMaxWidth = 4096;
constexpr int kMaxRows = 64;

struct Layout
{
    int width = 0;
    int rows = 0;
    int rowsPerStrip = 0;
    std::vector<QByteArray> strips;
};

Layout layoutOf(const uint8_t* data, size_t size)
{
    Layout layout;
    layout.width = 1 + ((data[0] << 8) | data[1]) % kMaxWidth;
    layout.rows = 1 + data[2] % kMaxRows;
    layout.rowsPerStrip = 1 + data[3] % layout.rows;
    const QByteArray rest = fuzz::bytes(data + 4, size - 4);
    const int wanted = (layout.rows + layout.rowsPerStrip - 1) / layout.rowsPerStrip;
    const QByteArray cut("\xff\x00\xff", 3);
    qsizetype from = 0;
    for (int s = 0; s < wanted; ++s) {
        const qsizetype at = s + 1 < wanted ? rest.indexOf(cut, from) : -1;
        layout.strips.push_back(rest.mid(from, at < 0 ? -1 : at - from));
        from = at < 0 ? rest.size() : at + cut.size();
    }
    return layout;
}

QImage blank(const Layout& layout)
{
    QImage image(layout.width, layout.rows, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    return image;
}

QImage strictly(const Layout& layout)
{
    QImage image = blank(layout);
    Group4Decoder decoder(layout.width);
    int row = 0;
    for (size_t s = 0; s < layout.strips.size(); ++s) {
        const int rows = std::min(layout.rowsPerStrip, layout.rows - row);
        const bool accepted =
            decoder.decode(layout.strips[s], rows, [&](const int* changes, int count) {
                FillRowFromChanges(image.scanLine(row++), layout.width, changes, count);
            });
        if (!accepted)
            return {};
    }
    return image;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const Layout layout = layoutOf(data, size);
    const QImage strict = strictly(layout);
    const EncodedStrips kept(layout.width, layout.rows, layout.rowsPerStrip, layout.strips);
    fuzz::check(kept.isCodedCleanly() == !strict.isNull(), "the check agrees with decoding");
    if (strict.isNull())
        return 0;
    bool warned = true;
    const Result<QImage> byTheLibrary = kept.decodeTolerantly(&warned);
    fuzz::check(byTheLibrary.ok() && !warned && byTheLibrary.value() == strict,
                "accepted data decodes the same in the library",
                QStringLiteral("%1 by %2 pixels").arg(layout.width).arg(layout.rows));
    return 0;
}
