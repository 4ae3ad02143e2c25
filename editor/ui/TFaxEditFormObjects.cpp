// The editor window's drawn objects: choosing the tool, the new-object
// handler, and carrying the style between the style controls and the objects.
#include "editor/ui/TFaxEditForm.h"

#include "editor/ui/AreaSelectTool.h"
#include "editor/ui/ColorSwatch.h"
#include "editor/ui/EditorWindowChrome.h"
#include "editor/ui/LayerSelectTool.h"
#include "editor/ui/ObjectTools.h"
#include "editor/ui/PageView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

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

// The brush styles by the names the "Brush style" list shows (its order
// differs from the style's own).
const std::pair<const char*, ObjectStyle::BrushStyle> kBrushStyleNames[] = {
    {"Solid", ObjectStyle::BrushStyle::Solid},
    {"Clear", ObjectStyle::BrushStyle::Clear},
    {"Horizontal", ObjectStyle::BrushStyle::Horizontal},
    {"Vertical", ObjectStyle::BrushStyle::Vertical},
    {"FDiagonal", ObjectStyle::BrushStyle::FDiagonal},
    {"BDiagonal", ObjectStyle::BrushStyle::BDiagonal},
    {"Cross", ObjectStyle::BrushStyle::Cross},
    {"DiagCross", ObjectStyle::BrushStyle::DiagCross}};

ObjectStyle::BrushStyle BrushStyleNamed(const QString& name)
{
    for (const auto& [text, style] : kBrushStyleNames) {
        if (name == QLatin1String(text))
            return style;
    }
    return ObjectStyle::BrushStyle::Clear;
}

QString BrushStyleName(ObjectStyle::BrushStyle brush)
{
    for (const auto& [text, style] : kBrushStyleNames) {
        if (style == brush)
            return QString::fromLatin1(text);
    }
    return {};
}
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
    connect(m_chrome->Panel3, &ColorSwatch::clicked, this, [this] { ComboBox4Change(); });
    connect(m_chrome->Panel4, &ColorSwatch::clicked, this, [this] { ComboBox4Change(); });
    connect(m_chrome->ComboBox4, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { ComboBox4Change(); });
    connect(m_chrome->ComboBox5, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { ComboBox4Change(); });
    connect(m_chrome->Edit2, qOverload<int>(&QSpinBox::valueChanged), this,
            [this] { ComboBox4Change(); });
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
        ObjectStyle& style = object->style();
        style.fontFamily = FFont.family();
        style.fontSize = std::max(0, FFont.pointSize());
        style.bold = FFont.bold();
        style.italic = FFont.italic();
        style.underline = FFont.underline();
        style.strikeOut = FFont.strikeOut();
        style.penColor = FFontColor;
        view.refresh();
    }
    view.setTool(std::make_unique<ObjectSelectTool>());
    UpdateToolChecks();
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
    const auto apply = [this, objectControls](ObjectStyle& style) {
        style.fontFamily = FFont.family();
        style.fontSize = std::max(0, FFont.pointSize());
        style.bold = FFont.bold();
        style.italic = FFont.italic();
        style.underline = FFont.underline();
        style.strikeOut = FFont.strikeOut();
        style.penColor = m_chrome->Panel3->color();
        style.brushColor = m_chrome->Panel4->color();
        style.brushStyle = BrushStyleNamed(m_chrome->ComboBox5->currentText());
        style.penStyle = static_cast<ObjectStyle::PenStyle>(
            std::clamp(m_chrome->ComboBox4->currentIndex(), 0,
                       static_cast<int>(ObjectStyle::PenStyle::InsideFrame)));
        style.penWidth = m_chrome->Edit2->value();
        // In layer mode "Visible" and "Transparency" show the current layer,
        // not the objects' style.
        if (objectControls)
            style.visible = m_chrome->CheckBox1->isChecked();
        style.textAutoSize = false;
        if (objectControls)
            style.transparency = m_chrome->TrackBar1->value();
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
        m_chrome->Panel3->setColor(style.penColor);
        m_chrome->Panel4->setColor(style.brushColor);
        m_chrome->Edit2->setValue(style.penWidth);
        m_chrome->ComboBox5->setCurrentIndex(
            m_chrome->ComboBox5->findText(BrushStyleName(style.brushStyle)));
        m_chrome->ComboBox4->setCurrentIndex(static_cast<int>(style.penStyle));
        if (!style.fontFamily.isEmpty())
            FFont.setFamily(style.fontFamily);
        if (style.fontSize > 0)
            FFont.setPointSize(style.fontSize);
        FFont.setBold(style.bold);
        FFont.setItalic(style.italic);
        FFont.setUnderline(style.underline);
        FFont.setStrikeOut(style.strikeOut);
        m_chrome->CheckBox1->setChecked(style.visible);
        m_chrome->TrackBar1->setValue(style.transparency);
    }
    FObjectStyleLock = false;
}
