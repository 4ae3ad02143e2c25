// The editor window's drawn objects: choosing the tool, the new-object
// handler, and carrying the style between the style controls and the objects.
#include "editor/ui/TFaxEditForm.h"

#include "editor/ui/AreaSelectTool.h"
#include "editor/ui/ColorSwatch.h"
#include "editor/ui/EditorWindowChrome.h"
#include "editor/ui/LayerSelectTool.h"
#include "editor/ui/ObjectFontDialog.h"
#include "editor/ui/ObjectTools.h"
#include "editor/ui/PageView.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>
#include <iterator>
#include <optional>

namespace {
// The tool actions, all served by acSelObjectsExecute.
const char* const kToolActions[] = {
    "acSelLayers", "acSelObjects", "acSelRectangle", "acSelPolygon",  "acSelEllipse", "acPutLine",
    "acPutBox",    "acPutEllipse", "acPutText",      "acPutPolyline", "acPutMemo"};

struct DrawingTool
{
    const char* action;
    PageObject::Kind kind;
};
const DrawingTool kDrawingTools[] = {
    {"acPutLine", PageObject::Kind::Line},         {"acPutBox", PageObject::Kind::Box},
    {"acPutEllipse", PageObject::Kind::Ellipse},   {"acPutText", PageObject::Kind::Text},
    {"acPutPolyline", PageObject::Kind::Polyline}, {"acPutMemo", PageObject::Kind::Memo}};

// The brush styles by their place in the "Brush style" list (its order
// differs from the style's own); the list's entries name them.
const ObjectStyle::BrushStyle kBrushStyleList[] = {
    ObjectStyle::BrushStyle::Solid,      ObjectStyle::BrushStyle::Clear,
    ObjectStyle::BrushStyle::BDiagonal,  ObjectStyle::BrushStyle::FDiagonal,
    ObjectStyle::BrushStyle::Cross,      ObjectStyle::BrushStyle::DiagCross,
    ObjectStyle::BrushStyle::Horizontal, ObjectStyle::BrushStyle::Vertical};

ObjectStyle::BrushStyle BrushStyleAt(int position)
{
    if (position < 0 || position >= static_cast<int>(std::size(kBrushStyleList)))
        return ObjectStyle::BrushStyle::Clear;
    return kBrushStyleList[position];
}

int BrushStylePosition(ObjectStyle::BrushStyle brush)
{
    const auto found = std::find(std::begin(kBrushStyleList), std::end(kBrushStyleList), brush);
    return found == std::end(kBrushStyleList)
               ? -1
               : static_cast<int>(found - std::begin(kBrushStyleList));
}

// An enumeration from a list position, held to its range.
template <typename Enum> Enum FromPosition(int position, Enum last)
{
    return static_cast<Enum>(std::clamp(position, 0, static_cast<int>(last)));
}

// The text angle's box holds whole degrees; objects keep tenths.
constexpr int kAngleTenths = 10;
} // namespace

void TFaxEditForm::connectObjectControls()
{
    for (const char* name : kToolActions) {
        QAction* tool = action(QString::fromLatin1(name));
        // The check marks follow the tool in force (UpdateToolChecks).
        tool->setCheckable(true);
        connect(tool, &QAction::triggered, this, [this, tool] { acSelObjectsExecute(tool); });
    }
    PageView* view = ImageEnView1();
    connect(view, &PageView::doubleClicked, this,
            [this] { action(QStringLiteral("acSelObjects"))->trigger(); });
    connect(view, &PageView::objectDrawn, this, &TFaxEditForm::ImageEnView1NewObject);
    connect(view, &PageView::objectSelectionChanged, this, &TFaxEditForm::ImageEnView1SelectObject);
    connect(view, &PageView::objectsEdited, this, [this] { UpdateLayerList(); });
    connect(m_chrome->Panel3, &ColorSwatch::clicked, this, &TFaxEditForm::Panel3Click);
    connect(m_chrome->Panel4, &ColorSwatch::clicked, this, &TFaxEditForm::Panel4Click);
    connect(action(QStringLiteral("acFontSel")), &QAction::triggered, this,
            &TFaxEditForm::acFontSelExecute);
    connect(action(QStringLiteral("acFontStretch")), &QAction::triggered, this,
            &TFaxEditForm::acFontStretchExecute);
    // Every style control applies the style when it changes, but the line
    // ends: a new choice there takes effect with the next change of another.
    for (QComboBox* list : {m_chrome->ComboBox4, m_chrome->ComboBox5, m_chrome->ComboBox7})
        connect(list, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this] { ComboBox4Change(); });
    for (QSpinBox* number : {m_chrome->Edit2, m_chrome->Edit6})
        connect(number, qOverload<int>(&QSpinBox::valueChanged), this,
                [this] { ComboBox4Change(); });
    for (QCheckBox* flag : {m_chrome->CheckBox8, m_chrome->CheckBox2, m_chrome->CheckBox7})
        connect(flag, &QCheckBox::toggled, this, [this] { ComboBox4Change(); });
}

