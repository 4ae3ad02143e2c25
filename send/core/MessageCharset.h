#pragma once

#include <QByteArray>
#include <QString>

// The character set of every fax request. The gateway expects windows-1251
// whatever the interface language, so header texts outside ASCII, the message
// text and the multi-address list are written in it whenever it can hold
// them. A text with characters it lacks (ü, 李, emoji) would lose them, so
// such a text is written in UTF-8 instead and labelled so where the format
// has a label.
class MessageCharset
{
public:
    static constexpr char kName[] = "windows-1251";
    static constexpr char kFallbackName[] = "utf-8";

    struct Encoded
    {
        // kName or kFallbackName.
        QByteArray charset;
        QByteArray bytes;
    };

    // Whether windows-1251 has every character of the text.
    static bool canHold(const QString& text);
    // The text in windows-1251 when it can hold it, else in UTF-8.
    static Encoded encode(const QString& text);
    // Strictly windows-1251: characters it lacks become the byte 0x1A.
    static QByteArray encodeWindows1251(const QString& text);
    static QString decode(const QByteArray& bytes);
};
