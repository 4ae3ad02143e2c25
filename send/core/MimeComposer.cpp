#include "send/core/MimeComposer.h"

#include "send/core/MessageCharset.h"

#include <QFile>
#include <QLocale>
#include <QUuid>

#include <algorithm>
#include <vector>

namespace {
const QByteArray kCrLf = QByteArrayLiteral("\r\n");
const QByteArray kFold = QByteArrayLiteral("\r\n ");
constexpr char kPreamble[] = "This is a multi-part message in MIME format";
constexpr int kSecondsPerMinute = 60;
constexpr int kMinutesPerHour = 60;

// Printable ASCII that no reader could take for an encoded word.
bool isPlainHeaderText(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return !text.contains(QStringLiteral("=?"));
}

QByteArray encodedWordPrefix(const QByteArray& charset)
{
    return QByteArrayLiteral("=?") + charset + QByteArrayLiteral("?B?");
}

// Bytes of text an encoded word may carry when it has the given room on its
// line: whole base64 groups, at least one.
int bytesForEncodedWord(const QByteArray& charset, int room)
{
    const int forBase64 = std::min(room, MimeComposer::kMaxEncodedWordLength) -
                          int(encodedWordPrefix(charset).size()) - 2;
    return std::max(forBase64 / 4, 1) * 3;
}

// The text cut into pieces of whole characters, each piece at most maxBytes
// long in the charset (but at least one character): a reader decodes every
// encoded word on its own, so none may end inside a character.
QStringList piecesOfAtMost(const QString& text, const QByteArray& charset, int firstMaxBytes,
                           int maxBytes)
{
    const bool utf8 = charset == MessageCharset::kFallbackName;
    QStringList pieces;
    QString piece;
    int pieceBytes = 0;
    int limit = firstMaxBytes;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype length = text.at(at).isHighSurrogate() && at + 1 < text.size() &&
                                         text.at(at + 1).isLowSurrogate()
                                     ? 2
                                     : 1;
        const QString character = text.mid(at, length);
        const int bytes = utf8 ? int(character.toUtf8().size()) : 1;
        if (!piece.isEmpty() && pieceBytes + bytes > limit) {
            pieces << piece;
            piece.clear();
            pieceBytes = 0;
            limit = maxBytes;
        }
        piece += character;
        pieceBytes += bytes;
        at += length;
    }
    if (!piece.isEmpty())
        pieces << piece;
    return pieces;
}

// RFC 2047 encoded words, B encoding, in windows-1251 when it holds the text
// and in UTF-8 when it does not, each word within its line's room, joined by
// folding (a reader drops the white space between encoded words).
QByteArray encodedWords(const QString& text, int column)
{
    const QByteArray charset = MessageCharset::encode(text).charset;
    const int firstRoom = MimeComposer::kMaxHeaderLineLength - column;
    const int room = MimeComposer::kMaxHeaderLineLength - 1;
    QByteArray out;
    for (const QString& piece :
         piecesOfAtMost(text, charset, bytesForEncodedWord(charset, firstRoom),
                        bytesForEncodedWord(charset, room))) {
        if (!out.isEmpty())
            out += kFold;
        const QByteArray bytes = charset == MessageCharset::kFallbackName
                                     ? piece.toUtf8()
                                     : MessageCharset::encodeWindows1251(piece);
        out += encodedWordPrefix(charset) + bytes.toBase64() + QByteArrayLiteral("?=");
    }
    return out;
}

// RFC 5322 folding: a line break goes in before a blank that is followed by
// more text, wherever the line would grow beyond the length lines should
// keep. Unfolding (taking out each CR LF) gives the text back unchanged.
QByteArray foldedAtBlanks(const QByteArray& text, int column)
{
    QByteArray out;
    int lineLength = column;
    qsizetype at = 0;
    while (at < text.size()) {
        // One piece: the blanks before a word and the word.
        qsizetype end = at;
        while (end < text.size() && text.at(end) == ' ')
            ++end;
        const bool onlyBlanks = end == text.size();
        while (end < text.size() && text.at(end) != ' ')
            ++end;
        const QByteArray piece = text.mid(at, end - at);
        const bool canFoldHere = at > 0 && piece.startsWith(' ') && !onlyBlanks;
        if (canFoldHere && lineLength + piece.size() > MimeComposer::kMaxHeaderLineLength) {
            out += kCrLf;
            lineLength = 0;
        }
        out += piece;
        lineLength += int(piece.size());
        at = end;
    }
    return out;
}

