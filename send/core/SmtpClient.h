#pragma once

#include "send/core/SmtpSettings.h"

#include <QByteArray>
#include <QObject>
#include <QSslError>
#include <QStringList>
#include <QTimer>

#include <memory>

class QSslSocket;

// Hands one message to an SMTP server. The exchange is a state machine driven
// by the socket's signals, so the caller's event loop keeps running and no
// call blocks: start it with send(), follow it with statusChanged() and learn
// the outcome from finished(). One exchange at a time per client.
class SmtpClient : public QObject
{
    Q_OBJECT

public:
    // A server that does not answer within this time has stalled; the same
    // time bounds a reply from its first byte and any pause in writing.
    static constexpr int kDefaultReplyTimeoutMs = 60 * 1000;
    // A server on a port other than 25 or 587 that says nothing this long
    // after the connection is made probably waits for a TLS handshake.
    static constexpr int kDefaultGreetingHintMs = 10 * 1000;
    // A reply longer than this is not from a sane SMTP server (the longest
    // honest ones, capability lists, have a few dozen short lines).
    static constexpr int kMaxReplyLines = 1000;
    static constexpr int kMaxReplyBytes = 64 * 1024;
    // Server text shown to the user is cut to this many characters.
    static constexpr int kMaxShownReplyLength = 300;

    struct Mail
    {
        QString from;
        QStringList recipients;
        // The message after DATA, lines ending in CR LF, not yet dot-stuffed.
        QByteArray data;
    };

    explicit SmtpClient(QObject* parent = nullptr);
    ~SmtpClient() override;

    void setReplyTimeout(int milliseconds) { m_replyTimeoutMs = milliseconds; }
    void setGreetingHintTimeout(int milliseconds) { m_greetingHintMs = milliseconds; }
    bool isBusy() const { return m_state != State::Idle; }

    // greetingName: the name given with EHLO/HELO. Ignored while busy.
    void send(const SmtpSettings& settings, const QString& greetingName, const Mail& mail);
    // Starts an exchange before its message is there: connects, greets and
    // logs in while the message is still being made, then waits, saying
    // nothing, until supplyMessage() gives it. envelope.data is not used.
    // Ignored while busy.
    void open(const SmtpSettings& settings, const QString& greetingName, const Mail& envelope);
    // The message of an exchange started with open(); it goes as soon as
    // the login is done. Ignored when there is no such exchange.
    void supplyMessage(const QByteArray& data);

    // Ends the exchange at once on the user's wish: says QUIT when the server
    // is waiting for a command, then drops the connection, and finishes with
    // finished(false, "Sending was cancelled"). Once the server has accepted
    // the message the outcome is known, and the exchange ends as sent.
    // Does nothing while idle.
    void cancel();
    // True once the whole message has been written (the server's verdict
    // outstanding, or the message accepted and only QUIT left): cancelling
    // now cannot promise that nothing was sent.
    bool messageMayHaveGone() const
    {
        return (m_state == State::Message && m_messageWritten) ||
               (m_state == State::Quit && m_pendingError.isEmpty());
    }

    // Doubles every dot that begins a line, so that no line of the message
    // can end the data early; makes sure the data ends with a line break.
    static QByteArray dotStuffed(const QByteArray& data);

    // Server text made fit to show: printable characters only (no control
    // characters or terminal escape sequences), blanks collapsed, cut to
    // kMaxShownReplyLength characters with an ellipsis.
    static QString printableServerText(const QByteArray& text);

signals:
    // A line for the progress window: what the client is doing now.
    void statusChanged(const QString& text);
    // The end of the exchange. errorText says what went wrong when !ok.
    void finished(bool ok, const QString& errorText);

private:
    enum class State {
        Idle,
        Connecting,
        Welcome,
        Ehlo,
        Helo,
        StartTls,
        TlsHandshake,
        AuthLogin,
        AuthUser,
        AuthPassword,
        AuthPlain,
        Reset,
        MailFrom,
        // Logged in, waiting for the message to be supplied.
        Ready,
        RcptTo,
        Data,
        Message,
        Quit,
    };

    void onConnected();
    void onReadyRead();
    void onEncrypted();
    void onSslErrors(const QList<QSslError>& errors);
    void onSocketError();
    void onDisconnected();
    void onReplyTimeout();
    void onGreetingHintTimeout();
    void onBytesWritten(qint64 bytes);

    bool checkGreetingStart();
    void takeReplyLines();
    void noteReplyStarted();
    void handleReply(int code, const QStringList& lines);
    void handleGreetingReply(int code, const QStringList& lines);
    void afterGreeting();
    void logIn();
    void startMailTransaction();
    void sendNextRecipient();

    void sendCommand(State next, const QByteArray& command);
    void expectReply(State next);
    void fail(const QString& text);
    static QString replyText(int code, const QStringList& lines);
    void failAfterReply(int code, const QStringList& lines);
    void quit();
    void finish(bool ok, const QString& errorText);
    void writeMessage();
    void feedMessage();

    std::unique_ptr<QSslSocket> m_socket;
    QTimer m_replyTimer;
    int m_replyTimeoutMs = kDefaultReplyTimeoutMs;
    QTimer m_greetingHintTimer;
    int m_greetingHintMs = kDefaultGreetingHintMs;

    State m_state = State::Idle;
    SmtpSettings m_settings;
    QString m_greetingName;
    Mail m_mail;
    bool m_hasMessage = false;
    int m_nextRecipient = 0;
    // The message after DATA, dot-stuffed, and how much of it the socket
    // has been given; then whether all of it and the closing dot have.
    QByteArray m_outgoing;
    qsizetype m_outgoingAt = 0;
    bool m_messageWritten = false;
    QByteArray m_buffer;
    QStringList m_replyLines;
    // Set by the first byte of a reply: from then on the reply has the reply
    // time to be complete, and writing no longer counts as progress.
    bool m_replyStarted = false;
    qsizetype m_replyBytes = 0;
    bool m_greetingStartChecked = false;
    bool m_serverOffersStartTls = false;
    // The AUTH mechanisms of the greeting reply, in capitals.
    QStringList m_serverAuthMechanisms;
    bool m_encrypted = false;
    bool m_authenticated = false;
    // Set when the exchange has failed and QUIT is on its way.
    QString m_pendingError;
    QString m_certificateProblem;
};
