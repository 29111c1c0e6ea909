#include "ui/response_window.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QVBoxLayout>
#include <cmath>

#include "analysis/absorption_limit.h"
#include "analysis/network_analysis.h"
#include "ui/look.h"

namespace zembro::ui {

namespace {

double Db(double powerRatio) { return 10 * std::log10(powerRatio); }

QString LimitText(const DesignSnapshot& d) {
    if (d.Request.Absorb && d.Request.AbsorbAutomatic) {
        QString text;
        if (const auto limit = ComputeAbsorptionLimit(d.Request, d.State, d.Result.Outcome)) {
            text = QString("Gain-bandwidth limit for this load over the band: |reflection| >= %1 (VSWR %2:1)")
                       .arg(limit->Bound.Gamma, 0, 'f', 4)
                       .arg(limit->Bound.Vswr, 0, 'f', 3);
            if (limit->Design) {
                text += QString("; this design reaches %1 (VSWR %2:1)")
                            .arg(limit->Design->Gamma, 0, 'f', 4)
                            .arg(limit->Design->Vswr, 0, 'f', 3);
            }
        }
        if (d.Result.Outcome == Outcome::DesiredQTooLarge) {
            const QTooLargeAdvice advice = AdviseOnQTooLarge(d.Request, d.State);
            if (advice.Largest) {
                text += QString("\nThe largest load Q that N=%1 can absorb in this band is %2")
                            .arg(d.Request.Order)
                            .arg(advice.Largest->Q, 0, 'f', 3);
            }
            text += advice.SmallestOrder ? QString("; the requested load needs N=%1.").arg(*advice.SmallestOrder)
                                         : QString("; no order up to 10 absorbs the requested load.");
        }
        return text;
    }
    return {};
}

}  // namespace

ResponseWindow::ResponseWindow() : QWidget(nullptr, Qt::Window) {
    setObjectName("Response");
    setWindowTitle("Zembro Response");
    setWindowIcon(QIcon(ZembroPicture()));
    InsertionLoss = new ResponsePlot(this);
    InsertionLoss->setObjectName("InsertionLoss");
    Reflection = new ResponsePlot(this);
    Reflection->setObjectName("Reflection");
    ReturnLossChoice = new OptionButton("Return loss (dB)", this);
    ReturnLossChoice->setObjectName("ReturnLossChoice");
    VswrChoice = new OptionButton("VSWR", this);
    VswrChoice->setObjectName("VswrChoice");
    ReturnLossChoice->setChecked(true);
    GroupOptions(this, {ReturnLossChoice, VswrChoice});
    Readout = new QLabel("Move the mouse over a plot to read the curves", this);
    Readout->setObjectName("Readout");
    Limit = new QLabel(this);
    Limit->setObjectName("Limit");
    Limit->setWordWrap(true);

    auto* choices = new QHBoxLayout;
    choices->addWidget(ReturnLossChoice);
    choices->addWidget(VswrChoice);
    choices->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Insertion loss (dB)", this));
    layout->addWidget(InsertionLoss, 1);
    layout->addLayout(choices);
    layout->addWidget(Reflection, 1);
    layout->addWidget(Readout);
    layout->addWidget(Limit);
    resize(720, 640);

    connect(ReturnLossChoice, &QRadioButton::toggled, this, [this] { Redraw(); });
    for (ResponsePlot* plot : {InsertionLoss, Reflection}) {
        connect(plot, &ResponsePlot::CursorMoved, Readout, &QLabel::setText);
    }
}

void ResponseWindow::ShowDesign(const DesignSnapshot& design) {
    design_ = design;
    Redraw();
}

void ResponseWindow::Redraw() {
    const DesignSnapshot& d = design_;
    Limit->setText(d.Present ? LimitText(d) : QString());
    if (!d.Listed()) {
        InsertionLoss->SetData({});
        Reflection->SetData({});
        return;
    }
    const std::vector<double> sweep = ResponseSweepGHz(d.State);
    const auto computed = SweepNetwork(ListedNetwork(d.Request, d.State, d.ElementValues, ElementRounding::AsComputed), sweep);
    const auto printed = SweepNetwork(ListedNetwork(d.Request, d.State, d.ElementValues, ElementRounding::AsPrinted), sweep);
    const bool vswr = VswrChoice->isChecked();

    PlotData loss;
    loss.FrequenciesGHz = sweep;
    loss.LowerEdgeGHz = d.State.LowerFreqMHz / 1000;
    loss.UpperEdgeGHz = d.State.UpperFreqMHz / 1000;
    loss.ValueUnit = "dB";
    PlotData reflection = loss;
    reflection.ValueUnit = vswr ? ":1" : "dB";
    PlotCurve lossComputed{"as computed", QColor(0, 0, 192), {}, false};
    PlotCurve lossPrinted{"as printed", QColor(255, 0, 0), {}, true};
    PlotCurve reflComputed{vswr ? "VSWR as computed" : "return loss as computed", QColor(0, 0, 192), {}, false};
    PlotCurve reflPrinted{vswr ? "VSWR as printed" : "return loss as printed", QColor(255, 0, 0), {}, true};
    for (std::size_t i = 0; i < sweep.size(); ++i) {
        lossComputed.Values.push_back(computed[i].InsertionLossDb);
        lossPrinted.Values.push_back(printed[i].InsertionLossDb);
        // Return loss and VSWR are capped where the match is so good a plot cannot show it.
        reflComputed.Values.push_back(vswr ? std::min(computed[i].VswrLow, 10.0)
                                           : std::min(computed[i].ReturnLossLowDb, 60.0));
        reflPrinted.Values.push_back(vswr ? std::min(printed[i].VswrLow, 10.0) : std::min(printed[i].ReturnLossLowDb, 60.0));
    }
    loss.Curves = {lossComputed, lossPrinted};
    reflection.Curves = {reflComputed, reflPrinted};
    const double offset = DesignedOffsetFactor(d.Request, d.State);
    loss.References = {{"designed maximum passband loss", Db(1 + offset + d.State.EpsilonSq)}};
    if (offset > 0) loss.References.push_back({"designed offset", Db(1 + offset)});
    const double worst = DesignedWorstReflection(d.Request, d.State);
    reflection.References = {{vswr ? "designed worst VSWR" : "designed worst return loss",
                              vswr ? VswrOfReflection(worst) : -20 * std::log10(worst)}};
    InsertionLoss->SetData(loss);
    Reflection->SetData(reflection);
}

}  // namespace zembro::ui
