#pragma once

#include <QDateTime>
#include <QString>

// The Message-ID of a fax request: our own unique id, so the gateway can tell
// a retry from a new fax and spam filters find the field they expect. It
// reads "time.random@host" (written in angle brackets): the time of
// composition to the millisecond, 64 random bits, and the name the computer
// greets the mail server with.
class MessageId
{
public:
    // A fresh id at the host's domain.
    static QString create(const QString& hostName, const QString& replyAddress,
                          const QDateTime& now);
    // The same unique part at another host's domain.
    static QString withHost(const QString& messageId, const QString& hostName,
                            const QString& replyAddress);
    // The right side of the id: the host name when it is a domain a
    // Message-ID may carry (an address literal such as "[192.0.2.1]"
    // included), else the reply address's domain, else "localhost".
    static QString domainFor(const QString& hostName, const QString& replyAddress);
};
