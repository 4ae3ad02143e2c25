// What the clipboard brings from other windows: our objects layout and our
// raw picture layout. The first byte picks the layout. Whatever decodes is
// encoded and decoded again to the same bytes and pixels, so a copy pasted,
// copied and pasted again is the same.
#include "editor/core/ObjectClipboardFormat.h"
#include "editor/core/PageObject.h"
#include "fuzz/FuzzSupport.h"

namespace {
void objectsRoundTrip(const QByteArray& input)
{
    auto decoded = ObjectClipboardFormat::decodeObjects(input);
    if (!decoded.ok())
        return;
    std::vector<const PageObject*> objects;
    for (const auto& object : decoded.value())
        objects.push_back(object.get());
    const QByteArray encoded = ObjectClipboardFormat::encodeObjects(objects);
    auto again = ObjectClipboardFormat::decodeObjects(encoded);
    fuzz::check(again.ok(), "encoded objects decode", again.status().text());
    fuzz::check(again.value().size() == objects.size(), "every object comes back");
    std::vector<const PageObject*> back;
    for (const auto& object : again.value())
        back.push_back(object.get());
    fuzz::check(ObjectClipboardFormat::encodeObjects(back) == encoded,
                "objects encode the same after a round trip");
}

void rawImageRoundTrip(const QByteArray& input)
{
    auto decoded = ObjectClipboardFormat::decodeRawImage(input);
    if (!decoded.ok())
        return;
    const QImage& image = decoded.value();
    auto again =
        ObjectClipboardFormat::decodeRawImage(ObjectClipboardFormat::encodeRawImage(image));
    fuzz::check(again.ok(), "an encoded picture decodes", again.status().text());
    fuzz::check(again.value() == image, "a picture comes back pixel for pixel");
}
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
    const QByteArray input = fuzz::bytes(data + 1, size - 1);
    if (data[0] & 1)
        rawImageRoundTrip(input);
    else
        objectsRoundTrip(input);
    return 0;
}
