#include "send/core/SmtpClient.h"

#include "i18n/core/Utf8Text.h"

#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslSocket>

#include <algorithm>

namespace {
constexpr int kServiceReady = 220;
constexpr int kAuthenticated = 235;
constexpr int kOk = 250;
constexpr int kUserNotLocal = 251;
constexpr int kAuthContinue = 334;
constexpr int kStartMailInput = 354;
constexpr int kReplyCodeLength = 3;
constexpr int kMaxPort = 65535;
constexpr int kMillisecondsPerSecond = 1000;
constexpr int kBytesPerKiB = 1024;
constexpr int kSubmissionPort = 587;
constexpr char16_t kEscape = 0x1B;
constexpr char16_t kControlSequenceIntroducer = 0x9B;
constexpr char16_t kBell = 0x07;

const QByteArray kCrLf = QByteArrayLiteral("\r\n");

// An address goes between angle brackets into a command line; one with a
// line break or a bracket of its own could smuggle in further commands.
bool isUsableAddress(const QString& address)
{
    for (const QChar c : address) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('<') ||
            c == QLatin1Char('>'))
            return false;
    }
    return true;
}

// The reply to EHLO lists one extension per line after the first.
bool offers(const QStringList& lines, const QString& keyword)
{
    for (int i = 1; i < lines.size(); ++i) {
        if (lines.at(i).mid(kReplyCodeLength + 1).trimmed().compare(keyword, Qt::CaseInsensitive) ==
            0)
            return true;
    }
    return false;
}

QStringList authMechanisms(const QStringList& lines)
{
    QStringList mechanisms;
    for (int i = 1; i < lines.size(); ++i) {
        // "AUTH LOGIN PLAIN" and the older "AUTH=LOGIN" both list them.
        const QString extension = lines.at(i).mid(kReplyCodeLength + 1).trimmed().toUpper();
        if (!extension.startsWith(QLatin1String("AUTH ")) &&
            !extension.startsWith(QLatin1String("AUTH=")))
            continue;
        const QStringList words =
            extension.mid(4).split(QRegularExpression(QStringLiteral("[ =]")), Qt::SkipEmptyParts);
        for (const QString& word : words) {
            if (!mechanisms.contains(word))
                mechanisms << word;
        }
    }
    return mechanisms;
}

// Servers on these ports may take their time to greet (a greeting delay
// against spam senders is common); elsewhere silence hints at implicit TLS.
bool isPlainSmtpPort(int port)
{
    return port == SmtpSettings::kDefaultPort || port == kSubmissionPort;
}

// Where a terminal escape sequence that starts at text[from] (the escape
// character or the one-character control sequence introducer) ends.
qsizetype endOfEscapeSequence(const QString& text, qsizetype from)
{
    const qsizetype size = text.size();
    qsizetype i = from + 1;
    bool controlSequence = text.at(from) == QChar(kControlSequenceIntroducer);
    if (!controlSequence) {
        if (i >= size)
            return i;
        const QChar kind = text.at(i++);
        if (kind == QLatin1Char('['))
            controlSequence = true;
        else if (kind == QLatin1Char(']') || kind == QLatin1Char('P') || kind == QLatin1Char('_') ||
                 kind == QLatin1Char('^')) {
            // A string (window title and the like) up to BEL or ESC \.
            for (; i < size; ++i) {
                if (text.at(i) == QChar(kBell))
                    return i + 1;
                if (text.at(i) == QChar(kEscape))
                    return std::min(i + 2, size);
            }
            return size;
        } else {
            return i; // a two-character sequence
        }
    }
    // Parameters and intermediates up to the final character.
    for (; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= 0x40 && c <= 0x7E)
            return i + 1;
        if (c < 0x20 || c > 0x3F)
            return i;
    }
    return size;
}

bool isShowable(QChar c)
{
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return true;
    }
}
} // namespace

SmtpClient::SmtpClient(QObject* parent) : QObject(parent)
{
    m_replyTimer.setSingleShot(true);
    connect(&m_replyTimer, &QTimer::timeout, this, &SmtpClient::onReplyTimeout);
    m_greetingHintTimer.setSingleShot(true);
    connect(&m_greetingHintTimer, &QTimer::timeout, this, &SmtpClient::onGreetingHintTimeout);
}

