/*
 * Defines MailClient's virtual destructor here; send() remains pure virtual.
 */
#include "platform/core/MailClient.h"

MailClient::~MailClient() = default;
