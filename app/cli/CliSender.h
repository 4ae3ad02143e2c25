#pragma once

#include "app/cli/SendOptions.h"
#include "i18n/core/LocalizedConstants.h"
#include "platform/core/HostIdentity.h"
#include "send/core/SmtpRelay.h"
#include "settings/core/TIni.h"

#include <QObject>

#include <optional>
#include <thread>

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
    // Waits for a fax image still being made, and removes it.
    ~CliSender() override;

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
    void startFaxImage();
    void onFaxImageWritten(const Status& written);
    Status relay(const FaxRequest& request);
    Status writeMessage(const FaxRequest& request);
    Status handToMailProgram(const FaxRequest& request);
    Status saveAndOpenMessageFile(const FaxRequest& request);
    void onRelayFinished(bool ok, const QString& errorText);
    void removeFaxImage();
    void end(int exitCode, const QString& errorLine = {});

    SendOptions m_options;
    LocalizedConstants m_texts;
    TIni m_ini;
    QString m_settingsFile;
    QString m_faxImagePath;
    QString m_gatewayAddress;
    HostIdentity m_identity;
    SmtpRelay m_relay;
    int m_relayChoice = 0;
    // What the request is made of, but for the fax image.
    FaxRequest::Source m_source;
    // The fax image is made on a thread of its own while the exchange with
    // the mail server gets under way.
    std::thread m_imageWork;
    bool m_imagePending = false;
    // A failure of the exchange while the image was still being made: told
    // only when the image is there, since a fault in the documents comes
    // first.
    struct Failure
    {
        int exitCode;
        QString line;
    };
    std::optional<Failure> m_earlyFailure;
    // The message is with the mail program's hand-over (relay 0).
    bool m_handingToMailProgram = false;
    bool m_ended = false;
};
