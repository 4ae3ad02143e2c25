/*
 * Builds everything around the page of an editor window and names each part so that later code can
 * find it. The constructor calls the create steps, which make the widgets without any texts. It
 * then calls setBuiltInTexts, which looks each name of kTexts up in the window, sets its caption
 * and hint, and refills the list boxes. Every command is fetched from EditorActions by name, so
 * one QAction can appear in a toolbar, the main menu and the context menus at once.
 * applyDefaultDockSizes is separate from construction and is called later.
 */
#include "editor/ui/EditorWindowChrome.h"

#include "editor/core/LayerOperations.h"
#include "editor/ui/ColorSwatch.h"
#include "editor/ui/EditorActions.h"
#include "editor/ui/FaxNumberBox.h"
#include "editor/ui/PageView.h"
#include "editor/ui/StampList.h"
#include "editor/ui/ThumbnailList.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>
#include <vector>

namespace {
// The texts of the chrome by object name: caption (title, label text) and
// hint. Toggle entries of the "Toolbars" menu follow the window titles.
struct ChromeText
{
    // Looked up with findChild anywhere below the window, so it must match an object name given by
    // withName; an entry whose name is not found is skipped.
    const char* name;
    // An empty caption or hint leaves that text of the object untouched, so an entry can set only
    // one of the two, as the check box entries with a hint and no caption do.
    const char* caption;
    const char* hint;
};

// Applied in this order by setBuiltInTexts; the same entry works for a menu, label, button, action
// or toolbar, because applyCaption picks the setter from the object's type.
const ChromeText kTexts[] = {
    {"TBToolbar1", "Main menu", ""},
    {"TBToolbar2", "File", ""},
    {"TBToolWindow4", "Fax Send", ""},
    {"TBToolWindow3", "Zoom", ""},
    {"TBToolbar5", "Font", ""},
    {"TBToolbar4", "Selections & Objects", ""},
    {"TBToolWindow6", "Color & Style", ""},
    {"TBToolWindow5", "Stamps", ""},
    {"TBToolWindow1", "Preview", ""},
    {"TBToolWindow2", "Layers", ""},
    {"TBItem39", "...", ""},
    {"lbFaxNumber", "Phone number: ", "Enter phone number as:\n123456 (My Favorite Client)"},
    {"cbFaxNumber", "", "Phone number"},
    {"cbPrintCopy", "", "Make copy to printer"},
    {"lbZoom", "Zoom: ", ""},
    {"lbPenColor", "Pen color:", ""},
    {"Panel3", "", "Pen color"},
    {"lbBrushColor", "Brush color:", ""},
    {"Panel4", "", "Brush color"},
    {"lbPenStyle", "Pen style:", ""},
    {"ComboBox4", "", "Pen style"},
    {"lbPenWidth", "Pen Width:", ""},
    {"Edit2", "", "Pen Width"},
    {"lbBrushStyle", "Brush style:", ""},
    {"ComboBox5", "", "Brush style"},
    {"CheckBox1", "Visible", ""},
    {"CheckBox3", "Cropped", ""},
    {"CheckBox5", "Visible Box", ""},
    {"CheckBox6", "Locked", ""},
    {"CheckBox10", "Layer Mask", ""},
    {"lbTransparency", "Transparency", ""},
    {"lbOperation", "Operation", ""},
    {"CheckBox4", "Magnify layer", ""},
    {"lbMagnification", "Magnification", ""},
    {"lbMagnifyStyle", "Magnify Style", ""},
    {"lbMagnifySource", "Magnify Source", ""},
    {"CheckBox8", "Selectable", ""},
    {"CheckBox2", "Moveable", ""},
    {"CheckBox7", "Sizeable", ""},
    {"lbBegShape", "BegShape:", ""},
    {"lbEndShape", "EndShape:", ""},
    {"lbAngle", "Angle", ""},
    {"lbAlignment", "Alignment", ""},
    {"menuFile", "&File", ""},
    {"menuView", "&View", ""},
    {"menuToolbars", "Toolbars", "Toolbars show\\hide"},
    {"menuOperations", "O&perations", ""},
    {"menuOptions", "&Options", ""},
    {"TBSubmenuItem4", "Language", ""},
    {"menuHelp", "&Help", ""},
};

// Tabs of the layer and object properties, in order.
const char* const kPropertyTabs[] = {"General", "Effects", "Magnify layer", "Line", "Font"};

// Entries of the style lists; the settings keep the list position.
const char* const kPenStyles[] = {"Solid",      "Dash",  "Dot",        "DashDot",
                                  "DashDotDot", "Clear", "InsideFrame"};
const char* const kBrushStyles[] = {"Solid", "Clear",     "BDiagonal",  "FDiagonal",
                                    "Cross", "DiagCross", "Horizontal", "Vertical"};

// Line ends and text alignments, in the order of the objects' own values.
const char* const kLineEnds[] = {"None", "INArrow", "OUTArrow"};
const char* const kAlignments[] = {"LeftJustify", "RightJustify", "Center", "Justify"};

// Filled into ComboBox1 and ComboBox3 of the "Magnify layer" tab by setBuiltInTexts, keeping the
// selected position across refills.
const char* const kMagnifyStyles[] = {"Rectangle", "Ellipse"};
const char* const kMagnifySources[] = {"Background", "Canvas"};

// Default sizes of the tool windows' client areas.
constexpr QSize kFaxSendClient(408, 23);
// Only the toolbar's minimum; the default width of 408 serves just to give the number box its
// minimum, 408 / 2 = 204 pixels.
constexpr QSize kFaxSendMinimum(140, 23);
// Only the width is used: the zoom slider gets what the label's size hint leaves of 190, e.g. 145
// pixels beside a 45-pixel label.
constexpr QSize kZoomClient(190, 23);
// Read by applyDefaultDockSizes: the heights share the left column between Stamps and Preview as
// 126 to 214, and the widths set Preview against Layers as 213 to 166.
constexpr QSize kStampsClient(213, 126);
constexpr QSize kPreviewClient(213, 214);
constexpr QSize kLayersClient(166, 350);
// Least width of each of the two status bar labels.
constexpr int kStatusPanelWidth = 50;

// QMenu, QLabel and QAbstractButton are tested before QWidget because each of them is a widget too
// and shows its own text rather than a window title. Any other widget, such as a toolbar or dock,
// gets the caption as its window title, which its toggle action also shows. An object of none of
// these types is left as it is.
void applyCaption(QObject* object, const QString& caption)
{
    if (auto* menu = qobject_cast<QMenu*>(object))
        menu->setTitle(caption);
    else if (auto* label = qobject_cast<QLabel*>(object))
        label->setText(caption);
    else if (auto* button = qobject_cast<QAbstractButton*>(object))
        button->setText(caption);
    else if (auto* action = qobject_cast<QAction*>(object)) {
        action->setText(caption);
        // A button would drop a trailing "..." from the text it shows.
        action->setIconText(caption);
    } else if (auto* widget = qobject_cast<QWidget*>(object))
        widget->setWindowTitle(caption);
}

// A menu's hint goes on its menuAction, the item the menu bar or parent menu shows, as tooltip and
// as status tip, the text the window's status bar shows while the item is hovered. Other actions
// and widgets get only a tooltip.
void SetHint(QObject* object, const QString& hint)
{
    if (auto* menu = qobject_cast<QMenu*>(object)) {
        menu->menuAction()->setToolTip(hint);
        menu->menuAction()->setStatusTip(hint);
    } else if (auto* action = qobject_cast<QAction*>(object)) {
        action->setToolTip(hint);
    } else if (auto* widget = qobject_cast<QWidget*>(object)) {
        widget->setToolTip(hint);
    }
}

// Replaces all entries yet keeps the chosen position, so a refill with other texts for the same
// positions leaves the choice as it was. If the list was empty, kept is -1 and the list ends with
// nothing chosen.
void FillList(QComboBox* list, const char* const* entries, size_t count)
{
    const int kept = list->currentIndex();
    // With signals blocked, neither the clear, the first addItem that selects entry 0, nor the
    // restored index reaches any handler, so a refill never looks like a choice by the user.
    const QSignalBlocker quiet(list);
    list->clear();
    for (size_t i = 0; i < count; ++i)
        list->addItem(QString::fromLatin1(entries[i]));
    list->setCurrentIndex(kept);
}

// "Pen Width": any whole number typed is taken as it stands, but the arrows
// step from 1 upwards only.
class PenWidthBox : public QSpinBox
{
public:
    explicit PenWidthBox(QWidget* parent) : QSpinBox(parent)
    {
        // The full int range keeps a typed width from being clamped; only stepEnabled below limits
        // the arrows.
        setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    }

