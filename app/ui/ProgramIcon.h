#pragma once

#include <QIcon>

// The program's own icon, a sheet with a quill sending waves: every window
// of the program shows it.
QIcon ProgramIcon();
