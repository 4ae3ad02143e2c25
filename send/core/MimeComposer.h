#pragma once

#include "foundation/core/Status.h"
#include "send/core/FaxRequest.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Writes a fax request as a MIME message (multipart/mixed: a text part, the
// fax image, the multi-address list), lines ending in CR LF, ready to go
// after DATA or into a message file. Dot-stuffing is the SMTP client's task.
class MimeComposer
{
public:
    static constexpr int kBase64LineLength = 76;
    // RFC 2047 limits one encoded word to 75 characters.
    static constexpr int kMaxEncodedWordLength = 75;

    // For the internal SMTP relay: the parameters are header fields after the
    // standard ones (Message-ID among these when the request has one), the
    // text part is empty.
    static Result<QByteArray> headerRendering(const FaxRequest& request, const QDateTime& date);
    // For a message file: the text part holds the notice, an empty line and
    // the parameters as "name=value" lines.
    static Result<QByteArray> bodyRendering(const FaxRequest& request, const QString& notice,
                                            const QDateTime& date);

    // Header lines stay within this many characters where we can fold them ...
    static constexpr int kMaxHeaderLineLength = 76;
    // ... and never grow beyond this many (RFC 5322), CR LF not counted.
    static constexpr int kMaxLineLength = 998;

    // A header text as it goes on the wire: printable ASCII folded at its
    // blanks, else (or when a word is too long for a line) encoded words (B
    // encoding) in windows-1251, or in UTF-8 when windows-1251 cannot hold
    // the text, joined by folding. column: characters already on the line
    // before the text.
    static QByteArray encodeHeaderText(const QString& text, int column = 0);
    // The message text of the body rendering: the notice, an empty line and
    // one line per parameter, each line ending in CR LF.
    static QString bodyText(const FaxRequest& request, const QString& notice);
};