SmtpClient::~SmtpClient()
{
    // A client may go with its window in the middle of an exchange; the
    // socket must not call back into the half-destroyed client.
    if (m_socket)
        m_socket->disconnect(this);
}

QByteArray SmtpClient::dotStuffed(const QByteArray& data)
{
    // A message of several megabytes is base64 lines that never start with
    // a dot: it goes as it is, sharing its bytes. Otherwise whole runs
    // between the lines that start with a dot are copied a block at a time.
    if (!data.isEmpty() && !data.startsWith('.') && !data.contains("\n.") && data.endsWith(kCrLf))
        return data;
    QByteArray out;
    out.reserve(data.size() + data.size() / 64 + 4);
    qsizetype from = 0;
    if (data.startsWith('.'))
        out += '.';
    for (qsizetype dot = data.indexOf("\n."); dot >= 0; dot = data.indexOf("\n.", dot + 1)) {
        out.append(data.constData() + from, dot + 1 - from);
        out += '.';
        from = dot + 1;
    }
    out.append(data.constData() + from, data.size() - from);
    if (!out.endsWith(kCrLf))
        out += kCrLf;
    return out;
}

QString SmtpClient::printableServerText(const QByteArray& text)
{
    // Replies are ASCII by the rules, but servers send what they like.
    const QString decoded = Utf8Text::decodeStrict(text).value_or(QString::fromLatin1(text));
    QString shown;
    shown.reserve(decoded.size());
    for (qsizetype i = 0; i < decoded.size();) {
        const QChar c = decoded.at(i);
        if (c == QChar(kEscape) || c == QChar(kControlSequenceIntroducer)) {
            i = endOfEscapeSequence(decoded, i);
            continue;
        }
        // Blanks keep words apart; simplified() folds the runs.
        shown += isShowable(c) ? c : QChar(QLatin1Char(' '));
        ++i;
    }
    shown = shown.simplified();
    if (shown.size() > kMaxShownReplyLength)
        shown = shown.left(kMaxShownReplyLength - 1) + QChar(0x2026);
    return shown;
}

void SmtpClient::send(const SmtpSettings& settings, const QString& greetingName, const Mail& mail)
{
    if (isBusy())
        return;
    open(settings, greetingName, mail);
    supplyMessage(mail.data);
}

void SmtpClient::supplyMessage(const QByteArray& data)
{
    if (!isBusy() || m_hasMessage)
        return;
    m_mail.data = data;
    m_hasMessage = true;
    if (m_state == State::Ready)
        startMailTransaction();
}

void SmtpClient::open(const SmtpSettings& settings, const QString& greetingName, const Mail& mail)
{
    // One exchange at a time: a second start while one runs is ignored.
    if (isBusy())
        return;
    m_settings = settings;
    m_greetingName = greetingName;
    m_mail = {mail.from, mail.recipients, {}};
    m_hasMessage = false;
    m_nextRecipient = 0;
    m_messageWritten = false;
    m_buffer.clear();
    m_replyLines.clear();
    m_replyStarted = false;
    m_replyBytes = 0;
    m_greetingStartChecked = false;
    m_serverOffersStartTls = false;
    m_serverAuthMechanisms.clear();
    m_encrypted = false;
    m_authenticated = false;
    m_pendingError.clear();
    m_certificateProblem.clear();
    m_state = State::Connecting;

    const int port = settings.connectionPort();
    if (settings.host.trimmed().isEmpty())
        return finish(false, QString()); // the error box shows an empty reason
    if (port <= 0 || port > kMaxPort)
        return finish(false, tr("The mail server port %1 is not valid.").arg(port));
    if (mail.recipients.isEmpty())
        return finish(false, tr("The message has no recipient."));
    QStringList addresses = mail.recipients;
    addresses << mail.from;
    for (const QString& address : addresses) {
        if (!isUsableAddress(address))
            return finish(false,
                          tr("The address \"%1\" cannot be used.").arg(address.simplified()));
    }
    if (settings.requireSsl && !QSslSocket::supportsSsl())
        return finish(false, tr("TLS is not available on this computer."));

    m_socket = std::make_unique<QSslSocket>();
    QSslConfiguration configuration = m_socket->sslConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    configuration.setPeerVerifyMode(settings.verifySsl ? QSslSocket::VerifyPeer
                                                       : QSslSocket::VerifyNone);
    m_socket->setSslConfiguration(configuration);
    QSslSocket* socket = m_socket.get();
    connect(socket, &QSslSocket::connected, this, &SmtpClient::onConnected);
    connect(socket, &QSslSocket::readyRead, this, &SmtpClient::onReadyRead);
    connect(socket, &QSslSocket::encrypted, this, &SmtpClient::onEncrypted);
    connect(socket, &QSslSocket::sslErrors, this, &SmtpClient::onSslErrors);
    connect(socket, &QSslSocket::errorOccurred, this, &SmtpClient::onSocketError);
    connect(socket, &QSslSocket::disconnected, this, &SmtpClient::onDisconnected);
    // Once TLS is on, bytesWritten() tells of plain text handed to the TLS
    // layer, which takes all of it at once whether or not the server reads;
    // only encryptedBytesWritten() then tells of bytes that left.
    connect(socket, &QSslSocket::bytesWritten, this, [this](qint64 bytes) {
        if (m_socket && m_socket->mode() == QSslSocket::UnencryptedMode)
            onBytesWritten(bytes);
    });
    connect(socket, &QSslSocket::encryptedBytesWritten, this, &SmtpClient::onBytesWritten);
    // Everything the server sends stays in our own buffer until it is read;
    // without a bound a flooding server would fill memory between reads.
    m_socket->setReadBufferSize(kMaxReplyBytes);

    emit statusChanged(tr("Connecting to %1:%2.").arg(settings.host).arg(port));
    m_replyTimer.start(m_replyTimeoutMs);
    m_socket->connectToHost(settings.host, quint16(port));
}

