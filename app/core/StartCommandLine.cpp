/*
 * Decides what a start of the desktop program should do from its arguments. The arguments are
 * joined into one lowercased line, so that a path split at its spaces still shows its extension.
 * If the line ends in an accepted extension, the file is opened. Otherwise only the first argument
 * is compared, ASCII-folded, with the known switches.
 */
#include "app/core/StartCommandLine.h"

namespace {
// Switches are compared with ASCII letters folded only, as the printer and
// scripts write them; a national letter never makes a switch.
QString asciiLower(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        // "--NEW" becomes "--new", while a letter such as "Ä" stays as it is.
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return result;
}

QString joinArguments(const QStringList& arguments)
{
    QString joined;
    for (const QString& argument : arguments)
        joined += argument + QLatin1Char(' ');
    // toLower makes the extension match regardless of case: "/home/u/Scan.TIF" gives ".tif".
    return joined.trimmed().toLower();
}
} // namespace

const QStringList& StartCommandLine::AcceptedExtensions()
{
    static const QStringList extensions{
        QStringLiteral(".tif"),
        QStringLiteral(".tiff"),
        QStringLiteral(".bmp"),
        QStringLiteral(".png"),
        QStringLiteral(".jpg"),
        QStringLiteral(".fax"),
        // The Fax Printer's jobs, and documents the user opens from elsewhere.
        QStringLiteral(".pdf"),
        QStringLiteral(".ps"),
    };
    return extensions;
}

QString StartCommandLine::ExtensionOf(const QString& path)
{
    const int separator = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // With no dot, or a dot in a folder name such as "/a.b/file", the result is empty, and an
    // empty extension never matches an accepted one.
    if (dot < 0 || dot < separator)
        return {};
    return path.mid(dot);
}

StartCommandLine::Decision StartCommandLine::Evaluate(const QStringList& arguments)
{
    Decision decision;
    decision.joinedLine = joinArguments(arguments);
    // With no arguments, the decision keeps its default action and an empty first argument.
    if (arguments.isEmpty())
        return decision;

    decision.firstArgument = arguments.first();
    const QString firstSwitch = asciiLower(decision.firstArgument);
    // The file test comes first, so "--new x.pdf" opens x.pdf rather than making a new document.
    if (AcceptedExtensions().contains(ExtensionOf(decision.joinedLine)))
        decision.action = Action::OpenFile;
    else if (firstSwitch == QLatin1String("--install-wizard"))
        decision.action = Action::InstallWizard;
    else if (firstSwitch == QLatin1String("--new"))
        decision.action = Action::NewDocument;
    return decision;
}
