#pragma once

#include <QString>

// Where the settings file lives: in the per-user product folder, unless a
// portable setup keeps its settings file beside the executable.
class SettingsLocation
{
public:
    // The per-user application data folder ($XDG_CONFIG_HOME or ~/.config).
    static QString GetSpecialFolder();
    // GetSpecialFolder() followed by "/Vornik/Quillon2".
    static QString GetSettingsFolder();
    // The full path of the settings file for the executable at executablePath,
    // named after the executable with the extension ".ini":
    // - in the settings folder when that folder exists;
    // - else beside the executable when a settings file is already there and
    //   the folder takes new files (a portable setup);
    // - else in the settings folder, which is created for it.
    static QString SettingsFileName(const QString& executablePath);
};
