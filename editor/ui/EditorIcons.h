#pragma once

#include <QIcon>
#include <QString>

// The icon of an editor command: the desktop theme's icon of that
// freedesktop.org name, else the program's own drawing of the same name.
QIcon EditorActionIcon(const QString& iconName);
// The path of the program's own drawing for a name, in its resources.
QString EditorFallbackIconPath(const QString& iconName);
