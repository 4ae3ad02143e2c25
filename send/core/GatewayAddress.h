#pragma once

#include <QString>

// The fax gateway's address. The build sets it; a package built once for many
// sites carries the placeholder instead, and then the administrator's
// system-wide settings file names the site's gateway. A build value that is
// set always wins, so a site's own build cannot be redirected by that file.
class GatewayAddress
{
public:
    // An address that delivers nowhere: no "@", nothing after it, or a domain
    // in the reserved ".invalid" zone (the build's placeholder).
    static bool IsPlaceholder(const QString& address);

    // The value of the line "GatewayAddress=..." in the file ("#" and ";"
    // start comments); empty when the file or the line is missing.
    static QString ReadFromFile(const QString& path);

    // The build value unless it is the placeholder; then the file's value
    // when it has one; else the build value (which sending refuses).
    static QString Resolve(const QString& buildValue, const QString& systemFile);

    // The system-wide settings file of this build.
    static QString SystemFile();

    // The address every request of this build goes to: the build value
    // resolved against the system file.
    static QString Current();
};
