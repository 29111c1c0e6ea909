#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <array>
#include <string>

#include "core/design_request.h"
#include "ui/number_box.h"
#include "ui/secondary_window.h"

namespace zembro::ui {

// The manual placement of the reflection zeros: one row of a left and a right
// option for each zero, drawn on a picture of the complex frequency plane
// between omega 1 and omega 2, and the passband offset in dB or as a VSWR.
// What the Manual placement window holds of a request: the passband offset
// as typed and its unit, and the side of each zero pair (index 1..n).
struct ManualInputs {
    std::string OffsetText;
    OffsetUnit Unit = OffsetUnit::Decibel;
    std::array<bool, MaximumHalfOrder + 1> ZeroRight{};
};

class ManualWindow : public LayoutWindow {
    Q_OBJECT
public:
    ManualWindow();

    // The offset and the sides of the zero pairs of a half order.
    ManualInputs Read(int halfOrder) const;
    // A design's choices: the rows of its half order, each zero pair on its
    // side and the rows of other orders on the left; its offset and unit.
    void ShowChoices(int halfOrder, const std::array<bool, MaximumHalfOrder + 1>& zeroRight,
                     const std::string& offsetText, OffsetUnit unit);
    // Every zero on the left: PutZerosLeft as the window is made afresh,
    // SelectZerosLeft as a click on each left option selects it.
    void PutZerosLeft();
    void SelectZerosLeft();
    // The offset text as the design corrected it.
    void ShowOffsetText(const QString& text);
    // Whether the last Calculate read the offset: an empty one says it was read as 0.
    void MarkOffsetRead(bool read);

    // Shows the rows that belong to the half order: their number equals it and
    // they lie symmetric about the middle row.
    void ShowRowsOfOrder(int halfOrder);
    // The rows shown for a half order, numbered from the bottom: zero k lies
    // in row RowOfZero(halfOrder, k).
    static int RowOfZero(int halfOrder, int zero);

signals:
    void CalculateAsked();
    // A zero pair's side, the offset or its unit changed.
    void InputsChanged();

protected:
    // Enter designs what the window shows, wherever the focus is in it (on a
    // zero option just clicked, too), as Enter in a box of the main window does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Index 1..5, row 1 next to omega 1 at the bottom.
    std::array<QWidget*, MaximumHalfOrder + 1> Zeros{};
    std::array<QRadioButton*, MaximumHalfOrder + 1> Zero_L{};
    std::array<QRadioButton*, MaximumHalfOrder + 1> Zero_R{};
    NumberBox* Offset_text;
    QRadioButton* VSWR_select;
    QRadioButton* dB_select;
};

}  // namespace zembro::ui
