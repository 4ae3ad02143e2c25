#pragma once

#include "editor/core/PageObject.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;

// "Select Font" for texts on the page: face (scalable fonts only), size in
// points, bold, italic, underline, strike-out and the text's colour, with a
// sample. Qt's own font dialog offers no colour, so the editor has this one.
class ObjectFontDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ObjectFontDialog(const TextFont& font, QWidget* parent = nullptr);

    // The font as the dialog shows it now.
    TextFont font() const;

    // Runs the dialog; the chosen font, or none for cancel.
    static std::optional<TextFont> askFont(QWidget* parent, const TextFont& font);

private:
    void showFont(const TextFont& font);
    void updateSample();

    // A size of 0 (a text that fills its box) is kept until another is typed.
    int m_size = 0;
    QColor m_color;
    QLabel* lbFontName = nullptr;
    QFontComboBox* cbFontName = nullptr;
    QLabel* lbFontSize = nullptr;
    QComboBox* cbFontSize = nullptr;
    QCheckBox* cbBold = nullptr;
    QCheckBox* cbItalic = nullptr;
    QCheckBox* cbUnderline = nullptr;
    QCheckBox* cbStrikeOut = nullptr;
    QLabel* lbColor = nullptr;
    QComboBox* cbColor = nullptr;
    QLabel* lbSample = nullptr;
    QLabel* imSample = nullptr;
};
