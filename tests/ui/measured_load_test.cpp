// The Measured load window: a load file read into it and fitted in the main
// window's band, "Design" filling the main window with the automatic
// absorption a user would type for the chosen model and calculating it as
// Calculate does, the networks to build as the engine designs and refines
// them, and the match on the measured load in the Response window.

#include <QFile>
#include <QPointer>
#include <QScreen>
#include <QStandardItemModel>
#include <QTest>
#include <cmath>
#include <functional>

#include "analysis/measured/measured_match.h"
#include "analysis/network/network_exports.h"
#include "support/load_data.h"
#include "ui/build_window.h"
#include "ui/look.h"
#include "ui/response_placement.h"
#include "ui_support.h"

using namespace zembro;
using namespace zembro::ui;
using namespace zembro::ui::testing;
using zembro::testing::Complex;
using zembro::testing::Frequencies;
using zembro::testing::ModelLoad;
using zembro::testing::OnePortFile;

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const std::string& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.data(), static_cast<qint64>(text.size()));
}

double CellValue(QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->data(Qt::UserRole).toDouble() : qQNaN();
}

QString CellText(QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

// A load whose data is exactly one of the four models, and the band and
// order it is designed for.
struct ModelCase {
    const char* name;
    LoadType model;
    double r, element;
    const char* f1;
    const char* f2;
    int order;
};

const ModelCase ModelCases[] = {
    {"series R-L", LoadType::SRL, 12.5, 1.5, "2", "4", 4},
    {"series R-C", LoadType::SRC, 10, 2, "2", "4", 6},
    {"shunt R-L", LoadType::PRL, 150, 5, "2", "4", 8},
    {"shunt R-C", LoadType::PRC, 120, 0.8, "2", "4", 10},
};

// The main window in its folder, and a load file there that File > Open load
// data reads into the Measured load window.
struct LoadFixture : MainWindowFixture {
    QString LoadPath(const char* name) const { return folder.filePath(name); }

    MeasuredLoadDriver Open(const QString& path) {
        window->SetLoadFileChooser([path](const QString&, const QString&, const QString&) { return path; });
        Driver().Trigger("ActionOpenLoad");
        return MeasuredLoadDriver(window->HasMeasuredLoad() ? window->MeasuredLoad() : nullptr);
    }

    // The band and order in the main window, then the file of the load over
    // a quarter of the band beyond each edge.
    MeasuredLoadDriver OpenModel(const std::function<Complex(double)>& load, const char* f1, const char* f2,
                                 int order, int points = 241) {
        Driver().Type("F1_text", f1);
        Driver().Type("F2_text", f2);
        Driver().Click(OrderOption(order));
        const double low = std::stod(f1), high = std::stod(f2);
        const QString path = LoadPath("load.s1p");
        Write(path, OnePortFile(load, Frequencies(low - (high - low) / 4, high + (high - low) / 4, points)));
        return Open(path);
    }
};

// What a user sees of a design: the panel, the status line and the report file.
struct SeenDesign {
    QStringList Panel;
    QString Status;
    QByteArray Report;
};

SeenDesign SeenOf(const MainWindowFixture& f) {
    return {f.Panel(), f.Driver().Status(), ReadAll(f.ReportPath())};
}

// The request typed into a fresh main window by hand, click by click, and
// calculated.
SeenDesign TypedByHand(const DesignRequest& r) {
    MainWindowFixture g;
    const MainWindowDriver d = g.Driver();
    g.TypeDesign(QString::fromStdString(r.LowerFreqText), QString::fromStdString(r.UpperFreqText),
                 QString::fromStdString(r.HighZText), QString::fromStdString(r.LowZText));
    d.Click(OrderOption(r.Order));
    d.Click(r.Topology == Topology::QuasiHighpass ? "QHP_select" : "QLP_select");
    d.Click("LC_abs");
    d.Absorption().Click("LC_auto");
    d.Absorption().Click(LoadOption(r.LoadType));
    d.Absorption().Type("LC_text", QString::fromStdString(r.LoadElementText));
    d.Calculate();
    return SeenOf(g);
}

// The load of a one-port file as Touchstone 2.0, whose keywords give its
// ports, so that any name may carry it (version 1 takes them from ".s1p").
std::string KeywordFile(const std::function<Complex(double)>& load, const std::vector<double>& frequenciesGHz) {
    const std::string plain = OnePortFile(load, frequenciesGHz);
    const std::size_t data = plain.find('\n') + 1;
    return "[Version] 2.0\n" + plain.substr(0, data) + "[Number of Ports] 1\n[Number of Frequencies] " +
           std::to_string(frequenciesGHz.size()) + "\n[Network Data]\n" + plain.substr(data) + "[End]\n";
}

// The shown networks and figures against the engine's own match of the last design.
void CompareWithEngine(const MeasuredLoadDriver& m, const MeasuredMatch& engine) {
    QVERIFY(engine.Analytic);
    QVERIFY(engine.Refined);
    // The window lists the networks from the load's terminals.
    const std::vector<Branch>& analyticFromSource = engine.Analytic->Network.Branches;
    const std::vector<Branch>& refinedFromSource = engine.Refined->Network.Branches;
    const std::vector<Branch> analytic(analyticFromSource.rbegin(), analyticFromSource.rend());
    const std::vector<Branch> refined(refinedFromSource.rbegin(), refinedFromSource.rend());
    QCOMPARE(m.Network()->rowCount(), static_cast<int>(analytic.size()));
    for (std::size_t i = 0; i < analytic.size(); ++i) {
        const int row = static_cast<int>(i);
        QCOMPARE(CellValue(m.Network(), row, NetworkPositionColumn), double(i + 1));
        QVERIFY(CellText(m.Network(), row, NetworkKindColumn).startsWith(QChar(analytic[i].Kind)));
        QCOMPARE(CellText(m.Network(), row, NetworkConnectionColumn),
                 QString(analytic[i].Placement == BranchPlacement::Series ? "series" : "shunt"));
        QCOMPARE(CellValue(m.Network(), row, NetworkAnalyticColumn), analytic[i].Value);
        QCOMPARE(CellValue(m.Network(), row, NetworkRefinedColumn), refined[i].Value);
        QVERIFY(CellText(m.Network(), row, NetworkRefinedColumn).endsWith(analytic[i].Kind == 'L' ? " nH" : " pF"));
    }
    QCOMPARE(CellValue(m.Figures(), FigureAnalyticRow, MatchGammaColumn), engine.Analytic->Evaluation.GammaMax);
    QCOMPARE(CellValue(m.Figures(), FigureAnalyticRow, MatchVswrColumn), engine.Analytic->Evaluation.VswrMax);
    QCOMPARE(CellValue(m.Figures(), FigureRefinedRow, MatchGammaColumn), engine.Refined->Evaluation.GammaMax);
    QCOMPARE(CellValue(m.Figures(), FigureRefinedRow, MatchVswrColumn), engine.Refined->Evaluation.VswrMax);
    QCOMPARE(CellValue(m.Figures(), FigureRefinedRow, MatchReturnLossColumn),
             engine.Refined->Evaluation.ReturnLossDbMin);
    QVERIFY(engine.Limit);
    QCOMPARE(CellValue(m.Figures(), FigureBoundRow, MatchGammaColumn), engine.Limit->Bound.Gamma);
}

// Picks a model in the window's list as a user does, with the keyboard.
void Pick(const MeasuredLoadDriver& m, LoadType model) {
    m.Focus("ModelChoice");
    m.Key("ModelChoice", Qt::Key_Home);
    for (int step = 0; step < 4 && m.Chosen("ModelChoice") != static_cast<int>(model); ++step) {
        m.Key("ModelChoice", Qt::Key_Down);
    }
}

}  // namespace

class MeasuredLoadWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(*qApp); }

    // Each model's own data: its fit is the model (ten digits read as the
    // model's values), its fit error nil, it is the best candidate and chosen;
    // the window says how many of the file's frequencies the main window's band holds.
    void theFitTableFindsTheModelOfExactData() {
        for (const ModelCase& c : ModelCases) {
            const QByteArray trace = c.name;
            LoadFixture f;
            const MeasuredLoadDriver m = f.OpenModel(ModelLoad(c.model, c.r, c.element), c.f1, c.f2, c.order);
            QVERIFY2(m && m->isVisible(), trace);
            QVERIFY2(m.Message().isEmpty(), qPrintable(m.Message()));
            QVERIFY2(m.FileName().startsWith("load.s1p"), trace);
            // 241 points over 1.5 bandwidths, two of them on the band's edges: 161 from edge to edge.
            QVERIFY2(m.Text("LoadBand").startsWith("161 of the file's frequencies lie in the band 2 to 4 GHz"),
                     qPrintable(m.Text("LoadBand")));
            QVERIFY2(m.Text("LoadBand").contains(QString("N=%1").arg(c.order)), trace);
            const int row = static_cast<int>(c.model);
            QCOMPARE(QString::fromStdString(TypedNumberText(CellValue(m.Fits(), row, FitResistanceColumn))),
                     QString::fromStdString(TypedNumberText(c.r)));
            QCOMPARE(QString::fromStdString(TypedNumberText(CellValue(m.Fits(), row, FitElementColumn))),
                     QString::fromStdString(TypedNumberText(c.element)));
            QVERIFY2(CellText(m.Fits(), row, FitElementColumn).endsWith(IsInductiveLoad(c.model) ? " nH" : " pF"),
                     trace);
            QVERIFY2(CellValue(m.Fits(), row, FitErrorColumn) < 1e-9, trace);
            QCOMPARE(CellText(m.Fits(), row, FitStandingColumn), QString("candidate, the best"));
            QCOMPARE(m->ChosenModel(), std::optional<LoadModel>(ModelOfLoad(c.model)));
            QVERIFY2(m.Enabled("DesignButton"), trace);
            QCOMPARE(m.Network()->rowCount(), 0);

            // The models on the wrong side of the source say so, and cannot be picked.
            m.Type("SourceText", "200");
            m.Key("SourceText", Qt::Key_Return);
            if (IsSeriesLoad(c.model)) {
                QCOMPARE(CellText(m.Fits(), row, FitStandingColumn), QString("candidate, the best"));
            } else {
                QVERIFY2(CellText(m.Fits(), row, FitStandingColumn).contains("200"), trace);
                QVERIFY2(m->ChosenModel() != std::optional<LoadModel>(ModelOfLoad(c.model)), trace);
            }
        }
    }

    // A series resonance in the band, which no absorbable model describes:
    // the window says no model suits, yet the table holds all six fits with
    // their numbers, the poor ones greyed; the series R-L-C is the load, not
    // greyed, and no analytic design takes it; the choice offers the four only.
    void theFitTableHoldsEveryFitWhenNoneSuits() {
        LoadFixture f;
        const MeasuredLoadDriver m = f.OpenModel(
            [](double fGHz) {
                const double w = zembro::testing::OmegaOf(fGHz);
                return Complex{5, w * 8e-9 - 1 / (w * 0.5e-12)};
            },
            "2", "4", 4);
        QVERIFY(m);
        QVERIFY2(m.Text("LoadMessage").contains("no load model suits"), qPrintable(m.Text("LoadMessage")));
        QCOMPARE(m.Fits()->rowCount(), 6);
        const QBrush grey = m.Fits()->palette().brush(QPalette::Disabled, QPalette::Text);
        for (int row = 0; row < 6; ++row) {
            const QByteArray trace = CellText(m.Fits(), row, FitModelColumn).toUtf8();
            const double r = CellValue(m.Fits(), row, FitResistanceColumn);
            QVERIFY2(std::isfinite(r) && r != 0, trace);
            QVERIFY2(CellText(m.Fits(), row, FitElementColumn) != "-", trace);
            QVERIFY2(!CellText(m.Fits(), row, FitErrorColumn).isEmpty(), trace);
            QVERIFY2(!CellText(m.Fits(), row, FitStandingColumn).isEmpty(), trace);
            const bool poor = !(CellValue(m.Fits(), row, FitErrorColumn) <= MeaningfulFitError);
            QCOMPARE(m.Fits()->item(row, FitResistanceColumn)->foreground() == grey, poor);
        }
        const int series = static_cast<int>(LoadModel::SRLC);
        QVERIFY(CellText(m.Fits(), series, FitModelColumn).contains("SRLC"));
        QCOMPARE(CellText(m.Fits(), series, FitElementColumn), QString("8 nH, 0.5 pF"));
        QCOMPARE(CellText(m.Fits(), series, FitStandingColumn),
                 QString("no analytic design absorbs a series R-L-C load"));
        QVERIFY(CellValue(m.Fits(), series, FitErrorColumn) < 1e-9);
        QCOMPARE(m.Find<QComboBox>("ModelChoice")->count(), 4);
        QCOMPARE(m->ChosenModel(), std::optional<LoadModel>());
    }

    // Design: the main window holds what StartMeasuredDesign's request says,
    // its panel, status line and report file are those of that request typed
    // by hand, and the window's networks are MatchMeasuredLoad's of the design.
    // The main window may stand in any mode before: every other case starts
    // from a manual placement of the other family.
    void designFillsTheMainWindowAndRefinesItsNetwork() {
        bool fromManual = false;
        for (const ModelCase& c : ModelCases) {
            const QByteArray trace = QByteArray(c.name) + (fromManual ? ", from a manual placement" : "");
            LoadFixture f;
            MainWindow& w = *f.window;
            const MainWindowDriver d = f.Driver();
            if (fromManual) {
                d.Click(FamilyOfModel(c.model) == Topology::QuasiLowpass ? "QHP_select" : "QLP_select");
                d.Click("LC_abs");
                d.Absorption().Click("LC_man");
                d.Click("N10");
                d.Manual().Click(ZeroRight(2));
                d.Manual().Type("Offset_text", "0.3");
                QVERIFY2(w.Manual()->isVisible(), trace);
            }
            const MeasuredLoadDriver m = f.OpenModel(ModelLoad(c.model, c.r, c.element), c.f1, c.f2, c.order);
            QVERIFY2(m, trace);
            const LoadReading reading = ReadTouchstoneFile(f.LoadPath("load.s1p").toStdString(), 1);
            MeasuredLoadInputs inputs;
            inputs.LowerFreqText = c.f1;
            inputs.UpperFreqText = c.f2;
            inputs.Order = c.order;
            const MeasuredLoadStart start = StartMeasuredDesign(reading.Load, inputs);
            QVERIFY2(start.Ok(), trace);
            const DesignRequest& r = start.Request;

            m.Click("DesignButton");
            QCOMPARE(d.Text("Zhigh_text"), QString::fromStdString(r.HighZText));
            QCOMPARE(d.Text("Zlow_text"), QString::fromStdString(r.LowZText));
            QCOMPARE(d.Text("F1_text"), QString(c.f1));
            QVERIFY2(d.Checked(OrderOption(c.order)), trace);
            QVERIFY2(d.Checked(r.Topology == Topology::QuasiHighpass ? "QHP_select" : "QLP_select"), trace);
            QVERIFY2(d.Checked("LC_abs"), trace);
            const AbsorptionDriver a = d.Absorption();
            QVERIFY2(a->isVisible(), trace);
            QVERIFY2(a.Checked("LC_auto"), trace);
            QVERIFY2(a.Checked(LoadOption(c.model)) && a.Enabled(LoadOption(c.model)), trace);
            QCOMPARE(a.Text("LC_text"), QString::fromStdString(r.LoadElementText));
            QCOMPARE(a.Text("LC_label"), QString(IsInductiveLoad(c.model) ? "L(nH)=" : "C(pF)="));
            QCOMPARE(a.Background("LC_text"), White);
            QVERIFY2(!w.HasManual() || !w.Manual()->isVisible(), trace);

            const SeenDesign designed = SeenOf(f);
            const SeenDesign typed = TypedByHand(r);
            QCOMPARE(designed.Panel, typed.Panel);
            QCOMPARE(designed.Status, typed.Status);
            QVERIFY2(!designed.Report.isEmpty(), trace);
            QCOMPARE(designed.Report, typed.Report);

            const DesignSnapshot& last = w.Controller().LastDesign();
            QVERIFY2(last.Listed() && last.Measured, trace);
            // The measured design kept is the one the window shows, and its
            // analytic design is the main window's Calculate.
            QVERIFY2(m->ShownDesign() == last.Measured, trace);
            QVERIFY2(last.Measured->Calculation.Panel == last.Result.Panel, trace);
            QCOMPARE(last.Measured->Calculation.Status, last.Result.Status);
            QVERIFY2(last.Measured->State == last.State, trace);
            QCOMPARE(last.Measured->Request.OffsetText, last.Request.OffsetText);
            QCOMPARE(last.Measured->Request.HighZText, last.Request.HighZText);
            QCOMPARE(last.Measured->LoadFile,
                     std::filesystem::absolute(f.LoadPath("load.s1p").toStdString()));
            const MeasuredMatch engine = MatchMeasuredLoad(start.BandSamples, last.Result.Ladder, last.Request,
                                                           last.Result.Inputs, last.State, last.Result.Outcome, true);
            CompareWithEngine(m, engine);
            // The load is the model: its network matches it as the ladder was designed.
            QVERIFY2(engine.Analytic->Evaluation.GammaMax <= DesignedWorstReflection(last.Request, last.State) * 1.001,
                     trace);
            QVERIFY2(m.Text("NetworkNote").contains("fitted to load.s1p"), qPrintable(m.Text("NetworkNote")));
            fromManual = !fromManual;
        }
    }

    // Another design calculated in the main window afterwards is not the
    // load's: the networks go from the window and the curves from the Response window.
    void theNetworksGoWithTheNextDesign() {
        LoadFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        const MeasuredLoadDriver m = f.OpenModel(ModelLoad(LoadType::SRL, 12.5, 1.5), "2", "4", 4);
        QVERIFY(m);
        d.Trigger("ActionResponse");
        const ResponseDriver r = d.Response();
        m.Click("DesignButton");
        QVERIFY(m.Network()->rowCount() > 0);
        r->SetView(ResponseView::ReturnLoss);
        QCOMPARE(r.Chart()->Content().Curves.size(), std::size_t(4));

        d.Type("Zlow_text", "10");
        d.Calculate();
        QVERIFY(!w.Controller().LastDesign().Measured);
        QVERIFY(!m->ShownDesign());
        QCOMPARE(m.Network()->rowCount(), 0);
        QVERIFY(CellText(m.Figures(), FigureRefinedRow, MatchGammaColumn).isEmpty());
        QVERIFY(m.Text("NetworkNote").contains("not this load's"));
        QCOMPARE(r.Chart()->Content().Curves.size(), std::size_t(2));
        r->SetView(ResponseView::Smith);
        QCOMPARE(r.Smith()->Content().Traces.size(), std::size_t(4));

        // Design again: they come back; a design file opened takes them away
        // too, and so does another load file.
        m.Click("DesignButton");
        QCOMPARE(r.Smith()->Content().Traces.size(), std::size_t(7));
        QVERIFY(m->ShownDesign());
        const QString saved = f.folder.filePath("match.zembro");
        const auto choose = [saved](const QString&, const QString&, const QString&) { return saved; };
        w.Controller().SetFileChooser(choose);
        w.Controller().SetOpenFileChooser(choose);
        d.Trigger("ActionSaveDesign");
        d.Trigger("ActionOpenDesign");
        QVERIFY(d.Status().isEmpty());
        QVERIFY(!m->ShownDesign());
        QCOMPARE(m.Network()->rowCount(), 0);
        QCOMPARE(r.Smith()->Content().Traces.size(), std::size_t(0));

        d.Calculate();
        m.Click("DesignButton");
        QVERIFY(m->ShownDesign());
        Write(f.LoadPath("other.s1p"), OnePortFile(ModelLoad(LoadType::SRL, 10, 1), Frequencies(1.5, 4.5, 241)));
        QCOMPARE(f.Open(f.LoadPath("other.s1p")).get(), m.get());
        QVERIFY(m.FileName().startsWith("other.s1p"));
        QVERIFY(!m->ShownDesign());
        QVERIFY(!w.Controller().LastDesign().Measured);
        QVERIFY(w.Controller().LastDesign().Listed());
        QCOMPARE(r.Smith()->Content().Traces.size(), std::size_t(4));
        QVERIFY(m.Text("NetworkNote").startsWith("Design fills the main window"));
    }

    // The Response window shows the return loss and VSWR of both networks on
    // the measured load at the file's frequencies in the band, and on its
    // Smith chart the measured load and both inputs, normalised to the source.
    void theResponseWindowShowsTheMatchOnTheMeasuredLoad() {
        LoadFixture f;
        const MainWindowDriver d = f.Driver();
        // A short antenna, which no model is: the refinement gains.
        const MeasuredLoadDriver m =
            f.OpenModel(zembro::testing::ShortAntenna(0.5, 4, 0.975, 10, 2, 0.3), "0.95", "1", 6);
        QVERIFY(m);
        m.Click("DesignButton");
        const std::shared_ptr<const MeasuredDesign> shown = m->ShownDesign();
        QVERIFY(shown && shown->Match.Analytic && shown->Match.Refined);
        QVERIFY(shown->Match.Refined->Evaluation.GammaMax < shown->Match.Analytic->Evaluation.GammaMax);
        d.Trigger("ActionResponse");
        const ResponseDriver r = d.Response();

        for (ResponseView view : {ResponseView::ReturnLoss, ResponseView::Vswr}) {
            r->SetView(view);
            const ChartContent& content = r.Chart()->Content();
            QCOMPARE(content.Curves.size(), std::size_t(4));
            const MatchedNetwork* networks[] = {&*shown->Match.Analytic, &*shown->Match.Refined};
            for (int k = 0; k < 2; ++k) {
                const ChartCurve& curve = content.Curves[std::size_t(2 + k)];
                QCOMPARE(curve.Name, QString(k == 0 ? "analytic network on the measured load"
                                                    : "refined network on the measured load"));
                const std::vector<MatchPoint>& points = networks[k]->Evaluation.Points;
                QCOMPARE(curve.Values.size(), shown->BandSamples.size());
                QCOMPARE(curve.FrequenciesGHz.size(), shown->BandSamples.size());
                for (std::size_t i = 0; i < points.size(); ++i) {
                    QCOMPARE(curve.FrequenciesGHz[i], shown->BandSamples[i].FrequencyGHz);
                    QCOMPARE(curve.Values[i],
                             view == ResponseView::ReturnLoss ? points[i].ReturnLossDb : points[i].Vswr);
                }
                // Drawn at those frequencies, in a colour of its own, named in the legend.
                QCPGraph* graph = r.Chart()->CurveGraph(std::size_t(2 + k));
                QCOMPARE(graph->dataCount(), static_cast<int>(points.size()));
                QCOMPARE(graph->data()->at(0)->key, points.front().FrequencyGHz);
                QVERIFY(r.Chart()->LegendNames().contains(curve.Name));
                for (std::size_t other = 0; other < content.Curves.size(); ++other) {
                    if (other != std::size_t(2 + k)) QVERIFY(content.Curves[other].Pen.color() != curve.Pen.color());
                }
            }
        }
        QVERIFY(r.Text("Limit").contains("On the measured load the analytic network keeps it at"));
        // A marker in the band marks every curve; one outside it only the
        // ladder's, for the measured data stop at the band's edges.
        const auto tracers = [r] {
            int count = 0;
            for (int i = 0; i < r.Chart()->itemCount(); ++i) {
                count += qobject_cast<QCPItemTracer*>(r.Chart()->item(i)) != nullptr;
            }
            return count;
        };
        r->AddMarker(0.975);
        QCOMPARE(tracers(), 4);
        r->ClearMarkers();
        r->AddMarker(0.93);
        QCOMPARE(tracers(), 2);
        r->ClearMarkers();

        r->SetView(ResponseView::Smith);
        const SmithContent& smith = r.Smith()->Content();
        QCOMPARE(smith.Traces.size(), std::size_t(7));
        const SmithTrace& load = smith.Traces[4];
        QVERIFY(load.Name.startsWith("measured load (50"));
        for (std::size_t i = 0; i < shown->BandSamples.size(); ++i) {
            const Complex z = shown->BandSamples[i].ImpedanceOhms;
            const Complex gamma = (z - 50.0) / (z + 50.0);
            QVERIFY(std::abs(load.Reflection[i] - gamma) < 1e-12);
            // |Gamma| of each input is what the evaluation reports.
            QCOMPARE(std::abs(smith.Traces[5].Reflection[i]), shown->Match.Analytic->Evaluation.Points[i].Reflection);
            QCOMPARE(std::abs(smith.Traces[6].Reflection[i]), shown->Match.Refined->Evaluation.Points[i].Reflection);
        }
        QVERIFY(r.Smith()->LegendNames().contains(smith.Traces[6].Name));
    }

    // Each export holds the refined network exactly as the engine writes it,
    // over the file's frequencies; the report file and the load data are
    // never written over, and a place that takes no file says so.
    void theRefinedNetworkIsExported() {
        LoadFixture f;
        const MainWindowDriver d = f.Driver();
        const MeasuredLoadDriver m =
            f.OpenModel(zembro::testing::ShortAntenna(0.5, 4, 0.975, 10, 2, 0.3), "0.95", "1", 6);
        QVERIFY(m);
        QVERIFY(!m.Enabled("ExportSpiceButton"));
        m.Click("DesignButton");
        const std::shared_ptr<const MeasuredDesign> shown = m->ShownDesign();
        QVERIFY(shown && shown->Match.Refined);
        const LoadReading reading = ReadTouchstoneFile(f.LoadPath("load.s1p").toStdString(), 1);
        const std::vector<double> frequencies = MatchExportFrequenciesGHz(reading.Load);
        const LoadModelFit& model = shown->Fit.Of(shown->Model);
        QString chosen;
        m->SetFileChooser([&](const QString&, const QString&, const QString&) { return chosen; });
        const struct {
            NetworkExportFormat format;
            const char* button;
            const char* file;
        } exports[] = {{NetworkExportFormat::SpiceNetlist, "ExportSpiceButton", "match.cir"},
                       {NetworkExportFormat::Touchstone, "ExportTouchstoneButton", "match.s2p"},
                       {NetworkExportFormat::ElementTable, "ExportTableButton", "match.csv"}};
        for (const auto& e : exports) {
            const QByteArray trace = e.file;
            chosen = f.folder.filePath(e.file);
            QVERIFY2(m.Enabled(e.button), trace);
            m.Click(e.button);
            const ExportText refined = MakeNetworkExport(e.format, shown->Match.Refined->Network, model, frequencies);
            const ExportText analytic = MakeNetworkExport(e.format, shown->Match.Analytic->Network, model, frequencies);
            QVERIFY2(!refined.Refused() && refined.Text != analytic.Text, trace);
            QCOMPARE(ReadAll(chosen), QByteArray::fromStdString(refined.Text));
            QVERIFY2(m.Message().endsWith("is in " + chosen + "."), qPrintable(m.Message()));
        }

        const QByteArray report = ReadAll(f.ReportPath());
        const QByteArray data = ReadAll(f.LoadPath("load.s1p"));
        const struct {
            QString file;
            const char* message;
        } refusals[] = {{f.folder.filePath("./sub/../zembro.prt"), "CHOSEN FILE IS THE REPORT"},
                        {f.LoadPath("load.s1p"), "CHOSEN FILE IS THE LOAD DATA"},
                        {"/proc/self/match.cir", "EXPORT FILE NOT WRITTEN"}};
        QVERIFY(QDir(f.folder.path()).mkdir("sub"));
        for (const auto& refusal : refusals) {
            chosen = refusal.file;
            m.Click("ExportSpiceButton");
            QVERIFY2(m.Message().startsWith(refusal.message), qPrintable(m.Message()));
            QCOMPARE(m.Find<QLabel>("LoadMessage")->palette().color(QPalette::Active, QPalette::WindowText), Red);
        }
        QCOMPARE(ReadAll(f.ReportPath()), report);
        QCOMPARE(ReadAll(f.LoadPath("load.s1p")), data);

        // Cancelled: nothing written, nothing said.
        chosen.clear();
        m.Clear("LoadMessage");
        m.Click("ExportTableButton");
        QVERIFY(m.Message().isEmpty());

        // After another design there is no network of this load to export.
        d.Type("Zlow_text", "10");
        d.Calculate();
        QVERIFY(!m.Enabled("ExportSpiceButton"));
        m->Export(NetworkExportFormat::SpiceNetlist);
        QCOMPARE(m.Message(), QString("NO DESIGN TO EXPORT"));
    }

    // No writer of the windows replaces the measured load's file while its
    // design is the last design: the three exports of the refined network,
    // the four of the ladder, the saved design, the bill of materials of a
    // Build run, and the Response window's picture and sweep (the load file
    // named as each of those is saved). Each is refused with its text, and
    // the file keeps its bytes; so too where the Measured load window was
    // closed after the design and opened again on a file that cannot be
    // read, which leaves it showing the old design's networks without a load.
    void noWriterReplacesTheLoadData() {
        using Shown = std::function<QString(const MainWindowDriver&)>;
        const Shown measuredMessage = [](const MainWindowDriver& d) { return d.MeasuredLoad().Message(); };
        const Shown status = [](const MainWindowDriver& d) { return d.Status(); };
        const Shown readout = [](const MainWindowDriver& d) { return d.Response().Readout(); };
        const auto menu = [](const char* action) {
            return [action](const MainWindowDriver& d) { d.Trigger(action); };
        };
        const auto button = [](const char* control) {
            return [control](const MainWindowDriver& d) { d.MeasuredLoad().Click(control); };
        };
        const auto save = [](const MainWindowDriver& d) { d.Response().Click("SaveButton"); };
        const struct {
            const char* name;
            const char* loadName;
            std::function<void(const MainWindowDriver&)> write;
            Shown said;
            const char* refusal;  // what the text it shows starts with, %1 the load file
            bool build;       // after a Build run
        } writers[] = {
            {"network SPICE", "load.s1p", button("ExportSpiceButton"), measuredMessage,
             "CHOSEN FILE IS THE LOAD DATA", false},
            {"network Touchstone", "load.s1p", button("ExportTouchstoneButton"), measuredMessage,
             "CHOSEN FILE IS THE LOAD DATA", false},
            {"network element table", "load.s1p", button("ExportTableButton"), measuredMessage,
             "CHOSEN FILE IS THE LOAD DATA", false},
            {"ladder SPICE", "load.s1p", menu("ActionExportSpice"), status, "CHOSEN FILE IS THE LOAD DATA",
             false},
            {"ladder Touchstone", "load.s1p", menu("ActionExportTouchstone"), status,
             "CHOSEN FILE IS THE LOAD DATA", false},
            {"ladder Touchstone at 50 ohm", "load.s1p", menu("ActionExportTouchstone50"), status,
             "CHOSEN FILE IS THE LOAD DATA", false},
            {"ladder element table", "load.s1p", menu("ActionExportTable"), status,
             "CHOSEN FILE IS THE LOAD DATA", false},
            {"saved design", "load.s1p", menu("ActionSaveDesign"), status, "CHOSEN FILE IS THE LOAD DATA",
             false},
            {"bill of materials", "load.s1p", menu("ActionExportBillOfMaterials"), status,
             "CHOSEN FILE IS THE LOAD DATA", true},
            {"response picture", "load.png", save, readout, "%1 is the measured load's data", false},
            {"response sweep", "load.csv", save, readout, "%1 is the measured load's data", false},
        };
        for (const auto& writer : writers) {
            for (const bool reopened : {false, true}) {
                const QByteArray trace = QByteArray(writer.name) + (reopened ? ", in a reopened window" : "");
                LoadFixture f;
                MainWindow& w = *f.window;
                const MainWindowDriver d = f.Driver();
                d.Type("F1_text", "2");
                d.Type("F2_text", "4");
                d.Click("N4");
                const QString load = f.LoadPath(writer.loadName);
                Write(load, KeywordFile(ModelLoad(LoadType::SRL, 12.5, 1.5), Frequencies(1.5, 4.5, 241)));
                MeasuredLoadDriver m = f.Open(load);
                QVERIFY2(m && m->HasLoad(), trace);
                m.Click("DesignButton");
                QVERIFY2(w.Controller().LastDesign().Listed() && m->ShownDesign(), trace);
                if (reopened) {
                    m->close();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    QVERIFY2(!m, trace);
                    const QString broken = f.LoadPath("broken.s1p");
                    Write(broken, "# GHz S RI R 50\n1 0.1\n");
                    m = f.Open(broken);
                    QVERIFY2(m && !m->HasLoad() && m->ShownDesign() && m.Network()->rowCount() > 0, trace);
                    QVERIFY2(m.Message().startsWith("broken.s1p cannot be read"), trace);
                    // The networks it shows name their load's file.
                    QVERIFY2(m.FileName().startsWith(QString(writer.loadName) + ": the load of the last design"),
                             qPrintable(m.FileName()));
                    QCOMPARE(m.ToolTip("LoadFileName"), load);
                }
                if (writer.build) {
                    d.Trigger("ActionBuild");
                    const BuildDriver b = d.Build();
                    b.Type("Samples", "0");
                    b.Click("RunButton");
                    QVERIFY2(QTest::qWaitFor([b] { return !b->Running(); }, 240'000), trace);
                    QVERIFY2(d.Enabled("ActionExportBillOfMaterials"), trace);
                }
                d.Trigger("ActionResponse");
                const auto chooseLoad = [load](const QString&, const QString&, const QString&) { return load; };
                w.Controller().SetFileChooser(chooseLoad);
                m->SetFileChooser(chooseLoad);
                w.Response()->SetFileChooser(chooseLoad);

                const QByteArray data = ReadAll(load);
                QVERIFY2(!data.isEmpty(), trace);
                const QStringList files = QDir(f.folder.path()).entryList(QDir::Files);
                writer.write(d);
                QCOMPARE(ReadAll(load), data);
                QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files), files);
                const QString said = writer.said(d);
                QVERIFY2(said.startsWith(QString(writer.refusal).replace("%1", load)), qPrintable(trace + ": " + said));
            }
        }
    }

    // The report file of the working folder, which every Calculate rewrites,
    // is no load data: it is refused when opened, by its name or through a
    // link, and when the working folder has become the load's own since it
    // was read, Design refuses it. Nothing is calculated and the file keeps
    // its bytes.
    void theReportFileIsNoLoadData() {
        const struct {
            const char* name;
            const char* dataFile;  // where the data lie, in the fixture's folder
            const char* linkName;  // a link to them that is opened, or none
            bool moveIn;           // the working folder moved to the data's after the load was read
            const char* message;
        } cases[] = {
            {"./zembro.prt", "zembro.prt", nullptr, false,
             "zembro.prt is the report file, which every Calculate rewrites: it is not read as load data."},
            {"a link to it", "zembro.prt", "load.s1p", false,
             "load.s1p is the report file, which every Calculate rewrites: it is not read as load data."},
            {"the working folder moved to it", "sub/zembro.prt", nullptr, true,
             "No design: zembro.prt is now the report file, which the Calculate would write over."},
        };
        for (const auto& c : cases) {
            const QByteArray trace = c.name;
            LoadFixture f;
            MainWindow& w = *f.window;
            const MainWindowDriver d = f.Driver();
            d.Type("F1_text", "2");
            d.Type("F2_text", "4");
            d.Click("N4");
            QVERIFY(QDir(f.folder.path()).mkdir("sub"));
            const QString data = f.LoadPath(c.dataFile);
            Write(data, KeywordFile(ModelLoad(LoadType::SRL, 12.5, 1.5), Frequencies(1.5, 4.5, 241)));
            const QByteArray bytes = ReadAll(data);
            QString opened = c.moveIn ? data : QString("./") + c.dataFile;
            if (c.linkName) {
                opened = f.LoadPath(c.linkName);
                QVERIFY2(QFile::link(data, opened), trace);
            }
            const MeasuredLoadDriver m = f.Open(opened);
            QVERIFY2(m, trace);
            QCOMPARE(m->HasLoad(), c.moveIn);
            if (c.moveIn) QDir::setCurrent(f.folder.filePath("sub"));
            m.Click("DesignButton");
            QCOMPARE(m.Message(), QString(c.message));
            QCOMPARE(m.Find<QLabel>("LoadMessage")->palette().color(QPalette::Active, QPalette::WindowText), Red);
            QVERIFY2(!w.Controller().LastDesign().Present && f.Panel().isEmpty(), trace);
            QCOMPARE(ReadAll(data), bytes);
            QVERIFY2(!m->ShownDesign(), trace);
        }
    }

    // The window opens on the screen, and where the screen has room beside
    // the main window (the X server's 1280 by 1024 has it on the right), it
    // leaves the main window's inputs and panel in view.
    void theWindowOpensBesideTheMainWindow() {
        LoadFixture f;
        const MeasuredLoadDriver m = f.OpenModel(ModelLoad(LoadType::SRL, 12.5, 1.5), "2", "4", 4);
        QVERIFY(m);
        QVERIFY(QTest::qWaitForWindowExposed(m.get()));
        const QRect screen = m->screen()->availableGeometry();
        QTRY_VERIFY(screen.contains(m->frameGeometry()));
        QVERIFY(m->width() >= m->minimumSizeHint().width() && m->height() >= m->minimumSizeHint().height());
        if (QGuiApplication::platformName() != "xcb") QSKIP("the offscreen screen has no room beside the main window");
        const QRect main = f.window->frameGeometry();
        QTRY_VERIFY2(!m->frameGeometry().intersects(main),
                     qPrintable(QString("%1,%2 %3x%4 covers the main window at %5,%6 %7x%8")
                                    .arg(m->frameGeometry().x())
                                    .arg(m->frameGeometry().y())
                                    .arg(m->frameGeometry().width())
                                    .arg(m->frameGeometry().height())
                                    .arg(main.x())
                                    .arg(main.y())
                                    .arg(main.width())
                                    .arg(main.height())));
    }

    // A file that cannot be read says why on one line, with its line, in the
    // window; the main window's design and the load that was open stay.
    void aMalformedFileChangesNothing() {
        const struct {
            const char* name;
            const char* text;
            const char* message;
        } files[] = {
            {"short row", "# GHz S RI R 50\n1 0.1 0.2\n2 0.1\n", "line 3:"},
            {"frequency falls", "# GHz S RI R 50\n2 0.1 0.2\n1 0.1 0.2\n", "line 3:"},
            {"no number", "! a comment\n# GHz S RI R 50\n1 0.1 abc\n", "line 3:"},
            {"bad option line", "# GHz Q RI R 50\n1 0.1 0.2\n", "line 1:"},
        };
        LoadFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        const MeasuredLoadDriver m = f.OpenModel(ModelLoad(LoadType::SRL, 12.5, 1.5), "2", "4", 4);
        QVERIFY(m);
        m.Click("DesignButton");
        const SeenDesign before = SeenOf(f);
        const QString zlow = d.Text("Zlow_text");
        const QString file = m.FileName();
        const int rows = m.Network()->rowCount();
        QVERIFY(rows > 0);
        for (const auto& bad : files) {
            const QByteArray trace = bad.name;
            const QString path = f.LoadPath("bad\nname.s1p");
            Write(path, bad.text);
            QVERIFY2(!m->OpenFile(path) && f.Open(path).get() == m.get(), trace);
            QVERIFY2(m.Message().startsWith("bad?name.s1p cannot be read: " + QString(bad.message)),
                     qPrintable(m.Message()));
            QVERIFY2(!m.Message().contains('\n'), trace);
            QCOMPARE(m.FileName(), file);
            QCOMPARE(m.Network()->rowCount(), rows);
            const SeenDesign after = SeenOf(f);
            QCOMPARE(after.Panel, before.Panel);
            QCOMPARE(after.Status, before.Status);
            QCOMPARE(after.Report, before.Report);
            QCOMPARE(d.Text("Zlow_text"), zlow);
            QVERIFY2(w.Controller().LastDesign().Measured, trace);
        }

        // A file that does not reach the band: nothing to design, nothing calculated.
        LoadFixture g;
        g.Driver().Type("F1_text", "2");
        g.Driver().Type("F2_text", "4");
        const QString narrow = g.LoadPath("narrow.s1p");
        Write(narrow, OnePortFile(ModelLoad(LoadType::SRL, 12.5, 1.5), Frequencies(2.5, 3.5, 51)));
        const MeasuredLoadDriver n = g.Open(narrow);
        QVERIFY(n);
        QVERIFY2(!n.Message().isEmpty(), "the band is not covered");
        n.Click("DesignButton");
        QVERIFY(n.Message().startsWith("No design: "));
        QVERIFY(!g.window->Controller().LastDesign().Present);
        QVERIFY(g.Panel().isEmpty());
        QVERIFY(!QFile::exists(g.ReportPath()));
    }

    // A load too large for the order: the main window says so as a Calculate
    // does, and the window that no network was designed.
    void aStoppedDesignHasNoNetwork() {
        LoadFixture f;
        const MainWindowDriver d = f.Driver();
        const MeasuredLoadDriver m = f.OpenModel(ModelLoad(LoadType::SRL, 5, 20), "2", "4", 2);
        QVERIFY(m);
        QCOMPARE(m->ChosenModel(), std::optional<LoadModel>(ModelOfLoad(LoadType::SRL)));
        m.Click("DesignButton");
        QCOMPARE(d.Status().trimmed(), QString("DESIRED Q IS TOO LARGE"));
        QVERIFY(m->ShownDesign() && !m->ShownDesign()->Match.Analytic);
        QCOMPARE(m.Network()->rowCount(), 0);
        QVERIFY2(m.Text("NetworkNote").startsWith("No network was designed"), qPrintable(m.Text("NetworkNote")));
        QVERIFY(m.Text("NetworkNote").contains("DESIRED Q IS TOO LARGE"));
        QCOMPARE(m.Find<QLabel>("NetworkNote")->palette().color(QPalette::Active, QPalette::WindowText), Red);
    }

    // The source box takes one decimal number, the whole text: a text that
    // is none says so, a number out of range names the range; a plain
    // number fits the load again.
    void theSourceBoxTakesOneDecimalNumber() {
        LoadFixture f;
        const MeasuredLoadDriver m = f.OpenModel(ModelLoad(LoadType::SRL, 20, 2), "2", "4", 4);
        QVERIFY(m);
        QVERIFY(m.Enabled("DesignButton"));
        const struct {
            const char* text;
            const char* expected;
        } cases[] = {
            {"0x10", "the source's resistance \"0x10\" is not a number"},
            {"inf", "the source's resistance \"inf\" is not a number"},
            {"nan", "the source's resistance \"nan\" is not a number"},
            {"12,5", "the source's resistance \"12,5\" is not a number"},
            {"5%", "the source's resistance \"5%\" is not a number"},
            {"50 ohm", "the source's resistance \"50 ohm\" is not a number"},
            {"1e999", "the source's resistance must be a finite number of ohms above 0"},
            {"-0", "the source's resistance must be a finite number of ohms above 0"},
            {"-50", "the source's resistance must be a finite number of ohms above 0"},
        };
        for (const auto& c : cases) {
            m.Type("SourceText", c.text);
            m.Key("SourceText", Qt::Key_Return);
            QVERIFY2(m.Text("LoadMessage").contains(c.expected), qPrintable(c.text + (": " + m.Text("LoadMessage"))));
        }
        m.Type("SourceText", "5e1");
        m.Key("SourceText", Qt::Key_Return);
        QVERIFY2(m.Text("LoadMessage").isEmpty(), qPrintable(m.Text("LoadMessage")));
        QCOMPARE(m->ChosenModel(), std::optional<LoadModel>(ModelOfLoad(LoadType::SRL)));
    }

    // Every model that can be designed may be picked in place of the best
    // one: the main window then designs that model's absorption.
    void aPickedModelIsTheOneDesigned() {
        LoadFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        const MeasuredLoadDriver m = f.OpenModel(zembro::testing::TransistorInput(8, 0.6, 3, 0.4), "1.5", "2.5", 4);
        QVERIFY(m);
        int picked = 0;
        for (LoadType model : {LoadType::SRL, LoadType::SRC, LoadType::PRL, LoadType::PRC}) {
            const QByteArray trace = LoadModelName(model);
            const auto* items = qobject_cast<QStandardItemModel*>(m.Find<QComboBox>("ModelChoice")->model());
            QVERIFY(items);
            const bool offered = items->item(static_cast<int>(model))->isEnabled();
            Pick(m, model);
            if (!offered) {
                QVERIFY2(m->ChosenModel() != std::optional<LoadModel>(ModelOfLoad(model)), trace);
                continue;
            }
            QCOMPARE(m->ChosenModel(), std::optional<LoadModel>(ModelOfLoad(model)));
            m.Click("DesignButton");
            QVERIFY2(d.Absorption().Checked(LoadOption(model)), trace);
            QVERIFY2(w.Controller().LastDesign().Measured, trace);
            QCOMPARE(w.Controller().LastDesign().Measured->Model, ModelOfLoad(model));
            // The pick stands through the Calculate it made.
            QCOMPARE(m->ChosenModel(), std::optional<LoadModel>(ModelOfLoad(model)));
            ++picked;
        }
        QVERIFY(picked >= 2);
    }
};

QTEST_MAIN(MeasuredLoadWindowTest)
#include "measured_load_test.moc"
