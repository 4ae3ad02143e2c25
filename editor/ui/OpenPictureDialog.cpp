/*
 * A file dialog for choosing one existing picture, with a preview pane added beside the dialog's
 * own widgets. The pane's labels and the picture filter label come from the language file, with
 * English text as the fallback. Each time the current file changes, showPreview clears the pane
 * and reads the picture's stored size. It refuses to decode a picture above the page pixel limit;
 * otherwise it decodes a reduced copy and shows it as a thumbnail with its size.
 * getPictureFileName runs a modal instance and returns the first selected path, or an empty
 * string.
 */
#include "editor/ui/OpenPictureDialog.h"

#include "document/core/DocumentReaders.h"
#include "editor/ui/ThumbnailImage.h"
#include "i18n/core/LanguageFile.h"
#include "i18n/core/LanguageManager.h"
#include "page/core/PageLimits.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// The pane's texts in the language in force, from the section
// "OpenPictureDialog" of the language file. The rest of the dialog is the
// toolkit's own and comes in the toolkit's language.
QString dialogText(const char* key, const char* english)
{
    // Looks the key up in the dialog's section; a found text is unescaped, and when none is found
    // the caller's English text is used as it is.
    const std::optional<QString> translated = LanguageManager::instance().translation(
        QStringLiteral("OpenPictureDialog"), QString::fromLatin1(key));
    return translated ? LanguageFile::unescape(*translated) : QString::fromUtf8(english);
}
} // namespace

OpenPictureDialog::OpenPictureDialog(QWidget* parent, const QString& title)
    : QFileDialog(parent, title)
{
    setObjectName(QStringLiteral("OpenPictureDialog"));
    // The preview pane needs the dialog's own widgets, not the desktop's.
    setOption(QFileDialog::DontUseNativeDialog, true);
    // Only a single file that exists can be accepted.
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    // The picture filter comes first, so it is the one in force when the dialog opens; the
    // all-files filter follows.
    setNameFilters({DocumentReaders::openDialogFilter(dialogText("Pictures.text", "Pictures")),
                    dialogText("AllFiles.text", "All files (*)")});

    auto* pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("pnPreview"));
    auto* layout = new QVBoxLayout(pane);
    auto* caption = new QLabel(pane);
    caption->setObjectName(QStringLiteral("lbPreview"));
    caption->setText(dialogText("lbPreview.text", "Preview"));
    m_picture = new QLabel(pane);
    m_picture->setObjectName(QStringLiteral("imPreview"));
    m_picture->setFixedSize(kPreviewSide, kPreviewSide);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFrameShape(QFrame::StyledPanel);
    caption->setBuddy(m_picture);
    m_details = new QLabel(pane);
    m_details->setObjectName(QStringLiteral("lbPreviewDetails"));
    m_details->setWordWrap(true);
    m_details->setAccessibleName(dialogText("lbPreviewDetails.accessibleName", "Picture size"));
    layout->addWidget(caption);
    layout->addWidget(m_picture);
    layout->addWidget(m_details);
    layout->addStretch(1);
    // The pane becomes a new column to the right of the grid's existing columns and spans all its
    // rows.
    if (auto* grid = qobject_cast<QGridLayout*>(this->layout()))
        grid->addWidget(pane, 0, grid->columnCount(), grid->rowCount(), 1);

    // The current path can be a directory or empty, which showPreview checks for.
    connect(this, &QFileDialog::currentChanged, this, &OpenPictureDialog::showPreview);
}

QString OpenPictureDialog::getPictureFileName(QWidget* parent, const QString& title)
{
    OpenPictureDialog dialog(parent, title);
    // A cancelled dialog or an empty selection both give an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void OpenPictureDialog::showPreview(const QString& path)
{
    // Cleared first, so a file that is skipped or fails to read never leaves the previous picture
    // showing.
    m_picture->clear();
    m_details->clear();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    QImageReader reader(path);
    // The size comes from the file's header without decoding it; when the format does not give
    // one, it is invalid, and the pixel limit check and the scaling are skipped.
    const QSize size = reader.size();
    // Multiplied in 64 bits: 60000 x 60000 is 3.6 billion, which overflows int.
    if (size.isValid() && qint64(size.width()) * size.height() > PageLimits::kMaxPagePixels) {
        m_details->setText(dialogText("TooLarge.text", "%1 x %2 pixels: too large")
                               .arg(size.width())
                               .arg(size.height()));
        return;
    }
    const QSize box(kPreviewSide, kPreviewSide);
    // Only larger pictures are reduced while decoding, keeping the aspect ratio: 800 x 400 becomes
    // 200 x 100, while a 150 x 90 picture is read at full size.
    if (size.isValid() && (size.width() > kPreviewSide || size.height() > kPreviewSide))
        reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio));
    const QImage picture = reader.read();
    if (picture.isNull()) {
        m_details->setText(dialogText("NoPreview.text", "No preview"));
        return;
    }
    m_picture->setPixmap(QPixmap::fromImage(MakeThumbnail(picture, box)));
    // The size shown is the file's own, not that of the reduced copy.
    if (size.isValid())
        m_details->setText(
            dialogText("Size.text", "%1 x %2 pixels").arg(size.width()).arg(size.height()));
}