bool linesWithinLimit(const QByteArray& folded, int column)
{
    int lineLength = column;
    for (const char c : folded) {
        if (c == '\n') {
            lineLength = 0;
            continue;
        }
        if (c != '\r' && ++lineLength > MimeComposer::kMaxLineLength)
            return false;
    }
    return true;
}

// Addresses never carry line breaks or other control characters into a header.
QByteArray addressField(const QString& address)
{
    QString clean;
    for (const QChar c : address) {
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            clean += c;
    }
    return clean.toUtf8();
}

// A quoted parameter is never folded: plain text goes as it is while it
// fits, anything else as encoded words.
QByteArray quotedParameter(const QString& value, int column)
{
    QByteArray encoded =
        isPlainHeaderText(value) && column + value.size() + 2 <= MimeComposer::kMaxLineLength
            ? value.toLatin1()
            : encodedWords(value, column + 1);
    encoded.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + encoded + '"';
}

QByteArray rfc2822Date(const QDateTime& date)
{
    const int offsetMinutes = date.offsetFromUtc() / kSecondsPerMinute;
    const int magnitude = qAbs(offsetMinutes);
    const QString offset =
        QString::asprintf("%c%02d%02d", offsetMinutes < 0 ? '-' : '+', magnitude / kMinutesPerHour,
                          magnitude % kMinutesPerHour);
    return QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() +
           offset.toLatin1();
}

QByteArray newBoundary()
{
    // Base64 text never holds "_", so no attachment line can match it.
    return QByteArrayLiteral("=_Quillon_") + QUuid::createUuid().toByteArray(QUuid::Id128);
}

constexpr qsizetype kBase64Line = MimeComposer::kBase64LineLength;
static_assert(kBase64Line % 4 == 0, "whole base64 groups on every line");
constexpr qsizetype kBytesPerBase64Line = kBase64Line / 4 * 3;
// Whole lines of whole base64 groups, so that blocks join seamlessly.
constexpr qsizetype kBase64Block = kBytesPerBase64Line * 1024;

// Room for the data's base64 lines and what comes after it (a boundary, the
// next part's head): growing the message past its room would copy all of it.
void reserveBase64(QByteArray& out, qint64 bytes)
{
    constexpr qsizetype kRoomAfter = 4096;
    out.reserve(out.size() + (bytes + 2) / 3 * 4 + (bytes / kBytesPerBase64Line + 1) * 2 +
                kRoomAfter);
}

void appendBase64Block(QByteArray& out, const char* data, qsizetype size)
{
    const QByteArray text = QByteArray::fromRawData(data, size).toBase64();
    for (qsizetype line = 0; line < text.size(); line += kBase64Line) {
        out.append(text.constData() + line, qMin(kBase64Line, text.size() - line));
        out.append(kCrLf);
    }
}

// Appends the data as base64 lines of kBase64LineLength characters, a block
// of lines at a time: a fax image of a long document is a hundred megabytes,
// and holding its whole base64 text beside the message would double that.
void appendWrappedBase64(QByteArray& out, const QByteArray& data)
{
    reserveBase64(out, data.size());
    for (qsizetype at = 0; at < data.size(); at += kBase64Block)
        appendBase64Block(out, data.constData() + at, qMin(kBase64Block, data.size() - at));
}

