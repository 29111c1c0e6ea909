// Live tuning from the Response window, driven as a user drives it: the
// spin boxes and sliders of the elements, the steps of a series, Reset to
// design and the exports of the tuned network; the curves, the Smith chart
// and the worst figures against the test's own chain-matrix analysis of the
// values it tuned.

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QSlider>
#include <QScreen>
#include <QTest>
#include <cstdlib>

#include "analysis/build/lossy_analysis.h"
#include "analysis/build/tuning.h"
#include "support/independent_match.h"
#include "support/ladder_analysis.h"
#include "support/load_data.h"
#include "ui/design_build.h"
#include "ui/response_placement.h"
#include "ui/response_text.h"
#include "ui_support.h"

using namespace zembro;
using namespace zembro::ui;
using namespace zembro::ui::testing;

namespace {

using TuningDriver = WindowDriver<TuningPanel>;
using zembro::testing::IndependentGamma;

// The example design (2 to 4 GHz, 50 to 12.5 ohm, N = 4), or its automatic
// absorption of a series R-L load of 1 nH; the Response window open and its
// tuning opened by its button.
struct TunedDesign {
    MainWindowFixture f;
    ResponseDriver response{nullptr};
    TuningDriver tuning{nullptr};

    explicit TunedDesign(bool absorbed = false) {
        const MainWindowDriver d = f.Driver();
        f.TypeDesign("2", "4", "50", "12.5");
        d.Click("N4");
        if (absorbed) {
            d.Click("LC_abs");
            d.Absorption().Click("LC_auto");
            d.Absorption().Type("LC_text", "1");
        }
        d.Calculate();
        d.Trigger("ActionResponse");
        response = d.Response();
        response.Click("TuneButton");
        tuning = TuningDriver(response->Tuning());
    }
    TuningPanel& Panel() const { return *tuning.get(); }
    QDoubleSpinBox* Box(int position) const { return tuning.Find<QDoubleSpinBox>(QString("TuneValue%1").arg(position)); }
    QSlider* Slider(int position) const { return tuning.Find<QSlider>(QString("TuneSlider%1").arg(position)); }
    // The branch from port 1 of the row at a position.
    std::size_t Branch(int position) const { return BranchOfPosition(*Panel().Subject(), std::size_t(position)); }

