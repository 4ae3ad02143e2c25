/*
 * A modal font picker for texts on the page. The constructor builds and lays out the widgets,
 * fills them from the given TextFont through showFont, and then connects every control to
 * updateSample so the sample label redraws on each change. font reads the controls back into a
 * TextFont. It takes the size from m_size, and it takes the colour from m_color when the colour
 * list has no current entry, so a size of 0 and a colour outside the list pass through unchanged.
 * askFont runs the dialog and returns that font only when OK is chosen.
 */
#include "editor/ui/ObjectFontDialog.h"

#include "i18n/ui/LanguageController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// The sizes offered; any other whole number can be typed.
const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// The sixteen colours a text can take, in the order the list shows them.
struct NamedColor
{
    const char* name;
    QRgb rgb;
};
// Each entry gives the colour list its text and swatch and stores the QColor as item data, which
// showFont looks up with findData and font reads back.
const NamedColor kColors[] = {
    {"Black", 0x000000},  {"Maroon", 0x800000},  {"Green", 0x008000}, {"Olive", 0x808000},
    {"Navy", 0x000080},   {"Purple", 0x800080},  {"Teal", 0x008080},  {"Gray", 0x808080},
    {"Silver", 0xc0c0c0}, {"Red", 0xff0000},     {"Lime", 0x00ff00},  {"Yellow", 0xffff00},
    {"Blue", 0x0000ff},   {"Fuchsia", 0xff00ff}, {"Aqua", 0x00ffff},  {"White", 0xffffff}};
const QSize kColorIcon(16, 12);
const QSize kSampleSize(260, 70);
constexpr int kSamplePointSize = 18; // a text that fills its box shows at this size

// Sets the Qt object name and hands the same pointer back, so a widget can be created, named and
// stored in one expression.
template <typename T> T* withName(T* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

QIcon ColorIcon(const QColor& color)
{
    QPixmap swatch(kColorIcon);
    swatch.fill(color);
    QPainter painter(&swatch);
    painter.setPen(Qt::black);
    // The outline rectangle is one pixel smaller on the right and bottom because drawRect with a
    // one-pixel pen draws one pixel beyond the rectangle's width and height.
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    return QIcon(swatch);
}
} // namespace

ObjectFontDialog::ObjectFontDialog(const TextFont& font, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FontDialog"));
    setWindowTitle(QStringLiteral("Font"));

    lbFontName = withName(new QLabel(QStringLiteral("&Font:"), this), "lbFontName");
    cbFontName = withName(new QFontComboBox(this), "cbFontName");
    // Fonts that scale to any size, as texts on the page need.
    cbFontName->setFontFilters(QFontComboBox::ScalableFonts);
    // The label's mnemonic moves keyboard focus to its buddy, the face list.
    lbFontName->setBuddy(cbFontName);
    lbFontSize = withName(new QLabel(QStringLiteral("&Size:"), this), "lbFontSize");
    cbFontSize = withName(new QComboBox(this), "cbFontSize");
    cbFontSize->setEditable(true);
    for (const int size : kSizes)
        cbFontSize->addItem(QString::number(size));
    // Typed sizes must be whole numbers from 0 to 999; 0 stands for a text that fills its box.
    cbFontSize->lineEdit()->setValidator(new QIntValidator(0, 999, cbFontSize));
    lbFontSize->setBuddy(cbFontSize);
    cbBold = withName(new QCheckBox(QStringLiteral("&Bold"), this), "cbBold");
    cbItalic = withName(new QCheckBox(QStringLiteral("&Italic"), this), "cbItalic");
    cbUnderline = withName(new QCheckBox(QStringLiteral("&Underline"), this), "cbUnderline");
    cbStrikeOut = withName(new QCheckBox(QStringLiteral("Stri&keout"), this), "cbStrikeOut");
    lbColor = withName(new QLabel(QStringLiteral("&Color:"), this), "lbColor");
    cbColor = withName(new QComboBox(this), "cbColor");
    for (const NamedColor& color : kColors)
        cbColor->addItem(ColorIcon(QColor(color.rgb)), QString::fromLatin1(color.name),
                         QColor(color.rgb));
    lbColor->setBuddy(cbColor);
    lbSample = withName(new QLabel(QStringLiteral("Sample"), this), "lbSample");
    imSample = withName(new QLabel(this), "imSample");
    // A fixed size keeps the layout steady however large the shown point size gets.
    imSample->setFixedSize(kSampleSize);
    imSample->setAlignment(Qt::AlignCenter);
    imSample->setFrameStyle(QFrame::Box | QFrame::Sunken);
    imSample->setText(QStringLiteral("AaBbYyZz"));
    imSample->setAccessibleName(QStringLiteral("Sample"));
    lbSample->setBuddy(imSample);
    auto* buttons = withName(
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this), "ButtonBox");

    // The face and size labels sit on row 0 above their controls on row 1.
    auto* grid = new QGridLayout;
    grid->addWidget(lbFontName, 0, 0);
    grid->addWidget(cbFontName, 1, 0);
    grid->addWidget(lbFontSize, 0, 1);
    grid->addWidget(cbFontSize, 1, 1);
    auto* effects = new QVBoxLayout;
    for (QCheckBox* box : {cbBold, cbItalic, cbUnderline, cbStrikeOut})
        effects->addWidget(box);
    effects->addWidget(lbColor);
    effects->addWidget(cbColor);
    effects->addStretch(1);
    auto* sample = new QVBoxLayout;
    sample->addWidget(lbSample);
    sample->addWidget(imSample);
    sample->addStretch(1);
    auto* lower = new QHBoxLayout;
    lower->addLayout(effects);
    // Only the sample column takes spare width, and below that only the lower row takes spare
    // height.
    lower->addLayout(sample, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(lower, 1);
    outer->addWidget(buttons);

    // showFont runs before any connection exists, so filling the controls triggers no updates; the
    // single updateSample at the end draws the first sample.
    showFont(font);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cbFontName, &QFontComboBox::currentFontChanged, this, &ObjectFontDialog::updateSample);
    connect(cbFontSize, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        bool number = false;
        // Text that is not a number, such as an empty field while typing, leaves m_size as it was,
        // but the sample still refreshes.
        const int size = text.toInt(&number);
        if (number)
            m_size = size;
        updateSample();
    });
    for (QCheckBox* box : {cbBold, cbItalic, cbUnderline, cbStrikeOut})
        connect(box, &QCheckBox::toggled, this, &ObjectFontDialog::updateSample);
    connect(cbColor, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ObjectFontDialog::updateSample);
    new LanguageController(this, QStringLiteral("FontDialog"));
    updateSample();
}

