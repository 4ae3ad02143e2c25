#pragma once

#include "foundation/core/Status.h"
#include "settings/core/IniFile.h"

#include <QSize>
#include <QString>

#include <optional>

// Where one toolbar or tool window of the editor sits, in the terms the
// layout file keeps it: the dock it is in (or floating), its row and position
// there, where it floats, and the values only toolbars or only tool windows
// have.
struct DockablePlace
{
    // "DockedTo" when the window floats.
    static constexpr QLatin1String kFloating{"+"};

    bool visible = true;
    // kFloating, the name of a dock that takes dragged windows ("tdTop",
    // "tdLeft", "tdRight", "tdBottom"), or empty.
    QString dockedTo;
    // The dock a floating window goes back to; empty for none.
    QString lastDock;
    int dockRow = 0;
    int dockPos = 0;
    int floatLeft = 0;
    int floatTop = 0;
    // Toolbars only: the right edge of the toolbar when it floats.
    std::optional<int> floatRightX;
    // Tool windows only: the size of the window's client area.
    std::optional<QSize> clientSize;

    bool isFloating() const { return dockedTo == kFloating; }
    bool operator==(const DockablePlace& other) const;
};

// The per-user toolbar layout: one section per toolbar or tool window, named
// by the window's object name, holding the values of its DockablePlace as
// decimal numbers or names, with "Rev" = kRevision. Every editor window
// restores its toolbars from it when created and writes them back when it
// goes, so the window closed last sets the layout the next one starts with.
//
// A section is taken only when it is complete and sound: a "Rev" other than
// kRevision, a number that does not read as one, a negative row, position or
// size, or a window kind's own value missing leaves that window out (it stays
// at its default place); the other windows are still restored.
class ToolbarLayoutStore
{
public:
    static constexpr int kRevision = 2000;
    // Sizes beyond this are taken for damage, not for a window.
    static constexpr int kMaxExtent = 100000;

    enum class WindowKind { Toolbar, ToolWindow };

    ToolbarLayoutStore() = default;
    explicit ToolbarLayoutStore(IniFile file) : m_file(std::move(file)) {}

    // A missing file gives an empty layout; an unreadable one is a failure.
    static Result<ToolbarLayoutStore> load(const QString& path);
    // Writes the whole layout, keeping sections of windows this version does
    // not know; the file is replaced only once it is written completely.
    Status save(const QString& path) const;

    // The stored place of the window, or nothing when there is no sound
    // entry for it. Values missing from an entry take those of current.
    std::optional<DockablePlace> read(const QString& windowName, WindowKind kind,
                                      const DockablePlace& current) const;
    void write(const QString& windowName, WindowKind kind, const DockablePlace& place);

    const IniFile& file() const { return m_file; }

private:
    IniFile m_file;
};