    // A value typed into an element's box and entered.
    void TypeValue(int position, const QString& text) const {
        QDoubleSpinBox* box = Box(position);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
};

// The number a box shows, without its unit.
double ShownNumber(const QDoubleSpinBox* box) { return box->cleanText().toDouble(); }

// The network of the subject with the values the test tuned, written apart from the panel's.
Network WithValues(const TuningSubject& subject, const std::vector<double>& values) {
    Network n = subject.Designed;
    for (std::size_t i = 0; i < values.size(); ++i) n.Branches[i].Value = values[i];
    return n;
}

// What port 2 of the subject sees at f, from the test's own formulas.
std::complex<double> LoadOf(const TuningSubject& s, double fGHz) {
    if (!s.Absorbed) return {s.Designed.LoadOhms, 0};
    return {s.Absorbed->ResistanceOhms, 2 * M_PI * fGHz * 1e9 * s.Absorbed->OwnValue * 1e-9};  // series R-L
}

const ChartCurve* CurveNamed(const ChartContent& content, const QString& name) {
    for (const ChartCurve& c : content.Curves) {
        if (c.Name == name) return &c;
    }
    return nullptr;
}

// The impedance into port 1 of the network with port 2 on zl, from the
// product of its branches' chain matrices: (A zl + B) / (C zl + D).
std::complex<double> ChainInputImpedance(const Network& n, double fGHz, std::complex<double> zl) {
    using zembro::testing::ChainMatrix;
    const double w = zembro::testing::OmegaOf(fGHz);
    ChainMatrix m;
    for (const Branch& b : n.Branches) {
        const double si = b.Kind == 'L' ? b.Value * 1e-9 : b.Value * 1e-12;
        const std::complex<double> z = b.Kind == 'L' ? std::complex<double>{0, w * si} : 1.0 / std::complex<double>{0, w * si};
        m = m.Then(b.Placement == BranchPlacement::Series ? zembro::testing::SeriesBranch(z)
                                                           : zembro::testing::ShuntBranch(1.0 / z));
    }
    return (m.A * zl + m.B) / (m.C * zl + m.D);
}

// The element values a schematic draws, by branch from port 1 of the subject's network.
std::vector<double> DrawnValues(const Schematic& s, const TuningSubject& subject) {
    std::vector<double> values(subject.Designed.Branches.size(), 0.0);
    for (const SchematicElement& e : s.Elements) {
        const int position = e.Designator.mid(1).toInt();
        if (position >= 1 && std::size_t(position) <= values.size()) values[BranchOfPosition(subject, std::size_t(position))] = e.Value;
    }
    return values;
}

// The Smith chart's element path asked for at a frequency and taken at fGHz
// (a measured load's nearest sample; else the same): its end against the
// test's own input impedance of the network with the values tuned, on what
// port 2 sees there.
void ExpectPathEnd(const ResponseDriver& r, const Network& network, double askedGHz, double fGHz, std::complex<double> zl) {
    r->SetView(ResponseView::Smith);
    r.Find<QCheckBox>("SmithPath")->setChecked(true);
    r.Type("SmithPathFrequency", QString::number(askedGHz, 'g', 17));
    r.Key("SmithPathFrequency", Qt::Key_Return);
    QCOMPARE(r.Smith()->PathTakenAtGHz(), fGHz);
    const std::vector<PathStep>& path = r.Smith()->Path();
    QCOMPARE(path.size(), network.Branches.size() + 1);
    QCOMPARE(path.front().ImpedanceOhms, zl);
    const std::complex<double> zin = ChainInputImpedance(network, fGHz, zl);
    // A handful of complex products and quotients apart.
    QVERIFY2(std::abs(path.back().ImpedanceOhms - zin) <= 1e-12 * std::abs(zin),
             qPrintable(QString("%1 against %2").arg(std::abs(path.back().ImpedanceOhms - zin)).arg(std::abs(zin))));
    r->SetView(ResponseView::InsertionLoss);
}

QList<QByteArray> CsvRows(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> rows = file.readAll().split('\n');
    rows.removeAll(QByteArray());
    return rows;
}

}  // namespace

// Every point of the tuned curves and the worst in-band figures against the
// test's own analysis of the values it tuned.
void ExpectTunedResponse(const TunedDesign& t, const std::vector<double>& tuned) {
    const TuningSubject& subject = *t.Panel().Subject();
    const Network network = WithValues(subject, tuned);
    QCOMPARE(t.Panel().Values(), tuned);
    // The chain matrices of the test and the engine's walk round differently
    // in the last bits of reflections of order 1.
    constexpr double Close = 1e-12;

    t.response->SetView(ResponseView::ReturnLoss);
    const ChartCurve* curve = CurveNamed(t.response.Chart()->Content(), "tuned");
    QVERIFY(curve != nullptr);
    QCOMPARE(curve->FrequenciesGHz, t.response->Frequencies());
    for (std::size_t k = 0; k < curve->Values.size(); ++k) {
        const double f = curve->FrequenciesGHz[k];
        const double gamma = std::abs(IndependentGamma(network, {f, LoadOf(subject, f), 0}));
        QVERIFY2(std::abs(std::pow(10, -curve->Values[k] / 20) - gamma) < Close, qPrintable(QString::number(f)));
    }
    t.response->SetView(ResponseView::InsertionLoss);
    curve = CurveNamed(t.response.Chart()->Content(), "tuned");
    QVERIFY(curve != nullptr);
    for (std::size_t k = 0; k < curve->Values.size(); ++k) {
        const double f = curve->FrequenciesGHz[k];
        const double gamma = std::abs(IndependentGamma(network, {f, LoadOf(subject, f), 0}));
        // The lossless network passes what it does not reflect.
        QVERIFY(std::abs(std::pow(10, -curve->Values[k] / 10) - (1 - gamma * gamma)) < Close);
    }
    t.response->SetView(ResponseView::Smith);
    const std::vector<SmithTrace>& traces = t.response.Smith()->Content().Traces;
    QVERIFY(!traces.empty());
    const SmithTrace& trace = traces.back();
    QVERIFY(trace.Name.startsWith("tuned"));
    for (std::size_t k = 0; k < trace.Reflection.size(); ++k) {
        const double f = trace.FrequenciesGHz[k];
        QVERIFY(std::abs(trace.Reflection[k] - IndependentGamma(network, {f, LoadOf(subject, f), 0})) < Close);
    }
    t.response->SetView(ResponseView::InsertionLoss);

    double worst = 0;
    for (double f : InBandFrequenciesGHz(2, 4)) {
        worst = std::max(worst, std::abs(IndependentGamma(network, {f, LoadOf(subject, f), 0})));
    }
    const TunedFigures& band = t.Panel().Response()->Band;
    QVERIFY(std::abs(band.GammaMax - worst) < Close);
    const QString figures = t.tuning.Text("TunedFigures");
    QVERIFY2(figures.contains(QString("tuned: ") + QString::fromUtf8("|\u0393| ") + QString::number(band.GammaMax, 'f', 4)),
             qPrintable(figures));
    QVERIFY2(figures.contains(ReturnLossText(band.ReturnLossDbMin)), qPrintable(figures));
    QVERIFY2(figures.contains(VswrText(band.VswrMax)), qPrintable(figures));
}

// While an element moves, the tuned curve as drawn on the chart, before the
// chart is drawn whole again: the insertion loss of the values tuned.
void ExpectDrawnTunedLoss(const TunedDesign& t, const std::vector<double>& tuned) {
    QCOMPARE(t.response->View(), ResponseView::InsertionLoss);
    const TuningSubject& subject = *t.Panel().Subject();
    const Network network = WithValues(subject, tuned);
    const std::size_t n = t.response.Chart()->Content().Curves.size();
    QCPGraph* graph = t.response.Chart()->CurveGraph(n - 1);
    QCOMPARE(graph->name(), QString("tuned"));
    QCOMPARE(graph->layer()->name(), QString("tuned"));  // drawn alone, the rest kept as drawn
    QCOMPARE(graph->dataCount(), int(t.response->Frequencies().size()));
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it) {
        const double gamma = std::abs(IndependentGamma(network, {it->key, LoadOf(subject, it->key), 0}));
        QVERIFY(std::abs(std::pow(10, -it->value / 10) - (1 - gamma * gamma)) < 1e-12);
    }
}