    // As wide as a box for widths up to four digits: the full range would
    // make it as wide as the largest integer.
    QSize sizeHint() const override { return narrowed(QSpinBox::sizeHint()); }
    QSize minimumSizeHint() const override { return narrowed(QSpinBox::minimumSizeHint()); }

protected:
    // Stepping down is refused at 1 or below, so the down arrow stops at 1. After a typed 0 or
    // negative value only the up arrow works, and it steps towards 1. Stepping up is left as the
    // base class decides.
    StepEnabled stepEnabled() const override
    {
        StepEnabled enabled = QSpinBox::stepEnabled();
        if (value() <= 1)
            enabled &= ~StepDownEnabled;
        return enabled;
    }

private:
    // QSpinBox sizes itself for the text of its range's ends. The minimum, with its sign, is the
    // longest text of the int range, so its width is taken off and the width of "9999" put in its
    // place.
    QSize narrowed(QSize hint) const
    {
        const QFontMetrics metrics(font());
        hint.rwidth() -= metrics.horizontalAdvance(QString::number(minimum())) -
                         metrics.horizontalAdvance(QStringLiteral("9999"));
        return hint;
    }
};

// Sets the object name and hands the same object back, so a widget can be created, named and
// stored in a member in one expression.
template <typename T> T* withName(T* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}
} // namespace

