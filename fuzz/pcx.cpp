// PCX and DCX pictures, as the stamps folder and the clipboard can bring
// them. A picture that reads has a sound size within the reader's limit; a
// DCX file gives at least one page.
#include "document/core/PcxReader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    Result<std::vector<PcxPicture>> read = PcxReader::read(input);
    fuzz::check(read.ok() == PcxReader::parsePcxOrDcx(input), "both entry points agree");
    if (!read.ok())
        return 0;
    fuzz::check(!read.value().empty(), "a file that reads has a picture");
    for (const PcxPicture& picture : read.value()) {
        const QSize side = picture.image.size();
        fuzz::check(!picture.image.isNull(), "every picture has pixels");
        fuzz::check(side.width() <= PcxReader::kMaxSide && side.height() <= PcxReader::kMaxSide,
                    "a picture stays within the reader's limit",
                    QStringLiteral("%1 x %2").arg(side.width()).arg(side.height()));
    }
    return 0;
}
