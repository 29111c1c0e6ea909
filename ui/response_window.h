#pragma once

#include <QLabel>
#include <QRadioButton>
#include <QWidget>

#include "ui/design_snapshot.h"
#include "ui/response_plot.h"

namespace zembro::ui {

// The response of exactly the network the report lists: insertion loss and
// return loss (or VSWR) against frequency, for the element values as computed
// and as printed, with the band edges and the designed ripple and offset, and
// for an absorbed load the gain-bandwidth limit beside what the design reaches.
class ResponseWindow : public QWidget {
public:
    ResponseWindow();
    void ShowDesign(const DesignSnapshot& design);

    ResponsePlot* InsertionLoss;
    ResponsePlot* Reflection;
    QRadioButton* ReturnLossChoice;
    QRadioButton* VswrChoice;
    QLabel* Readout;
    QLabel* Limit;

private:
    void Redraw();
    DesignSnapshot design_;
};

}  // namespace zembro::ui
