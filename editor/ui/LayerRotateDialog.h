#pragma once

#include <QDialog>
#include <QImage>

#include <optional>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

// "Rotate Layer": the angle (any, clockwise in degrees, or a quick quarter,
// half or three-quarter turn) with a preview of the layer's picture turned.
// With "Lock preview" on (the default) the preview follows every change of
// the angle; off, it waits for "Preview".
class LayerRotateDialog : public QDialog
{
    Q_OBJECT

public:
    // The dialog's size at 96 dpi, scaled to the screen.
    static constexpr int kDefaultWidth = 536;
    static constexpr int kDefaultHeight = 421;
    static constexpr double kMaxAngle = 360.0;

    explicit LayerRotateDialog(const QImage& picture, QWidget* parent = nullptr);

    double angle() const;
    void setAngle(double degrees);

    // Runs the dialog; the accepted angle, or none for cancel.
    static std::optional<double> askAngle(QWidget* parent, const QImage& picture);

    // The picture the preview shows now (for tests).
    QImage preview() const { return m_shown; }

private:
    void angleChanged();
    void updatePreview();

    QImage m_small; // the picture at preview size, turned for each preview
    QImage m_shown;
    QLabel* lbAngle = nullptr;
    QDoubleSpinBox* edAngle = nullptr;
    QPushButton* btRotate90 = nullptr;
    QPushButton* btRotate180 = nullptr;
    QPushButton* btRotate270 = nullptr;
    QCheckBox* cbLockPreview = nullptr;
    QPushButton* btPreview = nullptr;
    QLabel* imPreview = nullptr;
};
