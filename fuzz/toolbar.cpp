// The toolbar layout file every editor window restores and writes back. A
// place that was read is written and read back the same, and a layout saved
// twice is the same file.
#include "editor/core/ToolbarLayoutStore.h"
#include "fuzz/FuzzSupport.h"

namespace {

// A name the store reads a place under, paired with the kind passed along with it.
struct Window
{
    const char* name;
    ToolbarLayoutStore::WindowKind kind;
};

// Two names of each kind, so both kinds are read, written and compared.
constexpr Window kWindows[] = {
    {"TBToolbar1", ToolbarLayoutStore::WindowKind::Toolbar},
    {"TBToolbar2", ToolbarLayoutStore::WindowKind::Toolbar},
    {"TBToolWindow2", ToolbarLayoutStore::WindowKind::ToolWindow},
    {"TBToolWindow4", ToolbarLayoutStore::WindowKind::ToolWindow},
};

// The fallback handed to read; only a tool window also gets a client size of 120 by 200.
DockablePlace defaultPlace(ToolbarLayoutStore::WindowKind kind)
{
    DockablePlace place;
    place.dockedTo = QStringLiteral("tdTop");
    if (kind == ToolbarLayoutStore::WindowKind::ToolWindow)
        place.clientSize = QSize(120, 200);
    return place;
}

// Text for a failure message; a missing floatRightX shows as -1, and a missing client size shows
// as QSize's invalid default width and height.
QString describe(const std::optional<DockablePlace>& place)
{
    if (!place)
        return QStringLiteral("nothing");
    return QStringLiteral("%1 %2 %3 row %4 pos %5 float %6,%7 right %8 size %9x%10")
        .arg(place->visible)
        .arg(fuzz::visible(place->dockedTo), fuzz::visible(place->lastDock))
        .arg(place->dockRow)
        .arg(place->dockPos)
        .arg(place->floatLeft)
        .arg(place->floatTop)
        .arg(place->floatRightX.value_or(-1))
        .arg(place->clientSize.value_or(QSize()).width())
        .arg(place->clientSize.value_or(QSize()).height());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path =
        fuzz::writeScratch(QStringLiteral("Toolbars.ini"), fuzz::bytes(data, size));
    Result<ToolbarLayoutStore> loaded = ToolbarLayoutStore::load(path);
    // Any bytes at all must load, so a refused file is itself a finding.
    fuzz::check(loaded.ok(), "a layout file loads", loaded.status().text());
    ToolbarLayoutStore store = loaded.value();

    // The window closed last writes what it shows, which is what it read.
    std::vector<std::optional<DockablePlace>> places;
    for (const Window& window : kWindows) {
        const QString name = QLatin1String(window.name);
        // Places are kept in kWindows order, so places[i] matches kWindows[i] in the second pass.
        places.push_back(store.read(name, window.kind, defaultPlace(window.kind)));
        // No write happens for a window whose read gave no place.
        if (places.back())
            store.write(name, window.kind, *places.back());
    }
    fuzz::check(store.save(path).ok(), "the layout is saved");
    // The text taken from the store after saving is what the reloaded store must reproduce.
    const QByteArray saved = store.file().toUtf8();

    Result<ToolbarLayoutStore> again = ToolbarLayoutStore::load(path);
    fuzz::check(again.ok(), "a saved layout loads", again.status().text());
    // The reloaded store is read with the same defaults, so a place must survive the save and the
    // load unchanged.
    for (size_t i = 0; i < std::size(kWindows); ++i) {
        const Window& window = kWindows[i];
        const std::optional<DockablePlace> back =
            again.value().read(QLatin1String(window.name), window.kind, defaultPlace(window.kind));
        fuzz::check(back == places[i], "a stored place reads back",
                    describe(places[i]) + QStringLiteral(" became ") + describe(back));
        // This second store is never saved to disk; only its text after the same writes is
        // compared.
        if (back)
            again.value().write(QLatin1String(window.name), window.kind, *back);
    }
    // Writing back what was read must leave the reloaded store's text byte for byte equal to the
    // first save.
    fuzz::check(again.value().file().toUtf8() == saved, "saving the layout twice gives one file");
    return 0;
}
