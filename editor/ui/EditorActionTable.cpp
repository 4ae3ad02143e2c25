/*
 * Holds every editor command as one static row of plain C strings and flags. The rows are read in
 * order by EditorActions, which makes one QAction per row, uses the name as the object name and
 * the lookup key for translated texts, and picks the icon by the last field. The name must be
 * unique, because actions are found by it in a map.
 */
#include "editor/ui/EditorActionTable.h"

namespace {
using F = EditorActionEntry;

// "Seleсt object" is written with a Cyrillic small letter es (U+0441) as its
// fifth letter and "Selelct Polygon" is spelled so: both are the texts users
// and translations already know.
const char* const kSelectObjectText = "Sele\xD1\x81t object";
} // namespace

// The rows keep the field order of EditorActionEntry: name, category, caption, hint, shortcut,
// flags, icon. An empty hint makes the tooltip fall back to the caption, and an empty shortcut
// means none. F::AutoCheck | F::Checked yields an int, which the flags field takes as it stands.
const std::vector<EditorActionEntry>& EditorActionTable()
{
    // The table is built on the first call and lives until the program ends. The rows only point
    // at string literals, so they stay valid for as long as the table does. acSelRectangle,
    // acSelPolygon and acSelEllipse must keep the names AreaSelectTool::actionNameFor returns, and
    // acSelLayers is checked from the start as the active tool. acPutMemo exists but is hidden,
    // and acOptions has an empty category.
    static const std::vector<EditorActionEntry> table = {
        {"acFileOpen", "File", "&Open", "Open document or add layer", "", F::NoFlags,
         "document-open"},
        {"acFileSave", "File", "&Save", "Save documents", "", F::NoFlags, "document-save"},
        {"acPrint", "File", "Print", "", "", F::NoFlags, "document-print"},
        {"acFileExit", "File", "&Exit", "", "", F::NoFlags, "application-exit"},
        {"acFileAddStamps", "File", "Add Stamp", "Add Stamp from file", "", F::NoFlags,
         "insert-image"},
        {"acViewShowLayersBox", "View", "Show Layers Box", "", "", F::AutoCheck, "view-layers"},
        {"acViewBestQuality", "View", "Best Quality", "", "", F::AutoCheck, "view-best-quality"},
        {"acViewAlphaChannel", "View", "Alpha Channel", "", "", F::AutoCheck | F::Checked,
         "view-alpha-channel"},
        {"acViewAspectRatio", "View", "Aspect Ratio", "", "", F::AutoCheck | F::Checked,
         "view-aspect-ratio"},
        {"acViewShowAsFax", "View", "Show as Fax", "Show the pages as the fax will carry them", "",
         F::AutoCheck, "view-show-as-fax"},
        {"acOperUndo", "Operations", "Undo", "", "Ctrl+Z", F::NoFlags, "edit-undo"},
        {"acOperCut", "Operations", "Cut", "", "Ctrl+X", F::NoFlags, "edit-cut"},
        {"acOperCopy", "Operations", "Copy", "", "Ctrl+C", F::NoFlags, "edit-copy"},
        {"acOperPaste", "Operations", "Paste", "", "Ctrl+V", F::NoFlags, "edit-paste"},
        {"acOperSelectAll", "Operations", "Select all", "", "Ctrl+A", F::NoFlags,
         "edit-select-all"},
        {"acOperDel", "Operations", "Delete", "Delete page(s), layer(s), stamp or object(s)", "Del",
         F::NoFlags, "edit-delete"},
        {"acOperApply", "Operations", "Apply", "", "", F::NoFlags, "dialog-ok-apply"},
        {"acLayerAdd", "Layers", "Add Layer", "Add Layer", "", F::NoFlags, "layer-add"},
        {"acLayerIns", "Layers", "Insert Layer", "Insert Layer", "", F::NoFlags, "layer-insert"},
        {"acLayerMerge", "Layers", "Merge selected Layers", "Merge selected Layers", "Ctrl+M",
         F::NoFlags, "layer-merge"},
        {"acLayerUp", "Layers", "Up Layer", "Bring Layer to front", "", F::NoFlags, "go-up"},
        {"acLayerDown", "Layers", "Down Layer", "Send Layer to back", "", F::NoFlags, "go-down"},
        {"acLayerRotate", "Layers", "Rotate Layer", "", "", F::NoFlags, "object-rotate-right"},
        {"acLayersLoad", "Layers", "Load Layer", "", "", F::NoFlags, "document-import"},
        {"acLayersSaveAsStamp", "Layers", "Save Layer as Stamp", "Save Layer as Stamp", "",
         F::NoFlags, "document-save-as"},
        {"acSelLayers", "Objects", "Select Layers", "", "", F::Checked, "select-layers"},
        {"acSelObjects", "Objects", kSelectObjectText, kSelectObjectText, "", F::AutoCheck,
         "edit-select"},
        {"acSelRectangle", "Objects", "Select Rectangle", "Select Rectangle", "", F::NoFlags,
         "select-rectangular"},
        {"acSelPolygon", "Objects", "Selelct Polygon", "Selelct Polygon", "", F::NoFlags,
         "select-polygon"},
        {"acSelEllipse", "Objects", "Select Ellipse", "Select Ellipse", "", F::NoFlags,
         "select-ellipse"},
        {"acPutLine", "Objects", "Put Line", "Put Line", "", F::NoFlags, "draw-line"},
        {"acPutBox", "Objects", "Put Box", "Put Box", "", F::AutoCheck, "draw-rectangle"},
        {"acPutEllipse", "Objects", "Put Ellipse", "Put Ellipse", "", F::NoFlags, "draw-ellipse"},
        {"acPutText", "Objects", "Put Text", "Put Text", "", F::AutoCheck, "draw-text"},
        {"acPutPolyline", "Objects", "Put Polyline", "Put Polyline", "", F::AutoCheck,
         "draw-polyline"},
        {"acPutMemo", "Objects", "Put Memo", "Put Memo", "", F::Hidden, "insert-text"},
        {"acFontSel", "Font", "Select Font", "", "", F::NoFlags, "preferences-desktop-font"},
        {"acFontStretch", "Font", "Stretch", "", "", F::NoFlags, "format-font-size-more"},
        {"acSendFax", "Faxs", "Send Fax", "Send fax", "", F::NoFlags, "mail-send"},
        {"acOptions", "", "Options", "", "", F::NoFlags, "preferences-system"},
        {"acHelp", "Help", "Help", "", "F1", F::NoFlags, "help-contents"},
        {"acAbout", "Help", "About", "", "", F::NoFlags, "help-about"},
    };
    // The reference stays valid because the table is a function-local static.
    return table;
}
