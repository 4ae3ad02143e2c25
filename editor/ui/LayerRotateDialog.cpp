/*
 * Asks for the angle by which to turn a layer picture and shows a preview of the turned picture.
 * askAngle builds the dialog, runs it modally, and returns the angle on OK or nothing on Cancel.
 * The picture is shrunk once to at most 300 pixels a side, so a 1200 × 600 picture becomes 300 ×
 * 150. Each preview turns that small copy, fits the result into the preview square and draws it on
 * a chequer board. While "Lock preview" is checked, every change of angle redraws the preview at
 * once; otherwise only the Preview button does.
 */
#include "editor/ui/LayerRotateDialog.h"

#include "editor/core/LayerRotation.h"
#include "editor/ui/ThumbnailImage.h"
#include "i18n/ui/LanguageController.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr int kPreviewSide = 300;
// The logical DPI for which kDefaultWidth and kDefaultHeight are given; at 144 DPI the dialog
// starts 1.5 times as large.
constexpr double kScreenDpi = 96.0;

template <typename T> T* withName(T* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// The turned picture on a chequer board, so that its transparent corners
// show as such.
QImage OnChequerBoard(const QImage& picture)
{
    // RGB32 has no alpha, so the board is opaque and the picture's transparent parts show the
    // squares beneath.
    QImage board(picture.size(), QImage::Format_RGB32);
    QPainter painter(&board);
    constexpr int kSquare = 8;
    for (int y = 0; y < board.height(); y += kSquare)
        for (int x = 0; x < board.width(); x += kSquare)
            painter.fillRect(x, y, kSquare, kSquare,
                             ((x + y) / kSquare) % 2 ? QColor(0xcc, 0xcc, 0xcc) : Qt::white);
    painter.drawImage(0, 0, picture);
    return board;
}
} // namespace

LayerRotateDialog::LayerRotateDialog(const QImage& picture, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LayerRotateForm"));
    setWindowTitle(QStringLiteral("Rotate Layer"));
    setSizeGripEnabled(true);
    // Turning the small picture keeps the preview immediate for any layer;
    // a black-and-white picture stays crisp as the real turn will be.
    m_small = picture.width() > kPreviewSide || picture.height() > kPreviewSide
                  ? picture.scaled(QSize(kPreviewSide, kPreviewSide), Qt::KeepAspectRatio,
                                   IsBilevelPicture(picture) ? Qt::FastTransformation
                                                             : Qt::SmoothTransformation)
                  : picture;

    lbAngle = withName(new QLabel(QStringLiteral("Angle:"), this), "lbAngle");
    edAngle = withName(new QDoubleSpinBox(this), "edAngle");
    edAngle->setRange(-kMaxAngle, kMaxAngle);
    // One decimal is kept, so a typed 45.27 becomes 45.3, and angle() returns that rounded value.
    edAngle->setDecimals(1);
    edAngle->setSuffix(QStringLiteral("\u00b0"));
    lbAngle->setBuddy(edAngle);
    btRotate90 = withName(new QPushButton(QStringLiteral("90\u00b0"), this), "btRotate90");
    btRotate180 = withName(new QPushButton(QStringLiteral("180\u00b0"), this), "btRotate180");
    btRotate270 = withName(new QPushButton(QStringLiteral("270\u00b0"), this), "btRotate270");
    cbLockPreview = withName(new QCheckBox(QStringLiteral("Lock preview"), this), "cbLockPreview");
    // Checked before the toggled connection exists, so its handler does not run for this; the
    // Preview button is disabled by hand further down.
    cbLockPreview->setChecked(true);
    btPreview = withName(new QPushButton(QStringLiteral("Preview"), this), "btPreview");
    imPreview = withName(new QLabel(this), "imPreview");
    imPreview->setAlignment(Qt::AlignCenter);
    imPreview->setMinimumSize(kPreviewSide / 2, kPreviewSide / 2);
    imPreview->setAccessibleName(QStringLiteral("Preview"));
    auto* buttons = withName(
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this), "ButtonBox");

    auto* controls = new QVBoxLayout;
    controls->addWidget(lbAngle);
    controls->addWidget(edAngle);
    for (QPushButton* quick : {btRotate90, btRotate180, btRotate270})
        controls->addWidget(quick);
    controls->addSpacing(12);
    controls->addWidget(cbLockPreview);
    controls->addWidget(btPreview);
    controls->addStretch(1);
    auto* main = new QHBoxLayout;
    main->addWidget(imPreview, 1);
    main->addLayout(controls);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(main, 1);
    outer->addWidget(buttons);

    connect(edAngle, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &LayerRotateDialog::angleChanged);
    // The quick buttons go through the spin box, so they redraw the preview the same way a typed
    // angle does, via valueChanged and angleChanged.
    connect(btRotate90, &QPushButton::clicked, this, [this] { setAngle(90); });
    connect(btRotate180, &QPushButton::clicked, this, [this] { setAngle(180); });
    connect(btRotate270, &QPushButton::clicked, this, [this] { setAngle(270); });
    // Locking again redraws at once, catching up on angle changes made while the preview was
    // unlocked.
    connect(cbLockPreview, &QCheckBox::toggled, this, [this](bool locked) {
        btPreview->setEnabled(!locked);
        if (locked)
            updatePreview();
    });
    connect(btPreview, &QPushButton::clicked, this, &LayerRotateDialog::updatePreview);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    btPreview->setEnabled(false);

    const double scale = logicalDpiX() / kScreenDpi;
    resize(static_cast<int>(kDefaultWidth * scale), static_cast<int>(kDefaultHeight * scale));
    // Centred after the resize, so the centre of the final size is used.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Parented to the dialog, so it is destroyed together with it.
    new LanguageController(this, QStringLiteral("LayerRotateForm"));
    // The first preview, at the spin box's starting value.
    updatePreview();
}

double LayerRotateDialog::angle() const
{
    return edAngle->value();
}

void LayerRotateDialog::setAngle(double degrees)
{
    edAngle->setValue(degrees);
}

void LayerRotateDialog::angleChanged()
{
    if (cbLockPreview->isChecked())
        updatePreview();
}

void LayerRotateDialog::updatePreview()
{
    // MakeThumbnail then fits the turned picture into the 300-pixel square, whatever size the turn
    // gave it.
    m_shown = RotatedLayerImage(m_small, angle());
    const QImage fitted = MakeThumbnail(m_shown, QSize(kPreviewSide, kPreviewSide));
    imPreview->setPixmap(QPixmap::fromImage(OnChequerBoard(fitted)));
}

std::optional<double> LayerRotateDialog::askAngle(QWidget* parent, const QImage& picture)
{
    // The dialog lives on the stack for the modal run, and its angle is read after exec returns
    // but before the dialog is destroyed.
    LayerRotateDialog dialog(picture, parent);
    // Cancel, or closing the window, gives no angle at all rather than the current one.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.angle();
}