void ObjectFontDialog::showFont(const TextFont& font)
{
    // An empty family leaves the face list on whatever font it starts with.
    if (!font.family.isEmpty())
        cbFontName->setCurrentFont(QFont(font.family));
    m_size = font.size;
    // m_size is set directly because no signal is connected yet; setting the edit text only shows
    // the number, and a size of 0 shows as 0.
    cbFontSize->setEditText(QString::number(font.size));
    cbBold->setChecked(font.bold);
    cbItalic->setChecked(font.italic);
    cbUnderline->setChecked(font.underline);
    cbStrikeOut->setChecked(font.strikeOut);
    // A colour that is none of the sixteen stays until another is chosen.
    m_color = font.color;
    // findData gives -1 for a colour that is not in the list, which leaves no current entry, so
    // font falls back to m_color.
    cbColor->setCurrentIndex(cbColor->findData(font.color));
}

TextFont ObjectFontDialog::font() const
{
    TextFont font;
    font.family = cbFontName->currentFont().family();
    font.size = m_size;
    font.bold = cbBold->isChecked();
    font.italic = cbItalic->isChecked();
    font.underline = cbUnderline->isChecked();
    font.strikeOut = cbStrikeOut->isChecked();
    // A listed colour that is selected wins; with no entry selected (index -1), the colour given
    // to showFont comes back unchanged.
    font.color = cbColor->currentIndex() >= 0 ? cbColor->currentData().value<QColor>() : m_color;
    return font;
}

void ObjectFontDialog::updateSample()
{
    const TextFont chosen = font();
    QFont shown(chosen.family);
    // A size of 0 is drawn at kSamplePointSize, so the sample never gets a zero point size.
    shown.setPointSize(chosen.size > 0 ? chosen.size : kSamplePointSize);
    shown.setBold(chosen.bold);
    shown.setItalic(chosen.italic);
    shown.setUnderline(chosen.underline);
    shown.setStrikeOut(chosen.strikeOut);
    imSample->setFont(shown);
    QPalette colours = imSample->palette();
    // Lightness is the HSL value from 0 to 255: White gives 255 and gets a grey backing, while
    // Silver (192) and Yellow (127) stay on white.
    colours.setColor(QPalette::WindowText, chosen.color);
    // A white text shows on grey.
    colours.setColor(QPalette::Window, chosen.color.lightness() > 200 ? Qt::gray : Qt::white);
    // Without auto-fill the label would not paint its Window colour, and the grey or white backing
    // would never show.
    imSample->setAutoFillBackground(true);
    imSample->setPalette(colours);
}

std::optional<TextFont> ObjectFontDialog::askFont(QWidget* parent, const TextFont& font)
{
    // The dialog lives on the stack, and its font is read after exec returns but before it is
    // destroyed.
    ObjectFontDialog dialog(font, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.font();
}
