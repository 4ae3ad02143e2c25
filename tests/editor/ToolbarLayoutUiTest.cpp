// Where the editor's toolbars and tool windows sit: kept per user between
// windows, and unchanged by the hiding and showing a send does.
#include "tests/editor/EditorSupportUiTest.h"

#include <QDockWidget>
#include <QToolBar>

using namespace editorui;

namespace {
// Every toolbar's and tool window's geometry, by name.
QMap<QString, QRect> DockableGeometries(const QMainWindow& window)
{
    QMap<QString, QRect> geometries;
    for (const QToolBar* bar : window.findChildren<QToolBar*>())
        geometries.insert(bar->objectName(), bar->geometry());
    for (const QDockWidget* dock : window.findChildren<QDockWidget*>())
        geometries.insert(dock->objectName(), dock->geometry());
    return geometries;
}
} // namespace

class ToolbarLayoutUiTest : public EditorWindowTest
{
};

TEST_F(ToolbarLayoutUiTest, HidingAndShowingForASendLeavesEveryPlaceAsItWas)
{
    TFaxEditForm& editor = openEditor(QString());
    const QMap<QString, QRect> before = DockableGeometries(editor);
    const QSize size = editor.size();
    ASSERT_EQ(before.size(), 10);

    for (int send = 0; send < 10; ++send) {
        editor.hideWindow();
        // What the window manager does with a maximised window shown again:
        // it is mapped at its normal size, a little larger here, and then
        // maximised back.
        editor.resize(size + QSize(0, 19));
        editor.showWindow();
        QCoreApplication::processEvents();
        editor.resize(size);
        QCoreApplication::processEvents();
    }

    EXPECT_EQ(DockableGeometries(editor), before);
}
