/*
 * Collects the parts of a mail in properties, then SendMail copies them into a MailClientMessage
 * and passes it to the owned MailClient. The client's three outcome signals come back as
 * OnSuccess, OnUserAbort and OnMapiError. The default constructor uses XdgEmailClient.
 */
#include "send/core/TMapiControl.h"

#include "platform/core/XdgEmailClient.h"

#include <QFileInfo>

TMapiControl::TMapiControl(QObject* parent)
    : TMapiControl(std::make_unique<XdgEmailClient>(), parent)
{
}

TMapiControl::TMapiControl(std::unique_ptr<MailClient> client, QObject* parent)
    : QObject(parent), m_client(std::move(client))
{
    // The control owns the client, so these connections last exactly as long as both.
    connect(m_client.get(), &MailClient::handedOver, this, &TMapiControl::OnSuccess);
    connect(m_client.get(), &MailClient::userAborted, this, &TMapiControl::OnUserAbort);
    connect(m_client.get(), &MailClient::failed, this, &TMapiControl::OnMapiError);
}

TMapiControl::~TMapiControl() = default;

void TMapiControl::Reset()
{
    // Only texts and lists are cleared; ShowDialog and UseAppHandle keep their values.
    m_subject.clear();
    m_body.clear();
    m_fromName.clear();
    m_fromAdress.clear();
    m_recipients.clear();
    m_copyTo.clear();
    m_blindCopyTo.clear();
    m_attachedFiles.clear();
    m_displayFileName.clear();
}

MailClientMessage TMapiControl::message() const
{
    MailClientMessage message;
    message.subject = m_subject;
    message.body = m_body;
    message.fromName = m_fromName;
    message.fromAddress = m_fromAdress;
    message.to = m_recipients;
    message.cc = m_copyTo;
    message.bcc = m_blindCopyTo;
    message.attachmentPaths = m_attachedFiles;
    message.showDialog = m_showDialog;
    return message;
}

void TMapiControl::SendMail()
{
    // Rebuilt on each send from the current paths, e.g. "/tmp/out/fax.pdf" gives "fax.pdf".
    m_displayFileName.clear();
    for (const QString& path : m_attachedFiles)
        m_displayFileName << QFileInfo(path).fileName();
    m_client->send(message());
}
