/*
 * Turns drawn objects and pictures into byte arrays for the clipboard and back, using QDataStream
 * at a fixed stream version so that both sides read the same layout. Each encoder writes a magic
 * word, a version and then the payload, and its decoder checks them in that order before anything
 * else. The decoders treat every count and size in the data as untrusted: the helpers in the
 * unnamed namespace read strings, lists, enumerations and styles only after checking them against
 * the bytes that remain and the limits in the header. Any failure returns a Status with a
 * translated message and discards whatever was already read.
 */
#include "editor/core/ObjectClipboardFormat.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>

namespace {
constexpr quint32 kObjectsMagic = 0x514C4F42;  // "QLOB"
constexpr quint32 kRawImageMagic = 0x514C494D; // "QLIM"
// The highest kind number decodeObjects accepts, since ReadEnum refuses anything above it.
constexpr int kLastKind = static_cast<int>(PageObject::Kind::Memo);

QString tr(const char* text)
{
    return QCoreApplication::translate("ObjectClipboardFormat", text);
}

// Qt's own readers of strings and lists size their buffer from the count in
// the data before reading it; these refuse a count the data cannot hold.
bool ReadString(QDataStream& in, QString& text)
{
    quint32 bytes = 0;
    in >> bytes;
    if (bytes == 0xFFFFFFFF) { // a null string
        text = QString();
        return in.status() == QDataStream::Ok;
    }
    // An odd byte count cannot hold whole UTF-16 units. A count larger than what remains is
    // refused before any allocation, so a header claiming 0x7FFFFFFE bytes with 10 left fails
    // here.
    if (in.status() != QDataStream::Ok || bytes % 2 != 0 ||
        bytes > static_cast<quint64>(in.device()->bytesAvailable()))
        return false;
    QByteArray raw(static_cast<int>(bytes), Qt::Uninitialized);
    if (in.readRawData(raw.data(), raw.size()) != raw.size())
        return false;
    // Each unit is read big-endian, the stream's default byte order, which matches how QString's
    // own operator<< writes text and fontFamily in encodeObjects.
    text.resize(raw.size() / 2);
    for (int i = 0; i < text.size(); ++i)
        text[i] = QChar(static_cast<char16_t>((static_cast<quint8>(raw[2 * i]) << 8) |
                                              static_cast<quint8>(raw[2 * i + 1])));
    return true;
}

template <typename T> bool ReadList(QDataStream& in, QVector<T>& list, int limit, int itemBytes)
{
    quint32 count = 0;
    in >> count;
    // For example, 1000 points at 16 bytes each need 16000 bytes, so that count with 800 bytes
    // left is refused before the resize.
    if (in.status() != QDataStream::Ok || count > static_cast<quint32>(limit) ||
        qint64(count) * itemBytes > in.device()->bytesAvailable())
        return false;
    list.resize(static_cast<int>(count));
    for (T& item : list)
        in >> item;
    return in.status() == QDataStream::Ok;
}

// The field order and the qint32 widths here must match ReadStyle exactly, because the reader has
// no field markers to resynchronise on.
QDataStream& operator<<(QDataStream& out, const ObjectStyle& s)
{
    out << s.penColor << qint32(s.penStyle) << qint32(s.penWidth) << s.brushColor
        << qint32(s.brushStyle) << s.fontFamily << qint32(s.fontSize) << s.bold << s.italic
        << s.underline << s.strikeOut << qint32(s.textAngle) << qint32(s.alignment)
        << qint32(s.beginShape) << qint32(s.endShape) << s.selectable << s.moveable << s.sizeable
        << s.visible << qint32(s.transparency) << s.textAutoSize << s.fontLock;
    return out;
}

// Reads an enumeration value, refusing one outside its range.
template <typename E> bool ReadEnum(QDataStream& in, E& value, int last)
{
    qint32 raw = 0;
    in >> raw;
    // Negative values and values past last are refused, so the cast below yields only declared
    // enumerators for enums numbered from zero.
    if (raw < 0 || raw > last)
        return false;
    value = static_cast<E>(raw);
    return true;
}

// Reads in the order operator<< writes. Integer fields go through qint32 temporaries so their
// width on the stream stays fixed whatever the member types are.
bool ReadStyle(QDataStream& in, ObjectStyle& s)
{
    qint32 penWidth = 0, fontSize = 0, angle = 0, transparency = 0;
    in >> s.penColor;
    if (!ReadEnum(in, s.penStyle, static_cast<int>(ObjectStyle::PenStyle::InsideFrame)))
        return false;
    in >> penWidth >> s.brushColor;
    if (!ReadEnum(in, s.brushStyle, static_cast<int>(ObjectStyle::BrushStyle::DiagCross)))
        return false;
    if (!ReadString(in, s.fontFamily))
        return false;
    in >> fontSize >> s.bold >> s.italic >> s.underline >> s.strikeOut >> angle;
    if (!ReadEnum(in, s.alignment, static_cast<int>(ObjectStyle::Alignment::Justify)) ||
        !ReadEnum(in, s.beginShape, static_cast<int>(ObjectStyle::LineEnd::OUTArrow)) ||
        !ReadEnum(in, s.endShape, static_cast<int>(ObjectStyle::LineEnd::OUTArrow)))
        return false;
    in >> s.selectable >> s.moveable >> s.sizeable >> s.visible >> transparency >> s.textAutoSize >>
        s.fontLock;
    s.penWidth = penWidth;
    s.fontSize = fontSize;
    s.textAngle = angle;
    // A transparency outside 0 to kOpaque is pulled into that range rather than refused.
    s.transparency = std::clamp<int>(transparency, 0, ObjectStyle::kOpaque);
    return in.status() == QDataStream::Ok;
}

} // namespace

