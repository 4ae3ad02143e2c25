#include "send/core/MessageCharset.h"

#include <QStringDecoder>
#include <QStringEncoder>

// Qt reaches windows-1251 through ICU; a build without ICU would fail here
// loudly in the tests rather than send mangled subjects.
QByteArray MessageCharset::encodeWindows1251(const QString& text)
{
    QStringEncoder encoder(kName);
    Q_ASSERT(encoder.isValid());
    return encoder.encode(text);
}

QString MessageCharset::decode(const QByteArray& bytes)
{
    QStringDecoder decoder(kName);
    Q_ASSERT(decoder.isValid());
    return decoder.decode(bytes);
}

bool MessageCharset::canHold(const QString& text)
{
    // The encoder replaces what it lacks without saying so; the way back
    // shows it.
    return decode(encodeWindows1251(text)) == text;
}

MessageCharset::Encoded MessageCharset::encode(const QString& text)
{
    const QByteArray windows1251 = encodeWindows1251(text);
    if (decode(windows1251) == text)
        return {QByteArray(kName), windows1251};
    return {QByteArray(kFallbackName), text.toUtf8()};
}
