#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "ui/number_box.h"
#include "ui/secondary_window.h"

namespace zembro::ui {

// The absorption choices: the load to absorb, automatic absorption or manual
// zero placement, and the load's value. Its click behaviours reach the other
// windows and are wired by the main window.
class AbsorptionWindow : public LayoutWindow {
public:
    AbsorptionWindow();

    QGroupBox* LC_load;
    QLabel* QLP_label;
    QLabel* QHP_label;
    QRadioButton* SRL;
    QRadioButton* SRC;
    QRadioButton* PRC;
    QRadioButton* PRL;
    QLabel* Label1;
    QRadioButton* LC_auto;
    QRadioButton* LC_man;
    QLabel* LC_label;
    NumberBox* LC_text;
};

}  // namespace zembro::ui
