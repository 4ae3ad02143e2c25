#pragma once

#include "foundation/core/Status.h"
#include "i18n/core/LanguageManager.h"
#include "send/core/AdditionalParameters.h"
#include "send/core/GatewayAddress.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class TIni;

// One fax request to the gateway, as plain values. Every send attempt builds a
// fresh one, so a retry never carries recipients, attachments or parameters
// left over from an earlier attempt.
class FaxRequest
{
public:
    struct Parameter
    {
        QString name;
        QString value;
    };

    struct Attachment
    {
        QString name;
        // A file on disk, read when the message is rendered ...
        QString path;
        // ... or, when path is empty, these bytes.
        QByteArray data;
    };

    // What a request is made of, gathered by the sender from the settings,
    // the number box, the fax image and the additional parameters.
    struct Source
    {
        QString numberText;
        QString faxImagePath;
        QString cardName;
        QString cardPasswordHash;
        int passMode = 1;
        QString replyAddress;
        // The language the interface is shown in, which is not always the
        // stored choice: a language without its file falls back to English.
        quint16 languageId = LanguageManager::kBuiltInLanguage;
        // The name the computer goes by, the right side of the Message-ID.
        QString hostName;
        // The build's gateway; the tests send to one of their own.
        QString gatewayAddress = GatewayAddress::Current();
        AdditionalParameters additional;

        // The account data and the reply address of the settings.
        static Source fromIni(const TIni& ini);

        // Why no request can go out this way, checked before anything is
        // written or sent: a gateway address in the reserved ".invalid"
        // domain (a build that still has the placeholder) and, when the
        // message carries From and Sender, an empty reply address.
        Status checkAddresses(bool carriesFrom) const;
    };

    // A fresh request to the gateway: the program's version, the X-Password
    // value for this fax image, a new Message-ID, everything else as the
    // source has it.
    static FaxRequest compose(const Source& source);

    // Why a build's gateway address cannot take a request, or success.
    static Status checkGatewayAddress(const QString& address);
    // Why a reply address cannot be From and Sender, or success.
    static Status checkReplyAddress(const QString& address);
    // A parameter value as every rendering writes it: one line, so that no
    // value can start another "X-...=" line or header field. Line breaks and
    // other control characters are left out.
    static QString singleLine(const QString& value);

    // Name of the multi-address list attachment in the MIME renderings.
    static constexpr char kMultiFaxAttachmentName[] = "multyfax_numbers.txt";

    QStringList recipients;
    // Without the angle brackets.
    QString messageId;
    // Reply address: From, Sender and the envelope sender.
    QString fromAddress;
    // The whole text of the number box, comment included.
    QString subject;
    // The fax image; its name part is X-FaxFile and the attachment's name.
    QString faxImagePath;

    QString cardName;
    QString passwordValue;
    // Windows language identifier of the interface language (1033, 1049 ...).
    quint16 languageId = LanguageManager::kBuiltInLanguage;
    QString version;
    int passMode = 1;
    AdditionalParameters additional;

    // The fax image's name part, as a parameter value.
    QString faxFileName() const;
    // "$" and four upper-case hexadecimal digits.
    QString languageIdText() const;
    // "dd.mm.yyyy hh:nn:ss", empty without a wanted send time.
    QString sendDateTimeText() const;
    // The list as the list box holds it: lines joined by CR LF, no line break
    // after the last one, in the message's character set.
    QByteArray multiFaxListBytes() const;

    // The parameters of the header and body renderings in their fixed order,
    // leaving out those whose value is empty; every value one line.
    std::vector<Parameter> mimeParameters() const;
    // Fax image, then the list in multi-address mode.
    std::vector<Attachment> attachments() const;

    // The text handed to the user's mail client: the notice, then every
    // parameter as "name=value" (empty values included), X-MultyFax last with
    // the path of the list file. No line break at the end.
    QString mailClientText(const QString& notice, const QString& multiFaxListPath) const;
};