void TFaxEditForm::acSelObjectsExecute(QAction* sender)
{
    PageView& view = *ImageEnView1();
    const QString tool = sender->objectName();
    const bool selectLayers = tool == QLatin1String("acSelLayers");
    // Objects and areas are drawn with the page image as the current layer.
    if (!selectLayers && view.layers().layerCount() > 0) {
        view.layers().setCurrentLayer(0);
        UpdateLayerList();
    }
    QAction* aspectRatio = action(QStringLiteral("acViewAspectRatio"));
    const bool areaTool =
        tool == QLatin1String("acSelRectangle") || tool == QLatin1String("acSelPolygon");
    if (areaTool) {
        // Areas are drawn freely; the mark comes back with the next tool.
        FSavedAspectRatio = aspectRatio->isChecked();
        aspectRatio->setChecked(false);
        view.setKeepAspectRatio(false);
    } else {
        const QSignalBlocker quiet(aspectRatio);
        aspectRatio->setChecked(FSavedAspectRatio);
    }

    if (selectLayers)
        view.setTool(std::make_unique<LayerSelectTool>());
    else if (tool == QLatin1String("acSelObjects"))
        view.setTool(std::make_unique<ObjectSelectTool>());
    else if (tool == QLatin1String("acSelRectangle"))
        view.setTool(std::make_unique<AreaSelectTool>(view, AreaSelection::Shape::Rectangle));
    else if (tool == QLatin1String("acSelPolygon"))
        view.setTool(std::make_unique<AreaSelectTool>(view, AreaSelection::Shape::Polygon));
    else if (tool == QLatin1String("acSelEllipse"))
        view.setTool(std::make_unique<AreaSelectTool>(view, AreaSelection::Shape::Ellipse));
    for (const DrawingTool& drawing : kDrawingTools) {
        if (tool == QLatin1String(drawing.action))
            view.setTool(std::make_unique<ObjectDrawTool>(drawing.kind));
    }
    UpdateToolChecks();
    // An area stays only while an area tool is in force.
    if (!areaTool && tool != QLatin1String("acSelEllipse"))
        view.clearAreaSelection();
}

void TFaxEditForm::UpdateToolChecks()
{
    PageView& view = *ImageEnView1();
    const QString inForce = view.tool() ? view.tool()->actionName() : QString();
    for (const char* name : kToolActions) {
        QAction* tool = action(QString::fromLatin1(name));
        const QSignalBlocker quiet(tool);
        tool->setChecked(inForce == QLatin1String(name));
    }
    if (inLayerMode())
        view.clearObjectSelection();
    // The layer-only controls follow the mode.
    UpdateLayerPanel();
}

void TFaxEditForm::ImageEnView1NewObject(int index)
{
    PageView& view = *ImageEnView1();
    if (PageObject* object = view.pageObject(index); object && object->isText()) {
        // A new text shows in the chosen font and the font's colour until the
        // style is next applied to it.
        FFont.applyTo(object->style());
        view.refresh();
    }
    view.setTool(std::make_unique<ObjectSelectTool>());
    UpdateToolChecks();
    UpdateLayerList();
}

void TFaxEditForm::ComboBox4Change()
{
    if (FObjectStyleLock || inLayerMode())
        return;
    applyStyleControls(true);
}

