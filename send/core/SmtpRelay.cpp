/*
 * Turns a fax request into an SMTP exchange run by one SmtpClient, whose statusChanged and
 * finished signals are passed on unchanged. start() works out the greeting name, renders the
 * message and sends in one call. open() followed by send() splits the same work so that connecting
 * and logging in go on while the message is made; open() stores the greeting name that send()
 * later renders with. A failure before the client is called comes back as a Status, and then no
 * exchange begins.
 */
#include "send/core/SmtpRelay.h"

#include "send/core/MessageId.h"
#include "send/core/MimeComposer.h"

#include <QDateTime>

SmtpRelay::SmtpRelay(QObject* parent) : QObject(parent)
{
    // Forwarding the client's signals lets listeners of the relay follow the exchange as if they
    // watched the client itself.
    connect(&m_client, &SmtpClient::statusChanged, this, &SmtpRelay::statusChanged);
    connect(&m_client, &SmtpClient::finished, this, &SmtpRelay::finished);
}

Result<QString> SmtpRelay::greetingName(const SmtpSettings& settings, const HostIdentity& identity)
{
    if (settings.requireFqn)
        return GetFullyQualifiedHostName(identity);
    return DefaultGreetingName(identity);
}

Result<QByteArray> SmtpRelay::renderMessage(const FaxRequest& request, const QString& greetingName)
{
    // The Message-ID names the host as the greeting does.
    FaxRequest sent = request;
    // An empty Message-ID stays empty; any other is rebuilt with the greeting name and sender, so
    // its host matches the name given with EHLO/HELO.
    if (!sent.messageId.isEmpty())
        sent.messageId = MessageId::withHost(sent.messageId, greetingName, sent.fromAddress);
    return MimeComposer::headerRendering(sent, QDateTime::currentDateTime());
}

Status SmtpRelay::start(const SmtpSettings& settings, const HostIdentity& identity,
                        const FaxRequest& request)
{
    const Result<QString> name = greetingName(settings, identity);
    if (!name.ok())
        return name.status();
    Result<QByteArray> message = renderMessage(request, name.value());
    if (!message.ok())
        return message.status();
    m_client.send(settings, name.value(),
                  {request.fromAddress, request.recipients, std::move(message).value()});
    return Status::success();
}

Status SmtpRelay::open(const SmtpSettings& settings, const HostIdentity& identity,
                       const QString& from, const QStringList& recipients)
{
    const Result<QString> name = greetingName(settings, identity);
    if (!name.ok())
        return name.status();
    // Stored because send() must render with the same name that open() greeted with.
    m_greetingName = name.value();
    m_client.open(settings, m_greetingName, {from, recipients, {}});
    return Status::success();
}

Status SmtpRelay::send(const FaxRequest& request)
{
    Result<QByteArray> message = renderMessage(request, m_greetingName);
    if (!message.ok())
        return message.status();
    m_client.supplyMessage(std::move(message).value());
    return Status::success();
}