// The same from a file, read a block at a time: neither a copy of the whole
// file nor of its base64 text is held beside the message.
Status appendWrappedBase64(QByteArray& out, const QString& path)
{
    QFile file(path);
    const auto failure = [&] {
        return Status::failure(
            QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return failure();
    reserveBase64(out, file.size());
    std::vector<char> block(static_cast<size_t>(kBase64Block));
    for (;;) {
        // A block is filled whole but at the end, so that blocks join.
        qsizetype filled = 0;
        while (filled < kBase64Block) {
            const qint64 read = file.read(block.data() + filled, kBase64Block - filled);
            if (read < 0)
                return failure();
            if (read == 0)
                break;
            filled += read;
        }
        appendBase64Block(out, block.data(), filled);
        if (filled < kBase64Block)
            return Status::success();
    }
}

// The text exactly: the CR LF before the next boundary belongs to the
// boundary, so nothing is added after the text's own last line end.
QByteArray textPart(const QString& text)
{
    const MessageCharset::Encoded encoded = MessageCharset::encode(text);
    const bool ascii = std::all_of(encoded.bytes.begin(), encoded.bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    QByteArray part = QByteArrayLiteral("Content-Type: text/plain; charset=\"") + encoded.charset +
                      QByteArrayLiteral("\"") + kCrLf;
    part += QByteArrayLiteral("Content-Transfer-Encoding: ") + (ascii ? "7bit" : "8bit") + kCrLf;
    return part + kCrLf + encoded.bytes;
}

Status appendAttachmentPart(QByteArray& message, const FaxRequest::Attachment& attachment)
{
    const QString& name = attachment.name;
    // Each parameter on a line of its own keeps long encoded names in bounds.
    QByteArray part = QByteArrayLiteral("Content-Type: application/octet-stream;") + kFold +
                      QByteArrayLiteral("name=") + quotedParameter(name, 6) + kCrLf;
    part += QByteArrayLiteral("Content-Transfer-Encoding: base64") + kCrLf;
    part += QByteArrayLiteral("Content-Disposition: attachment;") + kFold +
            QByteArrayLiteral("filename=") + quotedParameter(name, 10) + kCrLf;
    message += part + kCrLf;
    if (!attachment.path.isEmpty())
        return appendWrappedBase64(message, attachment.path);
    appendWrappedBase64(message, attachment.data);
    return Status::success();
}

QByteArray headerLine(const char* name, const QByteArray& value)
{
    return QByteArray(name) + QByteArrayLiteral(": ") + value + kCrLf;
}

Result<QByteArray> compose(const FaxRequest& request, const QString& text, const QDateTime& date,
                           bool parametersAsHeaders)
{
    const QByteArray boundary = newBoundary();
    const QByteArray from = addressField(request.fromAddress);
    QByteArray message;
    message += headerLine("From", from);
    message += headerLine("Sender", from);
    QStringList recipients;
    for (const QString& recipient : request.recipients)
        recipients << QString::fromUtf8(addressField(recipient));
    message += headerLine("To", recipients.join(QStringLiteral(", ")).toUtf8());
    message += headerLine("Subject", MimeComposer::encodeHeaderText(request.subject, 9));
    message += headerLine("Date", rfc2822Date(date));
    if (!request.messageId.isEmpty())
        message += headerLine("Message-ID", '<' + request.messageId.toLatin1() + '>');
    message += headerLine("MIME-Version", "1.0");
    message +=
        headerLine("Content-Type", QByteArrayLiteral("multipart/mixed; charset=\"") +
                                       MessageCharset::kName + QByteArrayLiteral("\";") + kFold +
                                       QByteArrayLiteral("boundary=\"") + boundary + '"');
    if (parametersAsHeaders) {
        for (const FaxRequest::Parameter& parameter : request.mimeParameters())
            message +=
                parameter.name.toLatin1() + QByteArrayLiteral(": ") +
                MimeComposer::encodeHeaderText(parameter.value, int(parameter.name.size()) + 2) +
                kCrLf;
    }
    message += kCrLf + QByteArray(kPreamble) + kCrLf;

    const QByteArray delimiter = kCrLf + QByteArrayLiteral("--") + boundary + kCrLf;
    message += delimiter + textPart(text);
    for (const FaxRequest::Attachment& attachment : request.attachments()) {
        message += delimiter;
        const Status appended = appendAttachmentPart(message, attachment);
        if (!appended.ok())
            return appended;
    }
    message += kCrLf + QByteArrayLiteral("--") + boundary + QByteArrayLiteral("--") + kCrLf;
    return message;
}
} // namespace

QByteArray MimeComposer::encodeHeaderText(const QString& text, int column)
{
    if (isPlainHeaderText(text)) {
        const QByteArray folded = foldedAtBlanks(text.toLatin1(), column);
        if (linesWithinLimit(folded, column))
            return folded;
        // A word too long for any line: encoded words can be cut anywhere.
    }
    return encodedWords(text, column);
}

QString MimeComposer::bodyText(const FaxRequest& request, const QString& notice)
{
    QString normalized = notice;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalized.split(QLatin1Char('\n'));
    lines << QString();
    for (const FaxRequest::Parameter& parameter : request.mimeParameters())
        lines << parameter.name + QLatin1Char('=') + parameter.value;
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

Result<QByteArray> MimeComposer::headerRendering(const FaxRequest& request, const QDateTime& date)
{
    return compose(request, QString(), date, true);
}

Result<QByteArray> MimeComposer::bodyRendering(const FaxRequest& request, const QString& notice,
                                               const QDateTime& date)
{
    return compose(request, bodyText(request, notice), date, false);
}