void SmtpClient::cancel()
{
    switch (m_state) {
    case State::Idle:
        return;
    case State::Quit:
        // Only the goodbye was outstanding: the exchange ends as it stands.
        return finish(m_pendingError.isEmpty(), m_pendingError);
    case State::Ehlo:
    case State::Helo:
    case State::Reset:
    case State::Ready:
    case State::MailFrom:
    case State::RcptTo:
        // The server reads a command next, so QUIT is understood as one.
        // Elsewhere it would be taken as a login, as message text or as the
        // start of a TLS handshake, and the connection is simply dropped.
        m_socket->write("QUIT" + kCrLf);
        m_socket->flush();
        break;
    default:
        break;
    }
    finish(false, tr("Sending was cancelled"));
}

void SmtpClient::onConnected()
{
    emit statusChanged(tr("Connected."));
    expectReply(State::Welcome);
    if (!isPlainSmtpPort(m_settings.connectionPort()))
        m_greetingHintTimer.start(m_greetingHintMs);
}

void SmtpClient::onReadyRead()
{
    if (m_state == State::Idle)
        return;
    const QByteArray received = m_socket->readAll();
    if (received.isEmpty())
        return;
    m_greetingHintTimer.stop();
    m_buffer += received;
    if (!checkGreetingStart())
        return finish(false, tr("The mail server did not send an SMTP greeting; it may expect TLS "
                                "from the start (SMTPS). Use port 587 or 25 with SSL (STARTTLS) "
                                "instead."));
    takeReplyLines();
}

bool SmtpClient::checkGreetingStart()
{
    // A server that expects TLS at once answers with a TLS record, not with
    // a three-digit code; telling so beats "a reply that is not SMTP".
    if (m_state != State::Welcome || m_greetingStartChecked)
        return true;
    const qsizetype checked = std::min<qsizetype>(m_buffer.size(), kReplyCodeLength + 1);
    for (qsizetype i = 0; i < checked; ++i) {
        const char c = m_buffer.at(i);
        const bool fits = i < kReplyCodeLength ? (c >= '0' && c <= '9')
                                               : (c == ' ' || c == '-' || c == '\r' || c == '\n');
        if (!fits)
            return false;
    }
    m_greetingStartChecked = checked > kReplyCodeLength;
    return true;
}

