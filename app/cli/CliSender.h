#pragma once

#include "app/cli/SendOptions.h"
#include "i18n/core/LocalizedConstants.h"
#include "send/core/HostIdentity.h"
#include "send/core/SmtpRelay.h"
#include "settings/core/TIni.h"

#include <QObject>

// The sending path without a window: documents in, fax image, request, relay.
// start() begins the work; done() hands back the exit status.
class CliSender : public QObject
{
    Q_OBJECT

public:
    static constexpr int kExitHandedOver = 0;
    static constexpr int kExitUsage = 2;
    static constexpr int kExitRelayFailed = 3;

    explicit CliSender(SendOptions options, QObject* parent = nullptr);

    void start();
    // SIGINT or SIGTERM: ends the exchange, removes the fax image and ends
    // with the signal's exit status and a line on what may have gone out.
    void interrupt(int signalNumber);
    // The gateway every request goes to: the build's, unless a test gives
    // one of its own.
    void setGatewayAddress(const QString& address) { m_gatewayAddress = address; }

signals:
    void done(int exitCode);

private:
    Status prepare();
    void chooseLanguage();
    Status readMultiAddressList(AdditionalParameters& additional) const;
    Status writeFaxImage();
    Status writeMessage(const FaxRequest& request);
    Status handToMailProgram(const FaxRequest& request);
    Status saveAndOpenMessageFile(const FaxRequest& request);
    void onRelayFinished(bool ok, const QString& errorText);
    void end(int exitCode, const QString& errorLine = {});

    SendOptions m_options;
    LocalizedConstants m_texts;
    TIni m_ini;
    QString m_settingsFile;
    QString m_faxImagePath;
    QString m_gatewayAddress;
    HostIdentity m_identity;
    SmtpRelay m_relay;
    // The message is with the mail program's hand-over (relay 0).
    bool m_handingToMailProgram = false;
    bool m_ended = false;
};
