#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <array>

#include "core/design_request.h"
#include "ui/number_box.h"
#include "ui/secondary_window.h"

namespace zembro::ui {

// The manual placement of the reflection zeros: one row of a left and a right
// option for each zero, drawn on a picture of the complex frequency plane
// between omega 1 and omega 2, and the passband offset in dB or as a VSWR.
class ManualWindow : public LayoutWindow {
public:
    ManualWindow();

    // Shows the rows that belong to the half order: their number equals it and
    // they lie symmetric about the middle row.
    void ShowRowsOfOrder(int halfOrder);
    // The rows shown for a half order, numbered from the bottom: zero k lies
    // in row RowOfZero(halfOrder, k).
    static int RowOfZero(int halfOrder, int zero);

    // Index 1..5, row 1 next to omega 1 at the bottom.
    std::array<QWidget*, MaximumHalfOrder + 1> Zeros{};
    std::array<QRadioButton*, MaximumHalfOrder + 1> Zero_L{};
    std::array<QRadioButton*, MaximumHalfOrder + 1> Zero_R{};
    NumberBox* Offset_text;
    QRadioButton* VSWR_select;
    QRadioButton* dB_select;
};

}  // namespace zembro::ui