void SmtpClient::takeReplyLines()
{
    qsizetype start = 0;
    qsizetype end;
    bool overlong = false;
    while (m_state != State::Idle && m_state != State::TlsHandshake &&
           (end = m_buffer.indexOf('\n', start)) >= 0) {
        noteReplyStarted();
        const QByteArray raw = m_buffer.mid(start, end - start);
        start = end + 1;
        m_replyBytes += raw.size() + 1;
        overlong = m_replyLines.size() >= kMaxReplyLines || m_replyBytes > kMaxReplyBytes;
        if (overlong)
            break;
        const QString line = QString::fromLatin1(raw).trimmed();
        bool isNumber = false;
        const int code = line.left(kReplyCodeLength).toInt(&isNumber);
        if (!isNumber || line.size() < kReplyCodeLength) {
            return finish(false, tr("The mail server sent a reply that is not SMTP: \"%1\".")
                                     .arg(printableServerText(raw)));
        }
        m_replyLines << line;
        if (line.size() > kReplyCodeLength && line.at(kReplyCodeLength) == QLatin1Char('-'))
            continue;
        const QStringList lines = m_replyLines;
        m_replyLines.clear();
        handleReply(code, lines);
    }
    if (m_state == State::Idle)
        return;
    // Whatever came in the clear after the go-ahead for TLS must not be read
    // as part of the encrypted session (a forged capability list, say).
    if (m_state == State::TlsHandshake)
        m_buffer.clear();
    else
        m_buffer.remove(0, start);
    if (!m_buffer.isEmpty())
        noteReplyStarted();
    if (overlong || m_replyBytes + m_buffer.size() > kMaxReplyBytes) {
        finish(false, tr("The mail server sent a reply of more than %1 lines or %2 KiB; the "
                         "exchange was ended.")
                          .arg(kMaxReplyLines)
                          .arg(kMaxReplyBytes / kBytesPerKiB));
    }
}

void SmtpClient::noteReplyStarted()
{
    // The reply has the reply time from its first byte: a server that sends
    // a byte now and then cannot stretch it.
    if (m_replyStarted)
        return;
    m_replyStarted = true;
    m_replyTimer.start(m_replyTimeoutMs);
}

void SmtpClient::handleReply(int code, const QStringList& lines)
{
    m_replyTimer.stop();
    switch (m_state) {
    case State::Welcome:
        if (code != kServiceReady)
            return failAfterReply(code, lines);
        return sendCommand(State::Ehlo, "EHLO " + m_greetingName.toUtf8());
    case State::Ehlo:
        if (code != kOk)
            return sendCommand(State::Helo, "HELO " + m_greetingName.toUtf8());
        return handleGreetingReply(code, lines);
    case State::Helo:
        if (code != kOk)
            return failAfterReply(code, lines);
        return handleGreetingReply(code, lines);
    case State::StartTls:
        if (code != kServiceReady)
            return fail(tr("Start SSL negotiation command failed."));
        emit statusChanged(tr("Starting TLS."));
        m_replyLines.clear();
        m_state = State::TlsHandshake;
        m_replyTimer.start(m_replyTimeoutMs);
        m_socket->startClientEncryption();
        return;
    case State::AuthLogin:
        if (code != kAuthContinue)
            return failAfterReply(code, lines);
        return sendCommand(State::AuthUser, m_settings.user.toUtf8().toBase64());
    case State::AuthUser:
        if (code != kAuthContinue)
            return failAfterReply(code, lines);
        return sendCommand(State::AuthPassword, m_settings.password.toUtf8().toBase64());
    case State::AuthPassword:
        if (code != kAuthenticated)
            return failAfterReply(code, lines);
        m_authenticated = true;
        return startMailTransaction();
    case State::AuthPlain:
        if (code != kAuthenticated)
            return failAfterReply(code, lines);
        m_authenticated = true;
        return startMailTransaction();
    case State::Reset:
        if (code != kOk)
            return failAfterReply(code, lines);
        return sendCommand(State::MailFrom, "MAIL FROM: <" + m_mail.from.toUtf8() + ">");
    case State::MailFrom:
        if (code != kOk)
            return failAfterReply(code, lines);
        return sendNextRecipient();
    case State::RcptTo:
        if (code != kOk && code != kUserNotLocal)
            return failAfterReply(code, lines);
        return sendNextRecipient();
    case State::Data:
        if (code != kStartMailInput)
            return failAfterReply(code, lines);
        emit statusChanged(tr("Sending the message."));
        expectReply(State::Message);
        return writeMessage();
    case State::Message:
        // A reply while the message is still going out breaks it off: the
        // server reads no more of it, and QUIT would be taken as its text.
        if (!m_messageWritten)
            return finish(false, replyText(code, lines));
        if (code != kOk)
            return failAfterReply(code, lines);
        emit statusChanged(tr("The server accepted the message."));
        return quit();
    case State::Quit:
        return finish(m_pendingError.isEmpty(), m_pendingError);
    case State::Ready:
        // Nothing was asked: a server speaks now only to go (421).
        return finish(false, replyText(code, lines));
    case State::Idle:
    case State::Connecting:
    case State::TlsHandshake:
        return;
    }
}

