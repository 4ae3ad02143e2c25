#pragma once

#include <QIcon>
#include <QString>

// The pictures of the editor's tool bar buttons, drawn in code so that they
// are sharp at every size and need no files beside the program. A button with
// a picture shows no text, which keeps the tool bars short in every language;
// the command's caption and hint remain as its tool tip and accessible name.
class EditorIcons
{
public:
    // The picture of the action of that name; a null icon for an action that
    // has none (its button then shows the caption).
    static QIcon forAction(const QString& actionName);
};
