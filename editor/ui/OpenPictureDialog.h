#pragma once

#include <QFileDialog>

class QLabel;

// The open-picture dialog: a file dialog for every picture the program
// reads, with a preview pane that shows the chosen file and its size in
// pixels. Load Layer uses it; opening a document and adding a stamp can use
// the same dialog with their own title and filter.
class OpenPictureDialog : public QFileDialog
{
    Q_OBJECT

public:
    // Side of the preview pane's picture box, in pixels at 96 dpi.
    static constexpr int kPreviewSide = 200;

    explicit OpenPictureDialog(QWidget* parent = nullptr, const QString& title = QString());

    // Runs the dialog; the chosen file, or empty for cancel.
    static QString getPictureFileName(QWidget* parent, const QString& title = QString());

    // The preview pane (for tests): the picture and the line under it.
    QLabel* previewPicture() const { return m_picture; }
    QLabel* previewDetails() const { return m_details; }

    // Shows a file in the preview pane (the dialog does so whenever the
    // user moves to another file).
    void showPreview(const QString& path);

private:
    QLabel* m_picture = nullptr;
    QLabel* m_details = nullptr;
};