void SmtpClient::handleGreetingReply(int code, const QStringList& lines)
{
    Q_UNUSED(code);
    m_serverOffersStartTls = offers(lines, QStringLiteral("STARTTLS"));
    m_serverAuthMechanisms = authMechanisms(lines);
    afterGreeting();
}

void SmtpClient::afterGreeting()
{
    if (m_settings.requireSsl && !m_encrypted) {
        if (m_serverOffersStartTls)
            return sendCommand(State::StartTls, "STARTTLS");
        // The user asked for TLS: going on in the clear would hand the login
        // and the fax to whoever removed STARTTLS from the list on the way.
        return fail(tr("The server does not offer STARTTLS; nothing was sent"));
    }
    if (m_settings.auth && !m_authenticated && !m_settings.user.isEmpty())
        return logIn();
    startMailTransaction();
}

void SmtpClient::logIn()
{
    const QString login = QStringLiteral("LOGIN");
    const QString plain = QStringLiteral("PLAIN");
    if (m_serverAuthMechanisms.contains(login)) {
        emit statusChanged(tr("Logging in as %1.").arg(m_settings.user));
        return sendCommand(State::AuthLogin, "AUTH LOGIN");
    }
    // PLAIN carries the password readable in one line: only over TLS, or
    // where the user has chosen to go without it.
    if (m_serverAuthMechanisms.contains(plain) && (m_encrypted || !m_settings.requireSsl)) {
        emit statusChanged(tr("Logging in as %1.").arg(m_settings.user));
        const QByteArray credentials =
            '\0' + m_settings.user.toUtf8() + '\0' + m_settings.password.toUtf8();
        return sendCommand(State::AuthPlain, "AUTH PLAIN " + credentials.toBase64());
    }
    // Sending without the login the user set up would only end in a refusal
    // further on that names the recipient, not the login.
    if (m_serverAuthMechanisms.isEmpty())
        return fail(tr("The mail server offers no login, but a user name is set; nothing was "
                       "sent"));
    fail(tr("The mail server offers no login method this program knows (it offers %1; this "
            "program knows LOGIN and PLAIN); nothing was sent")
             .arg(printableServerText(m_serverAuthMechanisms.join(QLatin1Char(' ')).toLatin1())));
}

void SmtpClient::startMailTransaction()
{
    if (m_hasMessage)
        return sendCommand(State::Reset, "RSET");
    // The server waits for the next command as long as it likes to; no
    // reply is due meanwhile.
    m_state = State::Ready;
    m_replyTimer.stop();
    emit statusChanged(tr("Waiting for the message."));
}

void SmtpClient::sendNextRecipient()
{
    if (m_nextRecipient < m_mail.recipients.size()) {
        const QString& recipient = m_mail.recipients.at(m_nextRecipient++);
        return sendCommand(State::RcptTo, "RCPT TO:<" + recipient.toUtf8() + ">");
    }
    sendCommand(State::Data, "DATA");
}

void SmtpClient::onEncrypted()
{
    m_replyTimer.stop();
    m_encrypted = true;
    emit statusChanged(tr("The connection is secured with TLS."));
    // What the server offers may change once the connection is private.
    m_serverOffersStartTls = false;
    m_serverAuthMechanisms.clear();
    sendCommand(State::Ehlo, "EHLO " + m_greetingName.toUtf8());
}

void SmtpClient::onSslErrors(const QList<QSslError>& errors)
{
    QStringList problems;
    for (const QSslError& error : errors)
        problems << error.errorString();
    m_certificateProblem = problems.join(QStringLiteral("; "));
}

void SmtpClient::onSocketError()
{
    if (m_state == State::Idle)
        return;
    if (m_state == State::Quit)
        return finish(m_pendingError.isEmpty(), m_pendingError);
    QString text = m_socket->errorString();
    if (!m_certificateProblem.isEmpty())
        text = tr("The server's certificate was refused: %1").arg(m_certificateProblem);
    else if (m_socket->error() == QAbstractSocket::RemoteHostClosedError)
        text = tr("The mail server closed the connection.");
    finish(false, text);
}

