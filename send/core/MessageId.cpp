/*
 * Builds Message-ID values: the UTC time to the millisecond, a dot, and 64 random bits in
 * hexadecimal, then "@" and a domain. The domain is the host name, else the reply address's
 * domain, else "localhost". The checks follow the RFC 5322 dot-atom and domain-literal forms.
 */
#include "send/core/MessageId.h"

#include <QRandomGenerator>

namespace {
constexpr char kFallbackDomain[] = "localhost";
constexpr int kHexBase = 16;

// The characters RFC 5322 allows in an atom.
bool isAtomCharacter(QChar c)
{
    // Nothing above 0x7E counts, so non-ASCII letters that isLetterOrNumber accepts are refused.
    if (c.unicode() > 0x7E)
        return false;
    return c.isLetterOrNumber() || QStringLiteral("!#$%&'*+-/=?^_`{|}~").contains(c);
}

bool isDotAtom(const QString& text)
{
    // Rejects "", ".host", "host." and "a..b": a dot-atom is atoms joined by single dots.
    if (text.isEmpty() || text.startsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('.')) ||
        text.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : text) {
        if (c != QLatin1Char('.') && !isAtomCharacter(c))
            return false;
    }
    return true;
}

// "[" printable ASCII other than "[", "]" and "\" "]".
bool isDomainLiteral(const QString& text)
{
    if (text.size() < 3 || !text.startsWith(QLatin1Char('[')) || !text.endsWith(QLatin1Char(']')))
        return false;
    for (const QChar c : text.mid(1, text.size() - 2)) {
        const char16_t u = c.unicode();
        if (u < 0x21 || u > 0x7E || u == '[' || u == ']' || u == '\\')
            return false;
    }
    return true;
}

bool isIdDomain(const QString& text)
{
    return isDotAtom(text) || isDomainLiteral(text);
}
} // namespace

QString MessageId::domainFor(const QString& hostName, const QString& replyAddress)
{
    if (isIdDomain(hostName))
        return hostName;
    const QString replyDomain = replyAddress.section(QLatin1Char('@'), -1).trimmed();
    // The "@" test is needed because section(-1) of an address without "@" returns the whole
    // address.
    if (replyAddress.contains(QLatin1Char('@')) && isIdDomain(replyDomain))
        return replyDomain;
    return QString::fromLatin1(kFallbackDomain);
}

QString MessageId::create(const QString& hostName, const QString& replyAddress,
                          const QDateTime& now)
{
    const QString unique = now.toUTC().toString(QStringLiteral("yyyyMMddHHmmsszzz")) +
                           QLatin1Char('.') +
                           QString::number(QRandomGenerator::system()->generate64(), kHexBase);
    return unique + QLatin1Char('@') + domainFor(hostName, replyAddress);
}

QString MessageId::withHost(const QString& messageId, const QString& hostName,
                            const QString& replyAddress)
{
    // Everything before the first "@" is kept as the unique part; an id without "@" is kept whole.
    return messageId.section(QLatin1Char('@'), 0, 0) + QLatin1Char('@') +
           domainFor(hostName, replyAddress);
}