EditorWindowChrome::EditorWindowChrome(QMainWindow& window, EditorActions& actions)
    : QObject(&window), m_window(window), m_actions(actions)
{
    // The order matters: the menu needs the toolbars and docks for their toggle actions, the
    // context menus need the lists and page view, and the texts need every named object and list
    // box.
    createCentralView();
    createToolbars();
    createDocks();
    createMainMenu();
    createContextMenus();
    createStatusBar();
    setBuiltInTexts();
}

// Overwrites texts only and keeps list positions, so it can run again over a chrome that is
// already set up.
void EditorWindowChrome::setBuiltInTexts()
{
    for (const ChromeText& text : kTexts) {
        QObject* object = m_window.findChild<QObject*>(QString::fromLatin1(text.name));
        if (!object)
            continue;
        // Testing the first character skips an empty caption or hint; see ChromeText.
        if (*text.caption)
            applyCaption(object, QString::fromUtf8(text.caption));
        if (*text.hint)
            SetHint(object, QString::fromUtf8(text.hint));
    }
    // Tab texts are reset by position from the array the tabs were created from in createDocks.
    for (int i = 0; i < pcSelLayer->count(); ++i)
        pcSelLayer->setTabText(i, QString::fromLatin1(kPropertyTabs[i]));
    FillList(ComboBox4, kPenStyles, std::size(kPenStyles));
    FillList(ComboBox5, kBrushStyles, std::size(kBrushStyles));
    FillList(ComboBox1, kMagnifyStyles, std::size(kMagnifyStyles));
    FillList(ComboBox3, kMagnifySources, std::size(kMagnifySources));
    FillList(ComboBox15, kLineEnds, std::size(kLineEnds));
    FillList(ComboBox16, kLineEnds, std::size(kLineEnds));
    FillList(ComboBox7, kAlignments, std::size(kAlignments));
    // The operation names come from LayerOperations in its own order, so a position in ComboBox2
    // is the same position in that list; the vector only lines up the name pointers for FillList.
    std::vector<const char*> operations;
    for (const LayerOperation& operation : LayerOperations())
        operations.push_back(operation.name);
    FillList(ComboBox2, operations.data(), operations.size());
}

void EditorWindowChrome::createCentralView()
{
    // The panel carries the page view without margins and becomes the central widget, which the
    // window then owns.
    auto* panel = withName(new QWidget(&m_window), "Panel1");
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    ImageEnView1 = withName(new PageView(panel), "ImageEnView1");
    layout->addWidget(ImageEnView1);
    m_window.setCentralWidget(panel);
}

