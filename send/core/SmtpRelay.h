#pragma once

#include "foundation/core/Status.h"
#include "platform/core/HostIdentity.h"
#include "send/core/FaxRequest.h"
#include "send/core/SmtpClient.h"

#include <QObject>

// The internal relay: writes the request in its header rendering and hands it
// to the mail server. Both the editor's send command and the command-line
// sender go through it.
class SmtpRelay : public QObject
{
    Q_OBJECT

public:
    explicit SmtpRelay(QObject* parent = nullptr);

    // Tests shorten the time a stalled server is given.
    SmtpClient& client() { return m_client; }

    // The name the relay greets the server with: the fully qualified one
    // when the settings ask for it, else the computer name.
    static Result<QString> greetingName(const SmtpSettings& settings, const HostIdentity& identity);
    // The bytes the relay sends after DATA (before dot-stuffing), with the
    // Message-ID at the greeting name's domain.
    static Result<QByteArray> renderMessage(const FaxRequest& request, const QString& greetingName);

    // Works out the greeting name and renders the message; a failure there is
    // returned and nothing is sent. Otherwise the exchange starts and ends
    // with finished().
    Status start(const SmtpSettings& settings, const HostIdentity& identity,
                 const FaxRequest& request);
    // The same in two steps, so that the connection and the login go on
    // while the message is made: open() works out the greeting name (a
    // failure is returned and nothing starts) and starts the exchange for
    // the envelope; send() renders the request and hands it over, or returns
    // why it cannot (the exchange then still waits: cancel it).
    Status open(const SmtpSettings& settings, const HostIdentity& identity, const QString& from,
                const QStringList& recipients);
    Status send(const FaxRequest& request);
    // Ends a running exchange on the user's wish (see SmtpClient::cancel).
    void cancel() { m_client.cancel(); }

signals:
    void statusChanged(const QString& text);
    void finished(bool ok, const QString& errorText);

private:
    SmtpClient m_client;
    QString m_greetingName;
};
