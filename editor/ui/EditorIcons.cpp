#include "editor/ui/EditorIcons.h"

QString EditorFallbackIconPath(const QString& iconName)
{
    return QStringLiteral(":/quillon/icons/") + iconName + QStringLiteral(".svg");
}

QIcon EditorActionIcon(const QString& iconName)
{
    // fromTheme gives the fallback for a theme that lacks the name, and for
    // a desktop without any theme.
    return QIcon::fromTheme(iconName, QIcon(EditorFallbackIconPath(iconName)));
}