namespace ObjectClipboardFormat {

QString objectsMimeType()
{
    return QStringLiteral("application/x-quillon-objects");
}

QString rawImageMimeType()
{
    return QStringLiteral("application/x-quillon-raw-image");
}

// Layout after the header: a qint32 count, then for each object its kind, its points (lines and
// polylines) or its rectangle (all other kinds), its text and its style.
QByteArray encodeObjects(const std::vector<const PageObject*>& objects)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kObjectsMagic << kObjectsVersion << qint32(objects.size());
    for (const PageObject* object : objects) {
        out << qint32(object->kind());
        const bool byPoints = object->kind() == PageObject::Kind::Line ||
                              object->kind() == PageObject::Kind::Polyline;
        if (byPoints)
            out << object->points();
        else
            out << object->rect();
        out << object->text() << object->style();
    }
    return data;
}

// Returns either every object or none: the first bad field makes the function return, and the
// objects built so far are freed with the vector.
Result<std::vector<std::unique_ptr<PageObject>>> decodeObjects(const QByteArray& data)
{
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, version = 0;
    qint32 count = 0;
    in >> magic >> version;
    if (in.status() != QDataStream::Ok || magic != kObjectsMagic)
        return Status::failure(tr("The clipboard holds no objects of this program."));
    if (version != kObjectsVersion)
        return Status::failure(
            tr("The objects on the clipboard come from another version of the program "
               "(layout %1, this one reads %2).")
                .arg(version)
                .arg(kObjectsVersion));
    in >> count;
    const auto broken = [] {
        return Status::failure(tr("The objects on the clipboard are damaged."));
    };
    // A negative count or one above kMaxObjects is taken as damage, not as an empty list.
    if (in.status() != QDataStream::Ok || count < 0 || count > kMaxObjects)
        return broken();
    std::vector<std::unique_ptr<PageObject>> objects;
    for (int i = 0; i < count; ++i) {
        PageObject::Kind kind{};
        if (!ReadEnum(in, kind, kLastKind))
            return broken();
        const bool byPoints = kind == PageObject::Kind::Line || kind == PageObject::Kind::Polyline;
        QVector<QPointF> points;
        QRectF rect;
        if (byPoints) {
            // A QPointF is written as two doubles, hence 16 bytes per item. A line needs at least
            // two points, so fewer is treated as damage.
            if (!ReadList(in, points, kMaxPoints, 16) || points.size() < 2)
                return broken();
        } else {
            in >> rect;
        }
        QString text;
        ObjectStyle style;
        if (!ReadString(in, text) || !ReadStyle(in, style))
            return broken();
        // The constructor is chosen by the same test the encoder used, so points and rectangles
        // are never mixed up.
        auto object = byPoints ? std::make_unique<PageObject>(kind, points, style)
                               : std::make_unique<PageObject>(kind, rect, style);
        object->setText(text);
        objects.push_back(std::move(object));
    }
    return objects;
}