void SmtpClient::onDisconnected()
{
    if (m_state == State::Idle)
        return;
    if (m_state == State::Quit)
        return finish(m_pendingError.isEmpty(), m_pendingError);
    finish(false, tr("The mail server closed the connection."));
}

void SmtpClient::onReplyTimeout()
{
    if (m_state == State::Quit)
        return finish(m_pendingError.isEmpty(), m_pendingError);
    const double seconds = m_replyTimeoutMs / double(kMillisecondsPerSecond);
    if (m_replyStarted)
        return finish(
            false,
            tr("The mail server did not complete its reply within %1 seconds.").arg(seconds));
    if (m_socket->bytesToWrite() > 0 || m_socket->encryptedBytesToWrite() > 0)
        return finish(
            false, tr("The mail server took nothing of the message for %1 seconds.").arg(seconds));
    finish(false, tr("The mail server did not answer within %1 seconds.").arg(seconds));
}

void SmtpClient::onGreetingHintTimeout()
{
    finish(false, tr("The mail server did not greet within %1 seconds; it may expect TLS from "
                     "the start (SMTPS). Use port 587 or 25 with SSL (STARTTLS) instead.")
                      .arg(m_greetingHintMs / double(kMillisecondsPerSecond)));
}

void SmtpClient::onBytesWritten(qint64 bytes)
{
    // Bytes that left are progress: a large message takes its time to go
    // out, and the server owes its reply only once it has all of it. Once
    // the reply has begun, it has its own time.
    if (bytes > 0 && m_state != State::Idle && m_state != State::Ready && !m_replyStarted)
        m_replyTimer.start(m_replyTimeoutMs);
    feedMessage();
}

void SmtpClient::writeMessage()
{
    m_outgoing = dotStuffed(m_mail.data);
    m_outgoingAt = 0;
    m_messageWritten = false;
    feedMessage();
}

// The message goes to the socket a block at a time as the socket drains:
// given all at once, the socket would copy all its megabytes into a buffer
// of its own. A reply that ends the exchange early stops the feeding.
void SmtpClient::feedMessage()
{
    constexpr qint64 kBlock = 256 * 1024;
    if (m_state != State::Message || m_messageWritten || !m_socket)
        return;
    while (m_outgoingAt < m_outgoing.size() &&
           m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite() < kBlock) {
        const qsizetype size = std::min<qsizetype>(kBlock, m_outgoing.size() - m_outgoingAt);
        m_socket->write(m_outgoing.constData() + m_outgoingAt, size);
        m_outgoingAt += size;
    }
    if (m_outgoingAt < m_outgoing.size())
        return;
    m_socket->write("." + kCrLf);
    m_messageWritten = true;
    m_outgoing.clear();
}

void SmtpClient::sendCommand(State next, const QByteArray& command)
{
    m_socket->write(command + kCrLf);
    expectReply(next);
}

void SmtpClient::expectReply(State next)
{
    m_state = next;
    m_replyStarted = false;
    m_replyBytes = 0;
    m_replyTimer.start(m_replyTimeoutMs);
}

void SmtpClient::fail(const QString& text)
{
    m_pendingError = text;
    quit();
}

QString SmtpClient::replyText(int code, const QStringList& lines)
{
    QStringList texts;
    for (const QString& line : lines)
        texts << line.mid(kReplyCodeLength + 1).trimmed();
    return printableServerText(
        QStringLiteral("%1 %2").arg(code).arg(texts.join(QLatin1Char(' '))).toLatin1());
}

void SmtpClient::failAfterReply(int code, const QStringList& lines)
{
    fail(replyText(code, lines));
}

void SmtpClient::quit()
{
    emit statusChanged(tr("Disconnecting."));
    sendCommand(State::Quit, "QUIT");
}

void SmtpClient::finish(bool ok, const QString& errorText)
{
    m_outgoing.clear();
    m_replyTimer.stop();
    m_greetingHintTimer.stop();
    m_state = State::Idle;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        // The socket may be inside one of its own signals right now.
        m_socket.release()->deleteLater();
        emit statusChanged(tr("Disconnected."));
    }
    emit finished(ok, errorText);
}
