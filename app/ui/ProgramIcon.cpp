/*
 * Gives every window the program's icon, loaded from a resource path.
 */
#include "app/ui/ProgramIcon.h"

QIcon ProgramIcon()
{
    return QIcon(QStringLiteral(":/quillon/icons/quillon.svg"));
}
