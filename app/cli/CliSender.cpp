/*
 * Sends one fax without a window. prepare() loads the settings, chooses the language and checks
 * the numbers and the relay. It then starts the fax image on a worker thread and, for the internal
 * SMTP relay, opens the connection in the meantime. The worker posts its result back to this
 * object's thread through a queued call, and only then is the request composed and handed to the
 * chosen relay. Every path ends in end(), which runs once: m_ended makes any later finish or
 * signal a no-op. m_imagePending and m_earlyFailure put a relay failure that arrives before the
 * image exists on hold.
 */
#include "app/cli/CliSender.h"

#include "app/cli/TerminationSignals.h"
#include "document/core/DocumentReaders.h"
#include "fax/core/FaxImage.h"
#include "foundation/core/TempFolder.h"
#include "i18n/core/LanguageManager.h"
#include "i18n/core/MessageFormat.h"
#include "platform/core/XdgFileOpener.h"
#include "send/core/FaxNumber.h"
#include "send/core/GatewayAddress.h"
#include "send/core/MailClientRelay.h"
#include "send/core/MessageFileRelay.h"
#include "send/core/TMapiControl.h"
#include "settings/core/SettingsLocation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <csignal>
#include <cstdio>

namespace {
// The numbers used by the --relay option and the settings' EMailSendMethod; the usage error in
// prepare() names the same three.
constexpr int kRelayMailClient = 0;
constexpr int kRelayInternal = 1;
constexpr int kRelayMessageFile = 2;
// --message-out: the message goes to a file instead of any relay.
constexpr int kMessageOutInstead = -1;
// The settings file is located through the desktop program's path beside this one, so both
// programs share the same file.
const QString kDesktopProgram = QStringLiteral("quillon2");

void printLine(FILE* stream, const QString& text)
{
    // Encoded for the terminal's locale and flushed after every line, so stderr lines keep their
    // order with other output.
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

QString defaultSettingsFile()
{
    return SettingsLocation::SettingsFileName(QCoreApplication::applicationDirPath() +
                                              QLatin1Char('/') + kDesktopProgram);
}

// Accepts CRLF lists. A final newline gives no empty last entry, so "a\r\nb\r\n" yields ["a",
// "b"]. A blank line in the middle stays and is later rejected as an invalid number.
QStringList linesOf(const QByteArray& bytes)
{
    QString text = QString::fromLocal8Bit(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
} // namespace

CliSender::CliSender(SendOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_gatewayAddress(GatewayAddress::Current())
{
    connect(&m_relay, &SmtpRelay::finished, this, &CliSender::onRelayFinished);
    if (m_options.verbose) {
        connect(&m_relay, &SmtpRelay::statusChanged, this,
                [](const QString& text) { printLine(stderr, text); });
    }
}

CliSender::~CliSender()
{
    // The worker captures this, so it is joined before the object goes; the file is then removed
    // even if no relay ever ran.
    if (m_imageWork.joinable())
        m_imageWork.join();
    if (!m_faxImagePath.isEmpty())
        QFile::remove(m_faxImagePath);
}

void CliSender::start()
{
    const Status prepared = prepare();
    // Only failures in preparation end the run here, with status 2. On success, the work goes on
    // through the event loop.
    if (!prepared.ok())
        end(kExitUsage, prepared.text());
}

Status CliSender::prepare()
{
    m_settingsFile =
        m_options.settingsFile.isEmpty() ? defaultSettingsFile() : m_options.settingsFile;
    // Only a file named on the command line must exist. The default path is loaded whether or not
    // it is there.
    if (!m_options.settingsFile.isEmpty() && !QFile::exists(m_settingsFile))
        return Status::failure(
            QStringLiteral("The settings file %1 does not exist.").arg(m_settingsFile));
    m_ini.LoadFromFile(m_settingsFile);
    // The language is chosen after loading, since it comes from LanguageID, and before any
    // localized text is read.
    chooseLanguage();

    AdditionalParameters additional;
    additional.sendDateTime = m_options.sendAt;
    additional.debug = m_options.debug;
    // With a multi-address list, the single number is not checked at all.
    if (!m_options.multiFile.isEmpty()) {
        const Status list = readMultiAddressList(additional);
        if (!list.ok())
            return list;
    } else if (ExtractFaxNumber(m_options.numberText).isEmpty()) {
        return Status::failure(m_texts.text(QStringLiteral("SSendFaxMessage")));
    }

    // --relay overrides the stored method. A value such as 5 fails here unless --message-out is
    // given, which makes the relay irrelevant.
    const int relay = m_options.relay.value_or(m_ini.EMailSendMethod);
    if (m_options.messageOut.isEmpty() && relay != kRelayInternal && relay != kRelayMailClient &&
        relay != kRelayMessageFile)
        return Status::failure(
            QStringLiteral("There is no relay %1: use 0 (mail program), 1 (internal SMTP) or 2 "
                           "(message file).")
                .arg(relay));

    FaxRequest::Source source = FaxRequest::Source::fromIni(m_ini);
    source.languageId = quint16(LanguageManager::instance().currentLanguage());
    source.hostName = DefaultGreetingName(m_identity);
    source.gatewayAddress = m_gatewayAddress;
    source.numberText = m_options.numberText;
    source.additional = additional;
    // The mail program puts the user's own address into From; the other
    // relays and --message-out write it from the settings.
    const Status usable =
        source.checkAddresses(!m_options.messageOut.isEmpty() || relay != kRelayMailClient);
    if (!usable.ok())
        return usable;

    m_source = source;
    m_relayChoice = m_options.messageOut.isEmpty() ? relay : kMessageOutInstead;
    // Started only once every check has passed, so a usage error leaves no thread and no temporary
    // file behind.
    startFaxImage();
    if (m_relayChoice == kRelayInternal) {
        // The connection and the login need no fax image: they go on while
        // it is made.
        const Status opened = m_relay.open(SmtpSettings::fromIni(m_ini), m_identity,
                                           source.replyAddress, {source.gatewayAddress});
        // The failure is held back. onFaxImageWritten reports a fault in the documents first and
        // only then this one.
        if (!opened.ok())
            m_earlyFailure = {kExitUsage, opened.text()};
    }
    // Success here means only that the work has begun; the outcome comes later through done().
    return Status::success();
}

// Without a window the language in force is the one its messages are
// printed in: the stored "LanguageID" when its file lies beside the program,
// else English, as the desktop program would show it.
void CliSender::chooseLanguage()
{
    LanguageManager& languages = LanguageManager::instance();
    languages.registerLanguageFiles(QCoreApplication::applicationDirPath());
    const Status chosen = languages.setCurrentLanguage(m_ini.LanguageID);
    if (!chosen.ok())
        printLine(stderr, chosen.text());
    m_texts = languages.constants();
}

Status CliSender::handToMailProgram(const FaxRequest& request)
{
    auto control = std::make_unique<TMapiControl>();
    // All three outcomes go to onRelayFinished, which ignores every call after the first end().
    connect(control.get(), &TMapiControl::OnSuccess, this, [this] { onRelayFinished(true, {}); });
    connect(control.get(), &TMapiControl::OnUserAbort, this,
            [this] { onRelayFinished(false, QStringLiteral("The message was not sent.")); });
    connect(control.get(), &TMapiControl::OnMapiError, this,
            [this](qint32 code) { onRelayFinished(false, MailClientRelay::failureText(code)); });
    // The mail program gets copies of the attachments, so the fax image can
    // go with this run.
    const Status started = MailClientRelay().run(std::move(control), this, request,
                                                 m_texts.text(QStringLiteral("SSendFaxMessage1")),
                                                 QDateTime::currentDateTime(), {});
    // If a callback already ended the run during run(), m_ended is set and the flag stays false.
    // interrupt() then does not claim the mail program has the message.
    if (!started.ok())
        onRelayFinished(false, started.text());
    else
        m_handingToMailProgram = !m_ended;
    // Failures are already reported through onRelayFinished. Returning success keeps
    // onFaxImageWritten from ending the run a second time with status 2.
    return Status::success();
}

Status CliSender::saveAndOpenMessageFile(const FaxRequest& request)
{
    XdgFileOpener opener;
    const Result<QString> saved =
        MessageFileRelay::run(request, m_texts.text(QStringLiteral("SSendFaxMessage3")),
                              QDateTime::currentDateTime(), opener);
    if (!saved.ok()) {
        onRelayFinished(false, saved.status().text());
        return Status::success();
    }
    if (m_options.verbose)
        printLine(stderr, QStringLiteral("Saved %1.").arg(saved.value()));
    onRelayFinished(true, {});
    return Status::success();
}

Status CliSender::readMultiAddressList(AdditionalParameters& additional) const
{
    QFile file(m_options.multiFile);
    if (!file.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("Cannot read the multi-address list %1: %2")
                                   .arg(m_options.multiFile, file.errorString()));
    QStringList valid;
    // Every invalid line is printed with its text and skipped; only the valid ones are kept.
    for (const QString& line : linesOf(file.readAll())) {
        if (ExtractFaxNumber(line).isEmpty())
            printLine(stderr,
                      m_texts.text(QStringLiteral("SMultyFaxMessage1")) + QLatin1Char(' ') + line);
        else
            valid << line;
    }
    if (valid.isEmpty())
        return Status::failure(m_texts.text(QStringLiteral("SMultyFaxMessage")));
    // A list needs at least two valid numbers. For lines "123" and "abc" only one is valid, and
    // the list is refused.
    if (valid.size() == 1)
        return Status::failure(m_texts.text(QStringLiteral("SMultyFaxMessage2")));
    additional.multiFax = true;
    additional.multiFaxNumbers = valid;
    return Status::success();
}

namespace {

// Runs on the worker thread and touches only what it is given. Pages are joined in the order of
// the documents, and the first unreadable document stops the whole image.
Status makeFaxImage(const QStringList& documents, const QString& path,
                    const FaxImageOptions& options, const QString& noPagesText)
{
    std::vector<Page> pages;
    for (const QString& document : documents) {
        Result<std::vector<Page>> read = DocumentReaders::read(document);
        if (!read.ok())
            return read.status();
        for (Page& page : read.value())
            pages.push_back(std::move(page));
    }
    if (pages.empty())
        return Status::failure(noPagesText);
    return WriteFaxImage(pages, path, options);
}

} // namespace

void CliSender::startFaxImage()
{
    // The timestamp runs down to milliseconds, so runs started close together still get distinct
    // names.
    m_faxImagePath = TempFolder::pathWithSeparator() + QStringLiteral("file_") +
                     QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")) +
                     QStringLiteral(".tif");
    // The image lives only as long as this run: it is removed once sent.
    const FaxImageOptions options{m_ini.ChangeOutputDPI, m_ini.OutputDPI,
                                  static_cast<FaxGeometry>(m_ini.FaxGeometry), false};
    m_imagePending = true;
    // The lambda captures copies of everything it needs. The only member it touches is the queued
    // call, which runs onFaxImageWritten on this object's thread.
    m_imageWork =
        std::thread([this, documents = m_options.documents, path = m_faxImagePath, options,
                     noPages = m_texts.text(QStringLiteral("SSendFaxMessage2"))] {
            const Status written = makeFaxImage(documents, path, options, noPages);
            QMetaObject::invokeMethod(
                this, [this, written] { onFaxImageWritten(written); }, Qt::QueuedConnection);
        });
}

void CliSender::onFaxImageWritten(const Status& written)
{
    // Cleared first, so that removeFaxImage is allowed to delete the file.
    m_imagePending = false;
    // An interrupt that ended the run while the image was being written could not remove the file;
    // it is removed now.
    if (m_ended)
        return removeFaxImage();
    if (!written.ok()) {
        m_faxImagePath.clear();
        end(kExitUsage, written.text());
        // end() has already run, so a finished() signal caused by the cancel is ignored.
        return m_relay.cancel();
    }
    if (m_earlyFailure)
        return end(m_earlyFailure->exitCode, m_earlyFailure->line);
    // The image path is the one part of the request the source lacked until now.
    m_source.faxImagePath = m_faxImagePath;
    const Status handedOn = relay(FaxRequest::compose(m_source));
    if (!handedOn.ok()) {
        end(kExitUsage, handedOn.text());
        m_relay.cancel();
    }
}

Status CliSender::relay(const FaxRequest& request)
{
    switch (m_relayChoice) {
    case kRelayMailClient:
        return handToMailProgram(request);
    case kRelayMessageFile:
        return saveAndOpenMessageFile(request);
    case kRelayInternal:
        return m_relay.send(request);
    case kMessageOutInstead:
    default: {
        // Only this branch ends the run itself. The other relays end it through onRelayFinished.
        const Status written = writeMessage(request);
        if (written.ok())
            end(kExitHandedOver);
        return written;
    }
    }
}

Status CliSender::writeMessage(const FaxRequest& request)
{
    const Result<QString> greetingName =
        SmtpRelay::greetingName(SmtpSettings::fromIni(m_ini), m_identity);
    if (!greetingName.ok())
        return greetingName.status();
    const Result<QByteArray> message = SmtpRelay::renderMessage(request, greetingName.value());
    if (!message.ok())
        return message.status();
    QFile out;
    // "-" sends the message to standard output instead of a file.
    const bool opened = m_options.messageOut == QLatin1String("-")
                            ? out.open(stdout, QIODevice::WriteOnly)
                            : (out.setFileName(m_options.messageOut),
                               out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A short write counts as a failure as much as a failed open or flush.
    if (!opened || out.write(message.value()) != message.value().size() || !out.flush())
        return Status::failure(QStringLiteral("Cannot write the message to %1: %2")
                                   .arg(m_options.messageOut, out.errorString()));
    return Status::success();
}

void CliSender::onRelayFinished(bool ok, const QString& errorText)
{
    if (m_ended)
        return;
    if (!ok) {
        const QString line =
            MessageFormat::Format(m_texts.text(QStringLiteral("SErrorInSend")), {errorText});
        // Held back while the image is still being written, so that a fault in the documents, if
        // there is one, is told instead.
        if (m_imagePending) {
            m_earlyFailure = {kExitRelayFailed, line};
            return;
        }
        return end(kExitRelayFailed, line);
    }
    // A copy of the history, to tell whether adding the number changed it.
    const QStringList history = m_ini.LastFaxNumbers;
    m_ini.AddFaxNumberToHistory(m_options.numberText);
    // A fax to the number sent to last leaves the history as it was: the
    // file is then not written and flushed to the disk again for nothing.
    if (m_ini.LastFaxNumbers != history) {
        const Status saved = m_ini.SaveToFile(m_settingsFile);
        // The fax has gone; a settings file that cannot be written is worth
        // a line but does not make the send a failure.
        if (!saved.ok())
            printLine(stderr, saved.text());
    }
    end(kExitHandedOver);
}

void CliSender::interrupt(int signalNumber)
{
    if (m_ended)
        return;
    QString outcome = QStringLiteral("nothing was sent");
    SmtpClient& client = m_relay.client();
    // Only an SMTP exchange that got far enough to send the whole message can have sent the fax.
    if (client.isBusy() && client.messageMayHaveGone())
        outcome = QStringLiteral("the whole message had gone to the server, so the fax may "
                                 "have been sent");
    else if (m_handingToMailProgram)
        outcome = QStringLiteral("the mail program may already have the message");
    const QString what =
        signalNumber == SIGINT ? QStringLiteral("interrupted") : QStringLiteral("terminated");
    // The shell's convention: SIGINT (2) gives 130 and SIGTERM (15) gives 143.
    end(TerminationSignals::exitCodeFor(signalNumber),
        QStringLiteral("%1: %2; %3").arg(QCoreApplication::applicationName(), what, outcome));
    // Its finished() comes too late to change the outcome (end() has run).
    m_relay.cancel();
}

// The image is a temporary file of this run: it goes whatever happened,
// once it is written (else when the thread writing it is done).
void CliSender::removeFaxImage()
{
    // While the worker is still writing, the file is left alone. onFaxImageWritten or the
    // destructor removes it later.
    if (m_imagePending || m_faxImagePath.isEmpty())
        return;
    QFile::remove(m_faxImagePath);
    m_faxImagePath.clear();
}

void CliSender::end(int exitCode, const QString& errorLine)
{
    // Called before the m_ended check, so that a later end() can still remove an image finished
    // after the first one.
    removeFaxImage();
    // The first end wins: a relay that finishes after an interrupt, or a
    // second signal, changes nothing.
    if (m_ended)
        return;
    m_ended = true;
    m_handingToMailProgram = false;
    if (!errorLine.isEmpty())
        printLine(stderr, errorLine);
    // Emitted at most once per run, since m_ended is set above.
    emit done(exitCode);
}