// Every bar starts in the top area; allowed only limits where the user may later drag it.
QToolBar* EditorWindowChrome::addToolBar(const char* name, Qt::ToolBarAreas allowed)
{
    auto* bar = withName(new QToolBar(&m_window), name);
    bar->setAllowedAreas(allowed);
    // A toolbar dragged out could not be put back there in the next window:
    // Qt floats toolbars only by hand, never from a stored layout.
    bar->setFloatable(false);
    // Which row the bar joins depends on the breaks createToolbars inserts between the calls.
    m_window.addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

QLabel* EditorWindowChrome::addLabel(QToolBar* bar, const char* name)
{
    auto* label = withName(new QLabel(bar), name);
    bar->addWidget(label);
    return label;
}

void EditorWindowChrome::createToolbars()
{
    const Qt::ToolBarAreas topOrBottom = Qt::TopToolBarArea | Qt::BottomToolBarArea;

    // Row 0: the main menu, stretched over the whole width.
    TBToolbar1 = addToolBar("TBToolbar1", topOrBottom);
    mainMenu = withName(new QMenuBar(TBToolbar1), "mainMenu");
    // The menu bar stays inside its toolbar even on platforms that would otherwise move it to a
    // global menu bar.
    mainMenu->setNativeMenuBar(false);
    // Expanding lets the menu bar fill the row it has to itself.
    mainMenu->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    TBToolbar1->addWidget(mainMenu);
    // The menu bar cannot be hidden: without it no command could show it again.
    TBToolbar1->toggleViewAction()->setVisible(false);
    // Ends row 0, so the File bar starts a new row.
    m_window.addToolBarBreak(Qt::TopToolBarArea);

    // Row 1: File, Fax Send, Zoom, Font.
    TBToolbar2 = addToolBar("TBToolbar2", topOrBottom);
    TBToolbar2->addAction(m_actions.action("acFileOpen"));
    TBToolbar2->addAction(m_actions.action("acFileSave"));
    TBToolbar2->addAction(m_actions.action("acPrint"));
    // Created here, between File and Font, so that both bars sit in row 1 in that order.
    createFaxSendWindow();
    createZoomWindow();
    TBToolbar5 = addToolBar("TBToolbar5", topOrBottom);
    TBToolbar5->addAction(m_actions.action("acFontSel"));
    TBToolbar5->addAction(m_actions.action("acFontStretch"));
    // Ends row 1; the next two bars share row 2.
    m_window.addToolBarBreak(Qt::TopToolBarArea);

    // Row 2: Selections & Objects, Color & Style.
    TBToolbar4 = addToolBar("TBToolbar4", topOrBottom);
    TBToolbar4->addAction(m_actions.action("acSelLayers"));
    TBToolbar4->addSeparator();
    TBToolbar4->addAction(m_actions.action("acSelObjects"));
    TBToolbar4->addAction(m_actions.action("acSelRectangle"));
    TBToolbar4->addAction(m_actions.action("acSelPolygon"));
    TBToolbar4->addSeparator();
    // Put Memo stays hidden with its action, wherever its buttons sit.
    TBToolbar4->addAction(m_actions.action("acPutMemo"));
    TBToolbar4->addAction(m_actions.action("acPutBox"));
    TBToolbar4->addAction(m_actions.action("acPutEllipse"));
    TBToolbar4->addAction(m_actions.action("acPutText"));
    TBToolbar4->addAction(m_actions.action("acPutPolyline"));
    // No break follows, so Color & Style joins row 2 after Selections & Objects.
    createColorStyleWindow();
}

void EditorWindowChrome::createFaxSendWindow()
{
    // Unlike the other toolbars, Fax Send may be docked on any side of the window.
    TBToolWindow4 = addToolBar("TBToolWindow4", Qt::AllToolBarAreas);
    TBToolWindow4->setMinimumSize(kFaxSendMinimum);
    lbFaxNumber = addLabel(TBToolWindow4, "lbFaxNumber");
    cbFaxNumber = withName(new FaxNumberBox(TBToolWindow4), "cbFaxNumber");
    // The box keeps at least 204 pixels, half the default width; Expanding lets it take any width
    // beyond that.
    cbFaxNumber->setMinimumWidth(kFaxSendClient.width() / 2);
    cbFaxNumber->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    TBToolWindow4->addWidget(cbFaxNumber);
    cbPrintCopy = withName(new QCheckBox(TBToolWindow4), "cbPrintCopy");
    TBToolWindow4->addWidget(cbPrintCopy);

    // The "Send Fax" group: the send button with image and text, and "..."
    // for the additional parameters.
    TBToolWindow4->addSeparator();
    QAction* send = m_actions.action("acSendFax");
    TBToolWindow4->addAction(send);
    // The button for an action exists only after addAction; its tool button is fetched so that
    // this one button shows its text beside the icon while the other buttons keep the default
    // style.
    if (auto* button = qobject_cast<QToolButton*>(TBToolWindow4->widgetForAction(send)))
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // An action of its own, owned by the window and placed after the send button; its caption
    // "..." is set by setBuiltInTexts.
    TBItem39 = withName(new QAction(&m_window), "TBItem39");
    TBToolWindow4->addAction(TBItem39);
}

void EditorWindowChrome::createZoomWindow()
{
    TBToolWindow3 = addToolBar("TBToolWindow3", Qt::TopToolBarArea | Qt::BottomToolBarArea);
    lbZoom = addLabel(TBToolWindow3, "lbZoom");
    TrackBar2 = withName(new QSlider(Qt::Horizontal, TBToolWindow3), "TrackBar2");
    TrackBar2->setRange(kZoomMin, kZoomMax);
    TrackBar2->setTickInterval(kZoomTickInterval);
    TrackBar2->setTickPosition(QSlider::TicksAbove);
    TrackBar2->setValue(kZoomInitial);
    // The label is created first so that its size hint can be taken off the default width: with a
    // 45-pixel label the slider is fixed at 190 − 45 = 145 pixels.
    TrackBar2->setFixedWidth(kZoomClient.width() - lbZoom->sizeHint().width());
    TBToolWindow3->addWidget(TrackBar2);
}

void EditorWindowChrome::createColorStyleWindow()
{
    TBToolWindow6 = addToolBar("TBToolWindow6", Qt::TopToolBarArea | Qt::BottomToolBarArea);
    // The labels are not kept in members; setBuiltInTexts finds them by name.
    addLabel(TBToolWindow6, "lbPenColor");
    Panel3 = withName(new ColorSwatch(TBToolWindow6), "Panel3");
    TBToolWindow6->addWidget(Panel3);
    addLabel(TBToolWindow6, "lbBrushColor");
    Panel4 = withName(new ColorSwatch(TBToolWindow6), "Panel4");
    TBToolWindow6->addWidget(Panel4);
    addLabel(TBToolWindow6, "lbPenStyle");
    ComboBox4 = withName(new QComboBox(TBToolWindow6), "ComboBox4");
    TBToolWindow6->addWidget(ComboBox4);
    addLabel(TBToolWindow6, "lbPenWidth");
    Edit2 = withName(new PenWidthBox(TBToolWindow6), "Edit2");
    // Starts at 1, the lowest value the arrows step down to.
    Edit2->setValue(1);
    TBToolWindow6->addWidget(Edit2);
    addLabel(TBToolWindow6, "lbBrushStyle");
    ComboBox5 = withName(new QComboBox(TBToolWindow6), "ComboBox5");
    TBToolWindow6->addWidget(ComboBox5);
    // The lists take the width of their longest entry in the language in
    // force, not the one of the language they were first shown in.
    for (QComboBox* list : {ComboBox4, ComboBox5})
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

QDockWidget* EditorWindowChrome::addDock(const char* name, QWidget* content,
                                         Qt::DockWidgetArea area)
{
    // Every dock may sit only on the left or right; area only chooses the side it starts on. The
    // window takes over the dock and the dock its content.
    auto* dock = withName(new QDockWidget(&m_window), name);
    dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    dock->setWidget(content);
    m_window.addDockWidget(area, dock);
    return dock;
}

void EditorWindowChrome::createDocks()
{
    // The lists are made without a parent; setWidget in addDock gives them the dock as parent.
    imvStamps = withName(new StampList(ThumbnailLook::stamps()), "imvStamps");
    TBToolWindow5 = addDock("TBToolWindow5", imvStamps, Qt::LeftDockWidgetArea);

    imvDoc = withName(new ThumbnailList(ThumbnailLook::pages()), "imvDoc");
    TBToolWindow1 = addDock("TBToolWindow1", imvDoc, Qt::LeftDockWidgetArea);
    // Puts Preview below Stamps in the left area rather than as a tab beside it.
    m_window.splitDockWidget(TBToolWindow5, TBToolWindow1, Qt::Vertical);

    auto* layersPanel = withName(new QWidget, "Panel2");
    auto* layout = new QVBoxLayout(layersPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    imvLayers = withName(new ThumbnailList(ThumbnailLook::layers(), layersPanel), "imvLayers");
    // Stretch 1 gives the layer list all the height that the property tabs do not take.
    layout->addWidget(imvLayers, 1);
    pcSelLayer = withName(new QTabWidget(layersPanel), "pcSelLayer");
    // One empty page per caption; createLayerTabs fills the pages by index 0 to 4, so that order
    // and the order of kPropertyTabs must agree.
    for (const char* tab : kPropertyTabs)
        pcSelLayer->addTab(new QWidget(pcSelLayer), QString::fromLatin1(tab));
    // Five captions side by side need twice the panel's width; down its side
    // every one shows in full, in every language.
    pcSelLayer->setTabPosition(QTabWidget::West);
    // No scrolling tabs: the panel grows to show them all, and follows
    // their length after a language switch.
    pcSelLayer->tabBar()->setUsesScrollButtons(false);
    layout->addWidget(pcSelLayer);
    createLayerTabs();
    // The Layers dock starts on the right, opposite the two docks on the left.
    TBToolWindow2 = addDock("TBToolWindow2", layersPanel, Qt::RightDockWidgetArea);
}

void EditorWindowChrome::createLayerTabs()
{
    // Labels are the buddies of their controls, which gives each control its
    // accessible name in the language in force.
    auto labelled = [](QFormLayout* form, QLabel* label, QWidget* control) {
        label->setBuddy(control);
        form->addRow(label);
        form->addRow(control);
    };

    // "General" lists its check boxes in one column; the stretch added below keeps them together
    // at the top.
    QWidget* general = pcSelLayer->widget(0);
    auto* generalLayout = new QVBoxLayout(general);
    CheckBox1 = withName(new QCheckBox(general), "CheckBox1");
    CheckBox3 = withName(new QCheckBox(general), "CheckBox3");
    CheckBox5 = withName(new QCheckBox(general), "CheckBox5");
    CheckBox6 = withName(new QCheckBox(general), "CheckBox6");
    CheckBox10 = withName(new QCheckBox(general), "CheckBox10");
    CheckBox8 = withName(new QCheckBox(general), "CheckBox8");
    CheckBox2 = withName(new QCheckBox(general), "CheckBox2");
    CheckBox7 = withName(new QCheckBox(general), "CheckBox7");
    // The layer flags come first, then the three that only objects use.
    for (QCheckBox* box :
         {CheckBox1, CheckBox3, CheckBox5, CheckBox6, CheckBox10, CheckBox8, CheckBox2, CheckBox7})
        generalLayout->addWidget(box);
    generalLayout->addStretch(1);

    QWidget* effects = pcSelLayer->widget(1);
    auto* effectsLayout = new QFormLayout(effects);
    lbTransparency = withName(new QLabel(effects), "lbTransparency");
    TrackBar1 = withName(new QSlider(Qt::Horizontal, effects), "TrackBar1");
    // The slider starts at Layer::kOpaque, the upper end of its range.
    TrackBar1->setRange(0, Layer::kOpaque);
    TrackBar1->setTickInterval(kTransparencyTickInterval);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setValue(Layer::kOpaque);
    labelled(effectsLayout, lbTransparency, TrackBar1);
    lbOperation = withName(new QLabel(effects), "lbOperation");
    ComboBox2 = withName(new QComboBox(effects), "ComboBox2");
    labelled(effectsLayout, lbOperation, ComboBox2);

    QWidget* magnify = pcSelLayer->widget(2);
    auto* magnifyLayout = new QFormLayout(magnify);
    CheckBox4 = withName(new QCheckBox(magnify), "CheckBox4");
    // The check box has a row of its own, without a label.
    magnifyLayout->addRow(CheckBox4);
    lbMagnification = withName(new QLabel(magnify), "lbMagnification");
    TrackBar3 = withName(new QSlider(Qt::Horizontal, magnify), "TrackBar3");
    // No value is set, so the slider starts at 0, the lower end of its range.
    TrackBar3->setRange(0, kMagnificationMax);
    TrackBar3->setTickInterval(kMagnificationTickInterval);
    TrackBar3->setTickPosition(QSlider::TicksBelow);
    labelled(magnifyLayout, lbMagnification, TrackBar3);
    lbMagnifyStyle = withName(new QLabel(magnify), "lbMagnifyStyle");
    ComboBox1 = withName(new QComboBox(magnify), "ComboBox1");
    labelled(magnifyLayout, lbMagnifyStyle, ComboBox1);
    lbMagnifySource = withName(new QLabel(magnify), "lbMagnifySource");
    ComboBox3 = withName(new QComboBox(magnify), "ComboBox3");
    labelled(magnifyLayout, lbMagnifySource, ComboBox3);

    QWidget* line = pcSelLayer->widget(3);
    auto* lineLayout = new QFormLayout(line);
    lbBegShape = withName(new QLabel(line), "lbBegShape");
    ComboBox15 = withName(new QComboBox(line), "ComboBox15");
    labelled(lineLayout, lbBegShape, ComboBox15);
    lbEndShape = withName(new QLabel(line), "lbEndShape");
    ComboBox16 = withName(new QComboBox(line), "ComboBox16");
    labelled(lineLayout, lbEndShape, ComboBox16);

    QWidget* font = pcSelLayer->widget(4);
    auto* fontLayout = new QFormLayout(font);
    lbAngle = withName(new QLabel(font), "lbAngle");
    Edit6 = withName(new QSpinBox(font), "Edit6");
    Edit6->setRange(-kAngleLimit, kAngleLimit);
    // Only the arrows change the angle.
    Edit6->findChild<QLineEdit*>()->setReadOnly(true);
    labelled(fontLayout, lbAngle, Edit6);
    lbAlignment = withName(new QLabel(font), "lbAlignment");
    ComboBox7 = withName(new QComboBox(font), "ComboBox7");
    labelled(fontLayout, lbAlignment, ComboBox7);
}

// Meant to run after the window has its size, since resizeDocks shares space the window already
// has.
void EditorWindowChrome::applyDefaultDockSizes()
{
    // Only the proportions of the side docks can be set; the page view takes
    // the rest. The stamps sit small above the larger page list.
    m_window.resizeDocks({TBToolWindow5, TBToolWindow1},
                         {kStampsClient.height(), kPreviewClient.height()}, Qt::Vertical);
    // The first list holds Preview for the whole left column, which it now shares with Stamps, so
    // this call sets the left column against the Layers dock as 213 to 166.
    m_window.resizeDocks({TBToolWindow1, TBToolWindow2},
                         {kPreviewClient.width(), kLayersClient.width()}, Qt::Horizontal);
}

void EditorWindowChrome::createMainMenu()
{
    // Every menu starts with an empty title; setBuiltInTexts sets it later by object name, with &
    // marking the letter of the shortcut.
    menuFile = withName(mainMenu->addMenu(QString()), "menuFile");
    menuFile->addAction(m_actions.action("acFileOpen"));
    menuFile->addAction(m_actions.action("acFileSave"));
    menuFile->addAction(m_actions.action("acPrint"));
    menuFile->addSeparator();
    menuFile->addAction(m_actions.action("acFileExit"));

    menuView = withName(mainMenu->addMenu(QString()), "menuView");
    menuView->addAction(m_actions.action("acViewShowLayersBox"));
    menuView->addAction(m_actions.action("acViewBestQuality"));
    menuView->addAction(m_actions.action("acViewAlphaChannel"));
    menuView->addAction(m_actions.action("acViewAspectRatio"));
    menuView->addAction(m_actions.action("acViewShowAsFax"));
    // The toggle actions show the window titles of their toolbars and docks, so the entries follow
    // captions set later. The main menu's own toolbar has no entry, and its toggle action is
    // hidden in createToolbars.
    menuToolbars = withName(menuView->addMenu(QString()), "menuToolbars");
    for (QToolBar* bar :
         {TBToolbar2, TBToolWindow4, TBToolWindow3, TBToolbar4, TBToolWindow6, TBToolbar5})
        menuToolbars->addAction(bar->toggleViewAction());
    for (QDockWidget* dock : {TBToolWindow5, TBToolWindow1, TBToolWindow2})
        menuToolbars->addAction(dock->toggleViewAction());

    menuOperations = withName(mainMenu->addMenu(QString()), "menuOperations");
    menuOperations->addAction(m_actions.action("acOperUndo"));
    menuOperations->addAction(m_actions.action("acOperCut"));
    menuOperations->addAction(m_actions.action("acOperCopy"));
    menuOperations->addAction(m_actions.action("acOperPaste"));
    menuOperations->addSeparator();
    menuOperations->addAction(m_actions.action("acOperDel"));

    menuOptions = withName(mainMenu->addMenu(QString()), "menuOptions");
    menuOptions->addAction(m_actions.action("acOptions"));
    TBSubmenuItem4 = withName(menuOptions->addMenu(QString()), "TBSubmenuItem4");

    menuHelp = withName(mainMenu->addMenu(QString()), "menuHelp");
    menuHelp->addAction(m_actions.action("acHelp"));
    menuHelp->addSeparator();
    menuHelp->addAction(m_actions.action("acAbout"));
}

// Actions are shared rather than copied, so acOperDel, for one, is the same QAction in all four
// menus, and enabling or disabling it changes every menu at once.
void EditorWindowChrome::createContextMenus()
{
    layerMenu = withName(new QMenu(&m_window), "TBPopupMenu1");
    layerMenu->addAction(m_actions.action("acLayerAdd"));
    layerMenu->addAction(m_actions.action("acLayerIns"));
    layerMenu->addAction(m_actions.action("acOperDel"));
    layerMenu->addAction(m_actions.action("acLayersLoad"));
    layerMenu->addAction(m_actions.action("acLayersSaveAsStamp"));
    layerMenu->addSeparator();
    layerMenu->addAction(m_actions.action("acLayerUp"));
    layerMenu->addAction(m_actions.action("acLayerDown"));
    layerMenu->addSeparator();
    layerMenu->addAction(m_actions.action("acLayerMerge"));
    layerMenu->addAction(m_actions.action("acLayerRotate"));
    // The menus go on the lists and the page view, so these must already exist, which the
    // constructor's order ensures.
    imvLayers->setContextMenu(layerMenu);

    pageMenu = withName(new QMenu(&m_window), "pageMenu");
    pageMenu->addAction(m_actions.action("acOperDel"));
    imvDoc->setContextMenu(pageMenu);

    stampMenu = withName(new QMenu(&m_window), "stampMenu");
    stampMenu->addAction(m_actions.action("acFileAddStamps"));
    stampMenu->addSeparator();
    stampMenu->addAction(m_actions.action("acOperDel"));
    imvStamps->setContextMenu(stampMenu);

    viewMenu = withName(new QMenu(&m_window), "viewMenu");
    viewMenu->addAction(m_actions.action("acOperCut"));
    viewMenu->addAction(m_actions.action("acOperCopy"));
    viewMenu->addAction(m_actions.action("acOperPaste"));
    viewMenu->addSeparator();
    viewMenu->addAction(m_actions.action("acOperDel"));
    viewMenu->addAction(m_actions.action("acLayerRotate"));
    ImageEnView1->setContextMenu(viewMenu);
}

void EditorWindowChrome::createStatusBar()
{
    auto* bar = withName(new QStatusBar(&m_window), "sbMain");
    sbMainPanel0 = withName(new QLabel(bar), "sbMainPanel0");
    sbMainPanel0->setMinimumWidth(kStatusPanelWidth);
    sbMainPanel1 = withName(new QLabel(bar), "sbMainPanel1");
    sbMainPanel1->setMinimumWidth(kStatusPanelWidth);
    bar->addWidget(sbMainPanel0);
    // Stretch 1 makes the second panel take the spare width; the first keeps its 50 pixels at
    // least.
    bar->addWidget(sbMainPanel1, 1);
    m_window.setStatusBar(bar);
}
