// A TIFF document as the virtual printer or the open dialog hands it over,
// through the editor's reader to the fax image and back.
#include "fuzz/DocumentRoad.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::readAndSend(fuzz::writeScratch(QStringLiteral("document.tif"), fuzz::bytes(data, size)));
    return 0;
}
