/*
 * Builds the fax request that goes by e-mail to a fax gateway. A caller fills a Source (the card
 * data comes from TIni through fromIni, and the rest is set separately), may check its addresses,
 * and compose then turns it into a FaxRequest that carries the recipient, message id, subject,
 * image path and parameters. The request is rendered either as MIME parameters plus attachments or
 * as the text block of mailClientText. Both pass every value through singleLine, so no value can
 * start a new line.
 */
#include "send/core/FaxRequest.h"

#include "about/core/VersionRecord.h"
#include "crypto/core/PasswordValue.h"
#include "send/core/GatewayAddress.h"
#include "send/core/MessageCharset.h"
#include "send/core/MessageId.h"
#include "settings/core/TIni.h"

#include <QDateTime>
#include <QFileInfo>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
constexpr int kLanguageIdDigits = 4;
constexpr int kHexBase = 16;
// RFC 2606 keeps this top-level domain for names that must never resolve.

void addWhenPresent(std::vector<FaxRequest::Parameter>& list, const char* name,
                    const QString& value)
{
    // Values that are empty after cleaning are left out, so flags such as X-Debug appear only when
    // set.
    const QString line = FaxRequest::singleLine(value);
    if (!line.isEmpty())
        list.push_back({QString::fromLatin1(name), line});
}

QString parameterLine(const char* name, const QString& value)
{
    // Each parameter starts with CRLF, so the text after the notice reads as NAME=value lines.
    return kCrLf + QLatin1String(name) + QLatin1Char('=') + FaxRequest::singleLine(value);
}

bool isLineBreakOrControl(QChar c)
{
    // Line and paragraph separators are removed as well as control characters, because they can
    // also break a line.
    return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
           c.category() == QChar::Separator_Paragraph;
}
} // namespace

FaxRequest::Source FaxRequest::Source::fromIni(const TIni& ini)
{
    Source source;
    source.cardName = ini.CardName;
    source.cardPasswordHash = ini.CardPasswordHash;
    source.passMode = ini.PassMode;
    source.replyAddress = ini.ReplyAddress;
    return source;
}

Status FaxRequest::Source::checkAddresses(bool carriesFrom) const
{
    const Status gateway = checkGatewayAddress(gatewayAddress);
    // The gateway is checked first; the reply address is checked only when the request carries a
    // From.
    if (!gateway.ok() || !carriesFrom)
        return gateway;
    return checkReplyAddress(replyAddress);
}

Status FaxRequest::checkGatewayAddress(const QString& address)
{
    // A real address passes; only the build's placeholder fails, and the message names both the
    // placeholder and the system file.
    if (!GatewayAddress::IsPlaceholder(address))
        return Status::success();
    return Status::failure(
        QStringLiteral("This build has no fax gateway address (it has \"%1\"), so a fax would "
                       "go nowhere. Set your gateway's address as the line "
                       "\"GatewayAddress=fax@your-gateway.example\" in %2, or build the program "
                       "with it: cmake -DGatewayAddress=fax@your-gateway.example")
            .arg(address, GatewayAddress::SystemFile()));
}

Status FaxRequest::checkReplyAddress(const QString& address)
{
    // An address made only of blanks counts as empty.
    if (!address.trimmed().isEmpty())
        return Status::success();
    return Status::failure(QStringLiteral(
        "The reply address is empty. Enter your e-mail address as \"Reply address\" in the "
        "options (the setting ReplyAddress): it is the From and Sender of the fax request and "
        "the address the gateway answers."));
}

QString FaxRequest::singleLine(const QString& value)
{
    QString line;
    line.reserve(value.size());
    for (const QChar c : value) {
        if (!isLineBreakOrControl(c))
            line += c;
    }
    return line;
}

FaxRequest FaxRequest::compose(const Source& source)
{
    FaxRequest request;
    // The gateway is the only recipient; the fax number travels as the subject.
    request.recipients = QStringList{source.gatewayAddress};
    request.messageId =
        MessageId::create(source.hostName, source.replyAddress, QDateTime::currentDateTime());
    request.fromAddress = source.replyAddress;
    request.subject = source.numberText;
    request.faxImagePath = source.faxImagePath;
    request.cardName = source.cardName;
    request.passwordValue =
        BuildPasswordValue(source.cardPasswordHash, source.passMode, source.faxImagePath);
    request.languageId = source.languageId;
    request.version = VersionRecord::value(QStringLiteral("FileVersion"));
    request.passMode = source.passMode;
    request.additional = source.additional;
    return request;
}

QString FaxRequest::faxFileName() const
{
    return singleLine(QFileInfo(faxImagePath).fileName());
}

QString FaxRequest::languageIdText() const
{
    // E.g. languageId 1031 is 0x407 and becomes "$0407"; longer hex values are kept whole because
    // rightJustified does not truncate by default.
    return QLatin1Char('$') +
           QString::number(languageId, kHexBase).toUpper().rightJustified(kLanguageIdDigits, '0');
}

QString FaxRequest::sendDateTimeText() const
{
    if (!additional.sendDateTime)
        return {};
    // An unset time gives an empty string, which addWhenPresent then drops.
    return additional.sendDateTime->toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QByteArray FaxRequest::multiFaxListBytes() const
{
    // The numbers go one per CRLF line, encoded by MessageCharset.
    return MessageCharset::encode(additional.multiFaxNumbers.join(kCrLf)).bytes;
}

std::vector<FaxRequest::Parameter> FaxRequest::mimeParameters() const
{
    std::vector<Parameter> list;
    addWhenPresent(list, "X-Name", cardName);
    addWhenPresent(list, "X-Password", passwordValue);
    addWhenPresent(list, "X-LanguageID", languageIdText());
    addWhenPresent(list, "X-Version", version);
    addWhenPresent(list, "X-PassMode", QString::number(passMode));
    addWhenPresent(list, "X-SendDT", sendDateTimeText());
    addWhenPresent(list, "X-Debug", additional.debug ? QStringLiteral("Y") : QString());
    addWhenPresent(list, "X-MultyFax",
                   additional.multiFax ? QString::fromLatin1(kMultiFaxAttachmentName) : QString());
    addWhenPresent(list, "X-FaxFile", faxFileName());
    return list;
}

std::vector<FaxRequest::Attachment> FaxRequest::attachments() const
{
    std::vector<Attachment> list;
    // The fax image always comes first and is read from its path; the number list follows only for
    // a multi-fax and is given as bytes rather than a path.
    list.push_back({faxFileName(), faxImagePath, {}});
    if (additional.multiFax)
        list.push_back({QString::fromLatin1(kMultiFaxAttachmentName), {}, multiFaxListBytes()});
    return list;
}

QString FaxRequest::mailClientText(const QString& notice, const QString& multiFaxListPath) const
{
    QString text = notice + kCrLf;
    // Unlike mimeParameters, these lines are written even when their value is empty, and
    // X-MultyFax carries the list's path rather than the attachment name.
    text += parameterLine("X-Name", cardName);
    text += parameterLine("X-Password", passwordValue);
    text += parameterLine("X-LanguageID", languageIdText());
    text += parameterLine("X-Version", version);
    text += parameterLine("X-PassMode", QString::number(passMode));
    if (additional.sendDateTime)
        text += parameterLine("X-SendDT", sendDateTimeText());
    if (additional.debug)
        text += parameterLine("X-Debug", QStringLiteral("Y"));
    text += parameterLine("X-FaxFile", faxFileName());
    if (additional.multiFax)
        text += parameterLine("X-MultyFax", multiFaxListPath);
    return text;
}