// Rows are written without the scanline padding: a 1001-pixel Format_Mono row writes (1001 + 7) /
// 8 = 126 bytes, whatever bytesPerLine is. decodeRawImage reads the same count per row.
QByteArray encodeRawImage(const QImage& image)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kRawImageMagic << kRawImageVersion << qint32(image.format()) << qint32(image.width())
        << qint32(image.height()) << qint32(image.dotsPerMeterX()) << qint32(image.dotsPerMeterY())
        << image.colorTable();
    for (int y = 0; y < image.height(); ++y)
        out.writeRawData(reinterpret_cast<const char*>(image.constScanLine(y)),
                         static_cast<int>((qint64(image.width()) * image.depth() + 7) / 8));
    return data;
}

Result<QImage> decodeRawImage(const QByteArray& data)
{
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, version = 0;
    qint32 format = 0, width = 0, height = 0, dpmX = 0, dpmY = 0;
    in >> magic >> version;
    if (in.status() != QDataStream::Ok || magic != kRawImageMagic)
        return Status::failure(tr("The clipboard holds no picture of this program."));
    if (version != kRawImageVersion)
        return Status::failure(
            tr("The picture on the clipboard comes from another version of the program "
               "(layout %1, this one reads %2).")
                .arg(version)
                .arg(kRawImageVersion));
    in >> format >> width >> height >> dpmX >> dpmY;
    const auto broken = [] {
        return Status::failure(tr("The picture on the clipboard is damaged."));
    };
    // The format must be a real QImage format, and each side must be from 1 to kMaxImageSide.
    if (in.status() != QDataStream::Ok || format <= QImage::Format_Invalid ||
        format >= QImage::NImageFormats || width < 1 || height < 1 || width > kMaxImageSide ||
        height > kMaxImageSide)
        return broken();
    const auto pixelFormat = static_cast<QImage::Format>(format);
    // The row length comes from the format's bit depth. For example, 1000 pixels at 32 bits is
    // 4000 bytes, and at 1 bit it is 125.
    const int depth = QImage::toPixelFormat(pixelFormat).bitsPerPixel();
    const qint64 lineBytes = (qint64(width) * depth + 7) / 8;
    // Checked before the picture is made, so that a short buffer never makes
    // a big allocation.
    if (lineBytes * height > data.size())
        return broken();
    QVector<QRgb> colours;
    // At most 256 colours at 4 bytes each, the most an indexed QImage uses.
    if (!ReadList(in, colours, 256, 4))
        return broken();
    QImage image(width, height, pixelFormat);
    // A null image here means the allocation failed.
    if (image.isNull())
        return broken();
    // An empty table leaves the image's own table alone, as formats without a palette need.
    if (!colours.isEmpty())
        image.setColorTable(colours);
    for (int y = 0; y < height; ++y) {
        if (in.readRawData(reinterpret_cast<char*>(image.scanLine(y)),
                           static_cast<int>(lineBytes)) != lineBytes)
            return broken();
    }
    // A zero or negative resolution keeps QImage's default instead of being set.
    if (dpmX > 0)
        image.setDotsPerMeterX(dpmX);
    if (dpmY > 0)
        image.setDotsPerMeterY(dpmY);
    return image;
}

// Both parse functions do the full decode and keep only whether it worked.
bool parseObjects(const QByteArray& data)
{
    return decodeObjects(data).ok();
}

bool parseRawImage(const QByteArray& data)
{
    return decodeRawImage(data).ok();
}

} // namespace ObjectClipboardFormat