class Tuning : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(*qApp); }

    // The window opens wholly on the screen, as tall as its rows, each time
    // it opens: for the example's four elements, then, after its close box,
    // for a design of ten.
    void theWindowOpensWhollyOnTheScreen() {
        TunedDesign t;
        const MainWindowDriver d = t.f.Driver();
        const struct {
            const char* order;
            int rows;
        } cases[] = {{"N4", 4}, {"N10", 10}};
        for (const auto& c : cases) {
            if (QString(c.order) != "N4") {
                t.tuning->close();
                d.Click(c.order);
                d.Calculate();
                t.response.Click("TuneButton");
                t.tuning = TuningDriver(t.response->Tuning());
            }
            QVERIFY(QTest::qWaitForWindowExposed(t.tuning.get()));
            QCOMPARE(int(t.Panel().Values().size()), c.rows);
            const QRect screen = t.tuning->screen()->availableGeometry();
            QTRY_VERIFY2(screen.contains(t.tuning->frameGeometry()),
                         qPrintable(QString("%1: %2,%3 %4x%5 on a screen of %6x%7")
                                        .arg(c.order)
                                        .arg(t.tuning->frameGeometry().x())
                                        .arg(t.tuning->frameGeometry().y())
                                        .arg(t.tuning->frameGeometry().width())
                                        .arg(t.tuning->frameGeometry().height())
                                        .arg(screen.width())
                                        .arg(screen.height())));
            // The last row within the window, the window no shorter than its layout asks.
            QVERIFY2(t.tuning->height() >= t.tuning->minimumSizeHint().height(), c.order);
            QSlider* last = t.Slider(c.rows);
            QVERIFY2(t.tuning->rect().contains(QRect(last->mapTo(t.tuning.get(), QPoint()), last->size())), c.order);
        }
    }

    // Typed, stepped with the arrow key and slid: the curves, the Smith
    // trace and the worst figures follow, for a ladder between its
    // terminations and for the network to build on an absorbed load.
    void theCurvesAndFiguresAreThoseOfTheTunedValues() {
        for (bool absorbed : {false, true}) {
            TunedDesign t(absorbed);
            QVERIFY(t.tuning->isVisible());
            // The main window's inputs and panel stay in view where the screen
            // has room beside it (the X server's 1366 x 768; the offscreen
            // screen of 800 x 600 holds the window at its full height only over it).
            if (QGuiApplication::platformName() == "xcb") {
                QVERIFY(!WithFrameAllowance(t.tuning->geometry()).intersects(WithFrameAllowance(t.f.window->geometry())));
            }
            QCOMPARE(t.Panel().Subject()->Absorbed.has_value(), absorbed);
            const std::vector<double> designed = t.Panel().Values();
            QCOMPARE(designed.size(), absorbed ? 3u : 4u);  // the absorbed inductance is the load's
            std::vector<double> tuned = designed;

            // Element 1 typed 8 % above its design, to the box's six digits.
            const QString typed = QString::number(designed[t.Branch(1)] * 1.08, 'g', 6);
            t.TypeValue(1, typed);
            tuned[t.Branch(1)] = typed.toDouble();
            // Element 2 three pages of the slider up: 3 % of its designed
            // value, to the six digits its box shows.
            for (int k = 0; k < 3; ++k) QTest::keyClick(t.Slider(2), Qt::Key_PageUp);
            tuned[t.Branch(2)] = ShownNumber(t.Box(2));
            QVERIFY(std::abs(tuned[t.Branch(2)] / designed[t.Branch(2)] - 1.03) < 1e-5);
            ExpectDrawnTunedLoss(t, tuned);
            QCOMPARE(t.tuning.Text("TuneChange2"), QString("+3.00 %"));
            // Element 3 a fine step down: a thousandth of its designed value.
            t.Box(3)->setFocus();
            QTest::keyClick(t.Box(3), Qt::Key_Down);
            tuned[t.Branch(3)] = ShownNumber(t.Box(3));
            QVERIFY(std::abs(tuned[t.Branch(3)] / designed[t.Branch(3)] - 0.999) < 1e-5);
            ExpectTunedResponse(t, tuned);

            // The network shown is the tuned one until Reset to design: its
            // curve stays with the tuning's window closed.
            t.tuning->close();
            QVERIFY(CurveNamed(t.response.Chart()->Content(), "tuned") != nullptr);
            t.response.Click("TuneButton");
            QVERIFY(CurveNamed(t.response.Chart()->Content(), "tuned") != nullptr);
            // A new sweep keeps the tuned values and takes the curve over it.
            t.response->SetSweep({1, 5, 1001, FrequencyScale::Linear});
            ExpectTunedResponse(t, tuned);
        }
    }

    // After a tuning step the schematic draws the tuned values and the
    // element path ends at the tuned network's input impedance, the tuning's
    // window closed too; Reset to design brings back the design's.
    void theSchematicAndElementPathFollowTheTunedNetwork() {
        for (bool absorbed : {false, true}) {
            TunedDesign t(absorbed);
            const TuningSubject subject = *t.Panel().Subject();
            auto* pane = t.response.Find<SchematicPane>("ResponseSchematic");
            const DesignSnapshot& last = t.f.window->Controller().LastDesign();
            const QStringList asDesigned = SchematicTexts(ShownNetworkSchematic(last));
            QCOMPARE(SchematicTexts(pane->Shown()), asDesigned);
            const std::vector<double> designed = t.Panel().Values();
            std::vector<double> tuned = designed;
            const QString typed = QString::number(designed[t.Branch(2)] * 1.07, 'g', 6);
            t.TypeValue(2, typed);
            tuned[t.Branch(2)] = typed.toDouble();
            t.Panel().Settle();
            for (bool closed : {false, true}) {
                if (closed) t.tuning->close();
                QCOMPARE(DrawnValues(pane->Shown(), subject), tuned);
                const SchematicElement* second = nullptr;
                for (const SchematicElement& e : pane->Shown().Elements) {
                    if (e.Designator.mid(1) == "2") second = &e;
                }
                QVERIFY(second != nullptr);
                QCOMPARE(second->Lines, QStringList({typed + " " + ValueUnit(second->Kind), "tuned +7.00 %"}));
                QVERIFY(pane->Shown().Title.endsWith(", as tuned"));
                ExpectPathEnd(t.response, WithValues(subject, tuned), 2.7, 2.7, LoadOf(subject, 2.7));
                QVERIFY(t.response.Text("SmithCursor").startsWith("Element path of the tuned network at 2.7 GHz"));
            }
            t.response.Click("TuneButton");
            t.Panel().ResetToDesign();
            t.Panel().Settle();
            t.tuning->close();
            QCOMPARE(SchematicTexts(pane->Shown()), asDesigned);
            QVERIFY(CurveNamed(t.response.Chart()->Content(), "tuned") == nullptr);
            // The listed ladder between its terminations again.
            const Network& ladder = last.Result.Ladder;
            ExpectPathEnd(t.response, ladder, 2.7, 2.7, {ladder.LoadOhms, 0});
        }
    }

    // Reset puts every element on its designed value to the last bit, from
    // fine steps and from standard values, and the figures are the design's.
    void resetRestoresTheDesignExactly() {
        TunedDesign t;
        const std::vector<double> designed = t.Panel().Values();
        const TunedFigures before = t.Panel().Response()->Band;
        t.TypeValue(1, QString::number(designed[t.Branch(1)] * 0.9, 'g', 6));
        QTest::keyClick(t.Slider(4), Qt::Key_PageDown);
        t.tuning.Choose("TuningSteps", 3);  // E24
        QVERIFY(t.Panel().Values() != designed);
        t.tuning.Click("ResetTuning");
        QCOMPARE(t.Panel().Values(), designed);
        QCOMPARE(t.tuning.Chosen("TuningSteps"), 0);
        const TunedFigures& after = t.Panel().Response()->Band;
        QCOMPARE(after.GammaMax, before.GammaMax);
        QCOMPARE(after.WorstFrequencyGHz, before.WorstFrequencyGHz);
        for (int position = 1; position <= 4; ++position) {
            QCOMPARE(t.tuning.Text(QString("TuneChange%1").arg(position)), QString("as designed"));
            QCOMPARE(t.Slider(position)->value(), 0);
        }
        // A new design starts at its own values.
        t.TypeValue(2, QString::number(designed[t.Branch(2)] * 1.1, 'g', 6));
        t.f.Driver().Click("N6");
        t.f.Driver().Calculate();
        QCOMPARE(t.Panel().Values().size(), 6u);
        QCOMPARE(t.Panel().Values(), TuningEvaluator(*t.Panel().Subject(), {}).DesignedValues());
    }

    // With a series chosen every element stands on its nearest standard
    // value, and the arrows and the slider step from one to the next.
    void aSeriesStepsThroughItsStandardValues() {
        TunedDesign t;
        const std::vector<double> designed = t.Panel().Values();
        t.tuning.Choose("TuningSteps", 2);  // E12
        for (int position = 1; position <= 4; ++position) {
            const std::size_t b = t.Branch(position);
            QCOMPARE(t.Panel().Values()[b], NearestStandardValue(designed[b], ESeries::E12));
        }
        const double first = t.Panel().Values()[t.Branch(1)];
        t.Box(1)->setFocus();
        QTest::keyClick(t.Box(1), Qt::Key_Up);
        QCOMPARE(t.Panel().Values()[t.Branch(1)], StepStandardValue(first, ESeries::E12, 1));
        const double second = t.Panel().Values()[t.Branch(2)];
        QTest::keyClick(t.Slider(2), Qt::Key_Left);
        QCOMPARE(t.Panel().Values()[t.Branch(2)], StepStandardValue(second, ESeries::E12, -1));
        std::vector<double> tuned = t.Panel().Values();
        ExpectTunedResponse(t, tuned);
    }

    // The element tables and netlists of the tuned network hold the tuned
    // values in their exact digits: the ladder between its terminations as
    // the design's exports write it, the network to build as a load's network.
    void exportsHoldTheTunedValues() {
        for (bool absorbed : {false, true}) {
            TunedDesign t(absorbed);
            const std::vector<double> designed = t.Panel().Values();
            const QString typed = QString::number(designed[t.Branch(1)] * 1.15, 'g', 6);
            t.TypeValue(1, typed);
            QTest::keyClick(t.Slider(2), Qt::Key_PageDown);
            const std::vector<double> tuned = t.Panel().Values();
            QString chosen;
            t.response->SetFileChooser([&](const QString&, const QString&, const QString&) { return chosen; });

            chosen = t.f.folder.filePath("tuned.csv");
            t.tuning.Click("ExportTunedTable");
            QVERIFY2(t.tuning.Text("TuningMessage").contains("tuned.csv"), qPrintable(t.tuning.Text("TuningMessage")));
            const QList<QByteArray> rows = CsvRows(chosen);
            // The header, the source's or both terminations' rows, one per element.
            QCOMPARE(rows.size(), qsizetype(tuned.size() + (absorbed ? 2 : 3)));
            for (int position = 1; position <= int(tuned.size()); ++position) {
                const QList<QByteArray> cells = rows[position + (absorbed ? 0 : 1)].split(',');
                QCOMPARE(cells[0].toInt(), position);
                QCOMPARE(std::strtod(cells[3].constData(), nullptr), tuned[t.Branch(position)]);
            }

            chosen = t.f.folder.filePath("tuned.cir");
            t.tuning.Click("ExportTunedSpice");
            QFile netlist(chosen);
            QVERIFY(netlist.open(QIODevice::ReadOnly));
            int elements = 0;
            for (const QByteArray& line : netlist.readAll().split('\n')) {
                const QList<QByteArray> words = line.simplified().split(' ');
                if (words.size() != 4 || (line[0] != 'L' && line[0] != 'C')) continue;
                const int position = words[0].mid(1).toInt();
                const double si = tuned[t.Branch(position)] * (line[0] == 'L' ? 1e-9 : 1e-12);
                // Scaled to henry and farad in the decimal exponent, without a rounding.
                QVERIFY2(std::abs(std::strtod(words[3].constData(), nullptr) / si - 1) < 1e-15, line.constData());
                ++elements;
            }
            QCOMPARE(elements, int(tuned.size()));

            // Never onto the report file.
            chosen = t.f.ReportPath();
            QCOMPARE(t.Panel().Export(TunedExport::Touchstone), ExportOutcome::WouldReplaceReport);
            QVERIFY(t.tuning.Text("TuningMessage").startsWith("CHOSEN FILE IS THE REPORT"));
        }
    }

    // A measured load's design: the network it hands on, against the load
    // at the file's frequencies in the band; as designed, the very figures
    // the design gave that network, and tuned, the test's own analysis.
    void aMeasuredLoadsNetworkIsTunedAgainstTheMeasuredLoad() {
        MainWindowFixture f;
        const MainWindowDriver d = f.Driver();
        f.TypeDesign("2", "4", "50", "12.5");
        d.Click("N4");
        // A series R-L of 12.5 ohm and 1.5 nH measured from 1.5 to 4.5 GHz.
        QVERIFY(DesignMeasuredLoad(f, zembro::testing::OnePortFile(zembro::testing::ModelLoad(LoadType::SRL, 12.5, 1.5),
                                                                   zembro::testing::Frequencies(1.5, 4.5, 121))));
        const DesignSnapshot& last = f.window->Controller().LastDesign();
        QVERIFY(last.Measured != nullptr);
        const MatchedNetwork* handed = MeasuredNetworkToBuild(last);
        QVERIFY(handed != nullptr);

        d.Trigger("ActionResponse");
        const ResponseDriver response = d.Response();
        response.Click("TuneButton");
        TuningPanel& panel = *response->Tuning();
        const TuningSubject& subject = *panel.Subject();
        QVERIFY(subject.Measured());
        QCOMPARE(subject.Designed.Branches.size(), handed->Network.Branches.size());
        QCOMPARE(panel.Response()->Band.GammaMax, handed->Evaluation.GammaMax);
        QCOMPARE(panel.Response()->Band.WorstFrequencyGHz, handed->Evaluation.WorstFrequencyGHz);

        // The element next to the load 6 % up: every band sample against the test's analysis.
        const TuningDriver tuning(&panel);
        const double value = panel.Values()[BranchOfPosition(subject, 1)];
        tuning.Find<QDoubleSpinBox>("TuneValue1")->setValue(value * 1.06);
        Network tuned = handed->Network;
        tuned.Branches[BranchOfPosition(subject, 1)].Value = ShownNumber(tuning.Find<QDoubleSpinBox>("TuneValue1"));
        response->SetView(ResponseView::ReturnLoss);
        const ChartCurve* curve = CurveNamed(response.Chart()->Content(), "tuned");
        QVERIFY(curve != nullptr);
        const std::vector<LoadSample>& samples = last.Measured->BandSamples;
        QCOMPARE(curve->Values.size(), samples.size());
        double worst = 0;
        for (std::size_t k = 0; k < samples.size(); ++k) {
            QCOMPARE(curve->FrequenciesGHz[k], samples[k].FrequencyGHz);
            const double gamma = std::abs(IndependentGamma(tuned, samples[k]));
            QVERIFY(std::abs(std::pow(10, -curve->Values[k] / 20) - gamma) < 1e-12);
            worst = std::max(worst, gamma);
        }
        QVERIFY(std::abs(panel.Response()->Band.GammaMax - worst) < 1e-12);

        // The schematic draws the network handed on, then as tuned, and the
        // element path walks it from the load as measured at the sample
        // nearest to the frequency asked for.
        panel.Settle();
        const Schematic& drawn = response.Find<SchematicPane>("ResponseSchematic")->Shown();
        QVERIFY(drawn.Load.Measured);
        std::vector<double> values;
        for (const Branch& b : tuned.Branches) values.push_back(b.Value);
        QCOMPARE(DrawnValues(drawn, subject), values);
        const LoadSample& near = samples[samples.size() / 3];
        ExpectPathEnd(response, tuned, near.FrequencyGHz + 1e-4, near.FrequencyGHz, near.ImpedanceOhms);
        QVERIFY(response.Text("SmithCursor").contains("the measured load's sample nearest to"));
    }
};

QTEST_MAIN(Tuning)
#include "tuning_window_test.moc"
