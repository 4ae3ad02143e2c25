// The page view's one-snapshot object undo and its area selection.
#include "editor/ui/PageView.h"

#include <algorithm>

// The copy is built in full before it is assigned, so any earlier snapshot is replaced in one
// step.
void PageView::saveObjectSnapshot()
{
    std::vector<std::unique_ptr<VectorObject>> copy;
    copy.reserve(m_stack.objects().size());
    for (const auto& object : m_stack.objects())
        copy.push_back(object->clone());
    m_objectSnapshot = std::move(copy);
}

bool PageView::restoreObjectSnapshot()
{
    if (!m_objectSnapshot)
        return false;
    // Any in-place editor is closed first. Otherwise its text would later be written into whatever
    // object holds that index after the restore.
    finishTextEditing();
    // Moved out and reset, so a snapshot restores only once and hasObjectSnapshot() is false
    // afterwards.
    std::vector<std::unique_ptr<VectorObject>> objects = std::move(*m_objectSnapshot);
    m_objectSnapshot.reset();
    m_stack.clearObjects();
    for (auto& object : objects)
        m_stack.addObject(std::move(object));
    // The selection named objects that may be gone now.
    m_selectedObjects.clear();
    refresh();
    emit objectSelectionChanged();
    return true;
}

void PageView::removeObject(int index)
{
    // An index out of range changes nothing, not even the snapshot.
    if (index < 0 || index >= m_stack.objectCount())
        return;
    saveObjectSnapshot();
    m_stack.removeObject(index);
    // The selection follows: the removed one goes, later ones move down.
    std::vector<int> selection;
    // Example: selection {1, 4, 2} with object 2 removed becomes {1, 3}.
    for (const int selected : m_selectedObjects) {
        if (selected != index)
            selection.push_back(selected > index ? selected - 1 : selected);
    }
    m_selectedObjects = std::move(selection);
    refresh();
    emit objectSelectionChanged();
}

void PageView::addObjects(std::vector<std::unique_ptr<PageObject>> objects)
{
    std::vector<int> added;
    for (auto& object : objects) {
        // Each object is appended at the end. With 3 objects present, adding two selects {3, 4},
        // and setSelectedObjects() then drops any that are not selectable.
        m_stack.addObject(std::move(object));
        added.push_back(m_stack.objectCount() - 1);
    }
    refresh();
    setSelectedObjects(std::move(added));
}

AreaSelection PageView::areaSelection() const
{
    // The selection belongs to the layer it was made on. Switching layers hides it without
    // clearing it, and switching back shows it again.
    if (m_areaLayer < 0 || m_areaLayer != m_stack.currentLayer())
        return {};
    return m_area;
}

void PageView::setAreaSelection(const AreaSelection& area)
{
    m_area = area;
    m_areaLayer = m_stack.currentLayer();
    viewport()->update();
}

void PageView::clearAreaSelection()
{
    m_area = AreaSelection();
    m_areaLayer = -1;
    viewport()->update();
}