void TFaxEditForm::applyStyleControls(bool toSelection)
{
    PageView& view = *ImageEnView1();
    // The targets are taken before the first write: a style that makes an
    // object unselectable takes it out of the selection.
    const std::vector<int> selected = toSelection ? view.selectedObjects() : std::vector<int>{};
    const bool objectControls = !inLayerMode();
    const EditorWindowChrome& c = *m_chrome;
    const auto apply = [&](ObjectStyle& style) {
        // The font first: its colour gives way to the pen colour right after.
        FFont.applyTo(style);
        style.penColor = c.Panel3->color();
        style.brushColor = c.Panel4->color();
        style.brushStyle = BrushStyleAt(c.ComboBox5->currentIndex());
        style.penStyle =
            FromPosition(c.ComboBox4->currentIndex(), ObjectStyle::PenStyle::InsideFrame);
        style.penWidth = c.Edit2->value();
        style.beginShape =
            FromPosition(c.ComboBox15->currentIndex(), ObjectStyle::LineEnd::OUTArrow);
        style.endShape = FromPosition(c.ComboBox16->currentIndex(), ObjectStyle::LineEnd::OUTArrow);
        style.textAngle = c.Edit6->value() * kAngleTenths;
        style.alignment =
            FromPosition(c.ComboBox7->currentIndex(), ObjectStyle::Alignment::Justify);
        // In layer mode "Visible" and "Transparency" show the current layer,
        // not the objects' style.
        if (objectControls)
            style.visible = c.CheckBox1->isChecked();
        style.selectable = c.CheckBox8->isChecked();
        style.moveable = c.CheckBox2->isChecked();
        style.sizeable = c.CheckBox7->isChecked();
        style.textAutoSize = false;
        if (objectControls)
            style.transparency = c.TrackBar1->value();
        style.fontLock = false;
    };
    apply(view.newObjectStyle());
    for (const int index : selected) {
        if (PageObject* object = view.pageObject(index))
            apply(object->style());
    }
    if (!selected.empty()) {
        view.setSelectedObjects(selected);
        view.refresh();
        UpdateLayerList();
    }
}

void TFaxEditForm::ImageEnView1SelectObject()
{
    PageView& view = *ImageEnView1();
    if (view.selectedObjects().empty())
        return;
    FObjectStyleLock = true;
    // The controls end showing the last object of the selection.
    if (const PageObject* object = view.pageObject(view.selectedObjects().back())) {
        const ObjectStyle& style = object->style();
        EditorWindowChrome& c = *m_chrome;
        c.Panel3->setColor(style.penColor);
        c.Panel4->setColor(style.brushColor);
        c.Edit2->setValue(style.penWidth);
        c.ComboBox5->setCurrentIndex(BrushStylePosition(style.brushStyle));
        c.ComboBox4->setCurrentIndex(static_cast<int>(style.penStyle));
        c.ComboBox15->setCurrentIndex(static_cast<int>(style.beginShape));
        c.ComboBox16->setCurrentIndex(static_cast<int>(style.endShape));
        // The font dialog takes the font, not its colour.
        const QString family = FFont.family;
        FFont.readFrom(style);
        if (FFont.family.isEmpty())
            FFont.family = family;
        // Whole degrees, the fraction cut off.
        c.Edit6->setValue(style.textAngle / kAngleTenths);
        c.ComboBox7->setCurrentIndex(static_cast<int>(style.alignment));
        c.CheckBox1->setChecked(style.visible);
        c.CheckBox8->setChecked(style.selectable);
        c.CheckBox2->setChecked(style.moveable);
        c.CheckBox7->setChecked(style.sizeable);
        c.TrackBar1->setValue(style.transparency);
    }
    FObjectStyleLock = false;
}

void TFaxEditForm::acFontSelExecute()
{
    const std::optional<TextFont> chosen = ObjectFontDialog::askFont(this, FFont);
    if (!chosen)
        return;
    FFont = *chosen;
    ComboBox4Change();
}

void TFaxEditForm::acFontStretchExecute()
{
    // Texts take the height of their boxes.
    FFont.size = 0;
    ComboBox4Change();
}

void TFaxEditForm::Panel3Click()
{
    chooseSwatchColor(m_chrome->Panel3);
}

void TFaxEditForm::Panel4Click()
{
    chooseSwatchColor(m_chrome->Panel4);
}

void TFaxEditForm::chooseSwatchColor(ColorSwatch* swatch)
{
    QColorDialog dialog(swatch->color(), this);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() == QDialog::Accepted && dialog.selectedColor().isValid())
        swatch->setColor(dialog.selectedColor());
    // Also after a cancel: the swatch's colour goes to the selection again.
    ComboBox4Change();
}
