// A picture document (one page, or a page per frame), the same road as a
// TIFF. The first byte chooses the file's extension, since that is what
// picks the reader.
#include "fuzz/DocumentRoad.h"

namespace {

constexpr const char* kExtensions[] = {"png", "bmp", "jpg", "gif", "ico", "pbm", "pgm", "ppm"};
constexpr size_t kExtensionCount = sizeof(kExtensions) / sizeof(kExtensions[0]);

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QString name =
        QStringLiteral("document.") + QLatin1String(kExtensions[data[0] % kExtensionCount]);
    fuzz::readAndSend(fuzz::writeScratch(name, fuzz::bytes(data + 1, size - 1)));
    return 0;
}
