#pragma once

#include "editor/core/PageObject.h"
#include "foundation/core/Status.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>
#include <vector>

// What the editor puts on the clipboard besides plain text and common
// picture formats: drawn objects, and pictures in a raw layout of ours that
// keeps what a bitmap loses (pixel format, alpha, resolution). Both layouts
// start with a magic word and a version, so that a later version can refuse
// an older layout clearly instead of misreading it.
namespace ObjectClipboardFormat {

// MIME types, registered by name with the system clipboard.
QString objectsMimeType();
QString rawImageMimeType();

constexpr quint32 kObjectsVersion = 1;
constexpr quint32 kRawImageVersion = 1;
// Limits that keep a broken or hostile clipboard from asking for memory
// without end.
constexpr int kMaxObjects = 100000;
constexpr int kMaxPoints = 1000000;
constexpr int kMaxImageSide = 30000;

QByteArray encodeObjects(const std::vector<const PageObject*>& objects);
Result<std::vector<std::unique_ptr<PageObject>>> decodeObjects(const QByteArray& data);

QByteArray encodeRawImage(const QImage& image);
Result<QImage> decodeRawImage(const QByteArray& data);

// Entry points for fuzzing: true when data decodes.
bool parseObjects(const QByteArray& data);
bool parseRawImage(const QByteArray& data);

} // namespace ObjectClipboardFormat
