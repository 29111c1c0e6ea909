// The Load window: a load file read into it and fitted in the main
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
#include "design/load_matching.h"
#include "analysis/network/network_exports.h"
#include "support/independent_match.h"
#include "support/load_data.h"
#include "ui/build_window.h"
#include "ui/look.h"
#include "ui/response_placement.h"
#include "ui/response_text.h"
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
// data reads into the Load window.
struct LoadFixture : MainWindowFixture {
    QString LoadPath(const char* name) const { return folder.filePath(name); }

    LoadDriver Open(const QString& path) {
        window->SetLoadFileChooser([path](const QString&, const QString&, const QString&) { return path; });
        Driver().Trigger("ActionOpenLoad");
        const LoadDriver load(window->HasLoad() ? window->Load() : nullptr);
        // The analytic design is what these tests look at: the route search
        // beside it tries the smallest ladders alone.
        if (load) load.TypeLargestOrder(2);
        return load;
    }

    // The band and order in the main window, then the file of the load over
    // a quarter of the band beyond each edge.
    LoadDriver OpenModel(const std::function<Complex(double)>& load, const char* f1, const char* f2,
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

// Clicks a row of a table as a user does, in its first cell.
void ClickRow(QTableWidget* table, int row) {
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(row, 1)).center());
}

// The shown networks and figures against the engine's own match of the last design.
void CompareWithEngine(const LoadDriver& m, const MeasuredMatch& engine) {
    QVERIFY(engine.Analytic);
    // The analytic design's own route, first in the routes table.
    QVERIFY(CellText(m.Routes(), 0, RouteKindColumn).startsWith("analytic ("));
    ClickRow(m.Routes(), 0);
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
void Pick(const LoadDriver& m, LoadType model) {
    m.Focus("ModelChoice");
    m.Key("ModelChoice", Qt::Key_Home);
    for (int step = 0; step < 6 && m->ChosenModel() != std::optional<LoadModel>(ModelOfLoad(model)); ++step) {
        m.Key("ModelChoice", Qt::Key_Down);
    }
}

// The Load window of the main window, opened from its View menu as a user
// does, with a load typed into it over the main window's band.
LoadDriver OpenTyped(const MainWindowFixture& f, const char* f1, const char* f2, int order, bool parallel,
                     const char* r, const char* l, const char* c) {
    const MainWindowDriver d = f.Driver();
    d.Type("F1_text", f1);
    d.Type("F2_text", f2);
    d.Click(OrderOption(order));
    d.Trigger("ActionLoad");
    const LoadDriver m(f.window->Load());
    m.Click("LoadTyped");
    if (parallel) {
        m.Focus("TypedCircuit");
        m.Key("TypedCircuit", Qt::Key_End);
    }
    m.Type("TypedR", r);
    m.Type("TypedL", l);
    m.Type("TypedC", c);
    return m;
}

// Whether a box shows its whole text: the text's width within the box's
// text area (its margins and the cursor's pixel aside).
bool ShowsWhole(const QLineEdit* box) {
    return box->fontMetrics().horizontalAdvance(box->text()) <= box->width() - 4;
}

// The networks' element values as the window lists them from the load, in
// one of its columns.
std::vector<double> ColumnValues(QTableWidget* table, int column) {
    std::vector<double> values;
    for (int row = 0; row < table->rowCount(); ++row) values.push_back(CellValue(table, row, column));
    return values;
}

std::vector<double> ValuesFromLoad(const Network& network) {
    std::vector<double> values;
    for (std::size_t i = 0; i < network.Branches.size(); ++i) values.push_back(BranchFromLoad(network, i).Value);
    return values;
}

}  // namespace

class LoadWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(*qApp); }

    // Load data opened while the main window's band is empty, or half of
    // it: the window says which edge is missing, and never quotes the empty
    // texts nor the 0 GHz they would read as.
    void anEmptyBandIsSaidToBeMissing() {
        const struct {
            const char* F1;
            const char* F2;
            const char* Missing;
        } cases[] = {{"", "", "F1 and F2 are empty"}, {"2", "", "F2 is empty"}, {" ", "4", "F1 is empty"}};
        for (const auto& c : cases) {
            LoadFixture f;
            f.Driver().Type("F1_text", c.F1);
            f.Driver().Type("F2_text", c.F2);
            const QString path = f.LoadPath("load.s1p");
            Write(path, OnePortFile([](double) { return Complex{12.5, 5}; }, Frequencies(1, 5, 41)));
            const LoadDriver load = f.Open(path);
            QVERIFY(load);
            const QString message = load.Message();
            const QString note = load.Text("LoadBand");
            QVERIFY2(message.contains(c.Missing), qPrintable(message));
            QVERIFY2(note.contains(c.Missing), qPrintable(note));
            for (const QString& text : {message, note}) {
                QVERIFY2(!text.contains("0 GHz to 0 GHz") && !text.contains("is no band") && !text.contains("  to ") &&
                             !text.contains(" to  GHz"),
                         qPrintable(text));
            }
            // Typed, the band is read as before.
            f.Driver().Type("F1_text", "2");
            f.Driver().Type("F2_text", "4");
            QVERIFY2(load.Text("LoadBand").contains("2 to 4 GHz"), qPrintable(load.Text("LoadBand")));
        }
    }

    // Each model's own data: its fit is the model (ten digits read as the
    // model's values), its fit error nil, it is the best candidate and chosen;
    // the window says how many of the file's frequencies the main window's band holds.
    void theFitTableFindsTheModelOfExactData() {
        for (const ModelCase& c : ModelCases) {
            const QByteArray trace = c.name;
            LoadFixture f;
            const LoadDriver m = f.OpenModel(ModelLoad(c.model, c.r, c.element), c.f1, c.f2, c.order);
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
    // their numbers, greyed where no analytic design takes them; the series
    // R-L-C is the load, and no analytic design takes it; the best route is
    // chosen.
    void theFitTableHoldsEveryFitWhenNoneSuits() {
        LoadFixture f;
        const LoadDriver m = f.OpenModel(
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
            // Greyed where no analytic design takes it, offered where one does.
            const bool offered = m.Find<QComboBox>("ModelChoice")->findText(CellText(m.Fits(), row, FitModelColumn)) >= 0;
            QCOMPARE(m.Fits()->item(row, FitResistanceColumn)->foreground() == grey, !offered);
        }
        const int series = static_cast<int>(LoadModel::SRLC);
        QVERIFY(CellText(m.Fits(), series, FitModelColumn).contains("SRLC"));
        QCOMPARE(CellText(m.Fits(), series, FitElementColumn), QString("8 nH, 0.5 pF"));
        QCOMPARE(CellText(m.Fits(), series, FitStandingColumn),
                 QString("no analytic design absorbs a series R-L-C load"));
        QVERIFY(CellValue(m.Fits(), series, FitErrorColumn) < 1e-9);
        QVERIFY(m.Fits()->item(series, FitModelColumn)->foreground() == grey);
        QCOMPARE(m.Find<QComboBox>("ModelChoice")->itemData(0).toInt(), -1);  // the best route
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
            const LoadDriver m = f.OpenModel(ModelLoad(c.model, c.r, c.element), c.f1, c.f2, c.order);
            QVERIFY2(m, trace);
            const LoadReading reading = ReadTouchstoneFile(f.LoadPath("load.s1p").toStdString(), 1);
            MeasuredLoadInputs inputs;
            inputs.LowerFreqText = c.f1;
            inputs.UpperFreqText = c.f2;
            inputs.Order = c.order;
            const MeasuredLoadStart start = StartMeasuredDesign(reading.Load, inputs);
            QVERIFY2(start.Ok(), trace);
            const DesignRequest& r = start.Request;

            m.Design();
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
            QVERIFY2(ShowsWhole(a.Find<QLineEdit>("LC_text")), trace);
            QVERIFY2(!a.Marked("LC_text"), trace);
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
        const LoadDriver m = f.OpenModel(ModelLoad(LoadType::SRL, 12.5, 1.5), "2", "4", 4);
        QVERIFY(m);
        d.Trigger("ActionResponse");
        const ResponseDriver r = d.Response();
        m.Design();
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
        m.Design();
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
        m.Design();
        QVERIFY(m->ShownDesign());
        Write(f.LoadPath("other.s1p"), OnePortFile(ModelLoad(LoadType::SRL, 10, 1), Frequencies(1.5, 4.5, 241)));
        QCOMPARE(f.Open(f.LoadPath("other.s1p")).get(), m.get());
        QVERIFY(m.FileName().startsWith("other.s1p"));
        QVERIFY(!m->ShownDesign());
        QVERIFY(!w.Controller().LastDesign().Measured);
        QVERIFY(w.Controller().LastDesign().Listed());
        QCOMPARE(r.Smith()->Content().Traces.size(), std::size_t(4));
        QVERIFY(m.Text("NetworkNote").startsWith("Design matches the load"));
    }

    // The Response window shows the return loss and VSWR of the analytic
    // network and of the chosen one (the network the Load window marks, which
    // the Build window builds and the exports write, not the analytic design
    // refined) on the measured load at the file's frequencies in the band, and
    // on its Smith chart the measured load and both inputs, normalised to the
    // source; every window names the chosen network alike.
    void theResponseWindowShowsTheMatchOnTheMeasuredLoad() {
        LoadFixture f;
        const MainWindowDriver d = f.Driver();
        // A short antenna, which no model is: the refinement gains.
        const LoadDriver m =
            f.OpenModel(zembro::testing::ShortAntenna(0.5, 4, 0.975, 10, 2, 0.3), "0.95", "1", 6);
        QVERIFY(m);
        m.Design();
        const std::shared_ptr<const MeasuredDesign> shown = m->ShownDesign();
        QVERIFY(shown && shown->Match.Analytic && shown->Match.Refined);
        QVERIFY(shown->Match.Refined->Evaluation.GammaMax < shown->Match.Analytic->Evaluation.GammaMax);
        // The search chose a network other than the analytic one refined.
        const RouteOutcome* route = shown->Routes.ChosenRoute();
        const MatchedNetwork* chosen = NetworkToExport(*shown);
        QVERIFY(route && chosen == &*shown->Match.Chosen);
        QVERIFY(chosen->Network.Branches.size() != shown->Match.Refined->Network.Branches.size() ||
                chosen->Evaluation.GammaMax != shown->Match.Refined->Evaluation.GammaMax);
        const QString name = QString("the chosen network (%1, %2 elements, the %3 route)")
                                 .arg(LadderFamilyName(route->Family))
                                 .arg(chosen->Network.Branches.size())
                                 .arg(MatchRouteName(route->Route));
        const QString lead = QString("The chosen network: the %1 route").arg(MatchRouteName(route->Route));
        QVERIFY2(m.Text("NetworkNote").startsWith(lead), qPrintable(m.Text("NetworkNote")));
        d.Trigger("ActionResponse");
        const ResponseDriver r = d.Response();

        for (ResponseView view : {ResponseView::ReturnLoss, ResponseView::Vswr}) {
            r->SetView(view);
            const ChartContent& content = r.Chart()->Content();
            QCOMPARE(content.Curves.size(), std::size_t(4));
            const MatchedNetwork* networks[] = {&*shown->Match.Analytic, chosen};
            for (int k = 0; k < 2; ++k) {
                const ChartCurve& curve = content.Curves[std::size_t(2 + k)];
                QCOMPARE(curve.Name, QString(k == 0 ? "analytic network on the measured load"
                                                    : "chosen network on the measured load"));
                const std::vector<MatchPoint>& points = networks[k]->Evaluation.Points;
                QCOMPARE(curve.Values.size(), shown->BandSamples.size());
                QCOMPARE(curve.FrequenciesGHz.size(), shown->BandSamples.size());
                for (std::size_t i = 0; i < points.size(); ++i) {
                    QCOMPARE(curve.FrequenciesGHz[i], shown->BandSamples[i].FrequencyGHz);
                    QCOMPARE(curve.Values[i],
                             view == ResponseView::ReturnLoss ? points[i].ReturnLossDb : points[i].Vswr);
                    // The network's own reflection on the sample, by its chain matrix;
                    // 1e-9 covers the rounding of two walks through up to a dozen branches.
                    const double gamma = zembro::testing::IndependentReflection(networks[k]->Network,
                                                                                shown->BandSamples[i]);
                    const double expected = view == ResponseView::ReturnLoss ? -20 * std::log10(gamma)
                                                                             : (1 + gamma) / (1 - gamma);
                    QVERIFY2(std::abs(curve.Values[i] - expected) < 1e-9 * std::max(1.0, expected),
                             qPrintable(QString("%1 against %2").arg(curve.Values[i]).arg(expected)));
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
        QVERIFY2(r.Text("Limit").contains(
                     QString("%1 at %2 (VSWR").arg(name, QString::number(chosen->Evaluation.GammaMax, 'f', 4))),
                 qPrintable(r.Text("Limit")));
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
        QCOMPARE(load.Name, QString("measured load"));
        QCOMPARE(load.ReferenceOhms, 50.0);
        for (std::size_t i = 0; i < shown->BandSamples.size(); ++i) {
            const Complex z = shown->BandSamples[i].ImpedanceOhms;
            const Complex gamma = (z - 50.0) / (z + 50.0);
            QVERIFY(std::abs(load.Reflection[i] - gamma) < 1e-12);
            // |Gamma| of each input is what the evaluation reports.
            QCOMPARE(std::abs(smith.Traces[5].Reflection[i]), shown->Match.Analytic->Evaluation.Points[i].Reflection);
            QCOMPARE(std::abs(smith.Traces[6].Reflection[i]), chosen->Evaluation.Points[i].Reflection);
        }
        QCOMPARE(smith.Traces[6].Name, QString("input, chosen network"));
        QVERIFY(r.Smith()->LegendNames().contains(smith.Traces[6].Name));

        // The Build window builds that network and names it so.
        d.Trigger("ActionBuild");
        const BuildDriver b = d.Build();
        QVERIFY2(b.Message() == "Run builds " + name + " on the measured load.", qPrintable(b.Message()));
        QCOMPARE(MeasuredNetworkToBuild(f.window->Controller().LastDesign()), chosen);
    }

    // Each export holds the refined network exactly as the engine writes it,
    // over the file's frequencies; the report file and the load data are
    // never written over, and a place that takes no file says so.
    // What a command did, or why it did nothing, goes to the message line
    // at the window's foot: no line comes and goes above the buttons, which
    // stay where the pointer found them, whatever the message.
    void confirmationsGoToTheMessageLineAndNoButtonMoves() {
        LoadFixture f;
        const LoadDriver m = f.OpenModel(ModelLoad(LoadType::SRL, 12.5, 1.5), "2", "4", 4);
        QVERIFY(m);
        m.Design();
        const QStringList buttons = {"OpenFileButton", "DesignButton", "CancelButton", "ExportSpiceButton",
                                     "ExportTouchstoneButton", "ExportTableButton", "RefineTypedButton"};
        const auto places = [&] {
            QList<QRect> rects;
            for (const QString& name : buttons) {
                QWidget* button = m.Find(name);
                rects << QRect(button->mapTo(m.get(), QPoint()), button->size());
            }
            return rects;
        };
        const QList<QRect> before = places();
        QString chosen;
        m->SetFileChooser([&](const QString&, const QString&, const QString&) { return chosen; });
        const struct {
            const char* button;
            QString file;
            const char* said;
        } commands[] = {
            {"ExportSpiceButton", f.folder.filePath("match.cir"), "is in"},
            {"ExportTableButton", f.ReportPath(), "CHOSEN FILE IS THE REPORT"},
            {"ExportTouchstoneButton", f.LoadPath("load.s1p"), "CHOSEN FILE IS THE LOAD DATA"},
            {"ExportTableButton", f.folder.filePath("no/such/folder/match.csv"), "EXPORT FILE NOT WRITTEN"},
        };
        for (const auto& c : commands) {
            chosen = c.file;
            m.Click(c.button);
            QVERIFY2(m.Message().contains(c.said), qPrintable(m.Message()));
            QCOMPARE(places(), before);
        }
        m.Type("MinNh", "1,5");  // a refusal as it is typed
        QVERIFY(m.Message().contains("is not one number"));
        QCOMPARE(places(), before);
        m.Type("MinNh", "0.1");
        QVERIFY(m.Message().isEmpty());
        QCOMPARE(places(), before);
    }

    void theRefinedNetworkIsExported() {
        LoadFixture f;
        const MainWindowDriver d = f.Driver();
        const LoadDriver m =
            f.OpenModel(zembro::testing::ShortAntenna(0.5, 4, 0.975, 10, 2, 0.3), "0.95", "1", 6);
        QVERIFY(m);
        QVERIFY(!m.Enabled("ExportSpiceButton"));
        m.Design();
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
        // The analytic design's route, refined branch for branch.
        ClickRow(m.Routes(), 0);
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
    // the file keeps its bytes; so too where the Load window was
    // closed after the design and opened again on a file that cannot be
    // read, which leaves it showing the old design's networks without a load.
    void noWriterReplacesTheLoadData() {
        using Shown = std::function<QString(const MainWindowDriver&)>;
        const Shown measuredMessage = [](const MainWindowDriver& d) { return d.Load().Message(); };
        const Shown status = [](const MainWindowDriver& d) { return d.Status(); };
        const Shown readout = [](const MainWindowDriver& d) { return d.Response().Readout(); };
        const auto menu = [](const char* action) {
            return [action](const MainWindowDriver& d) { d.Trigger(action); };
        };
        const auto button = [](const char* control) {
            return [control](const MainWindowDriver& d) { d.Load().Click(control); };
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
                LoadDriver m = f.Open(load);
                QVERIFY2(m && m->HasLoad(), trace);
                m.Design();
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
            const LoadDriver m = f.Open(opened);
            QVERIFY2(m, trace);
            QCOMPARE(m->HasLoad(), c.moveIn);
            if (c.moveIn) QDir::setCurrent(f.folder.filePath("sub"));
            m.Design();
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
        const LoadDriver m = f.OpenModel(ModelLoad(LoadType::SRL, 12.5, 1.5), "2", "4", 4);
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

    // The window's texts are whole where it opens (on the X server's 1366 x
    // 768 screen in the room right of the layout): the note under the routes
    // as tall as its wrapped lines, a stopped design's hint and the route's
    // account together, and the tables' headings and cells as wide as they
    // need, "analytic (SRL, N=4)" and "Worst return loss" among them.
    void theWindowsTextsAreWhole() {
        const struct {
            const char* name;
            double r, nh;
            int order;
            bool analytic;  // whether the analytic design's route is listed
        } cases[] = {
            {"an analytic design", 12.5, 1.5, 4, true},
            {"a stopped design", 5, 20, 2, false},
        };
        for (const auto& c : cases) {
            const QByteArray trace = c.name;
            LoadFixture f;
            const LoadDriver m = f.OpenModel(ModelLoad(LoadType::SRL, c.r, c.nh), "2", "4", c.order);
            QVERIFY2(m, trace);
            m.Design();
            QVERIFY(QTest::qWaitForWindowExposed(m.get()));
            QVERIFY2(m.Routes()->rowCount() > 0, trace);
            QCOMPARE(CellText(m.Routes(), 0, RouteKindColumn).startsWith("analytic ("), c.analytic);
            // Laid out as shown, the note ends inside its label.
            auto* note = m.Find<QLabel>("NetworkNote");
            QTRY_VERIFY2(note->height() >= note->heightForWidth(note->width()),
                         qPrintable(QString("%1: %2 px for %3 px of text").arg(c.name).arg(note->height())
                                        .arg(note->heightForWidth(note->width()))));
            for (QTableWidget* table : {m.Routes(), m.Network(), m.Figures()}) {
                QHeaderView* header = table->horizontalHeader();
                for (int column = 0; column < table->columnCount(); ++column) {
                    const QString where = QString("%1: %2 column %3").arg(c.name, table->objectName()).arg(column);
                    QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                             qPrintable(where + " heading " + table->horizontalHeaderItem(column)->text()));
                    const int cells = static_cast<const QAbstractItemView*>(table)->sizeHintForColumn(column);
                    QVERIFY2(table->columnWidth(column) >= cells, qPrintable(where + " cells"));
                }
            }
        }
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
        const LoadDriver m = f.OpenModel(ModelLoad(LoadType::SRL, 12.5, 1.5), "2", "4", 4);
        QVERIFY(m);
        m.Design();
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
        const LoadDriver n = g.Open(narrow);
        QVERIFY(n);
        QVERIFY2(!n.Message().isEmpty(), "the band is not covered");
        n.Design();
        QVERIFY(n.Message().startsWith("No design: "));
        QVERIFY(!g.window->Controller().LastDesign().Present);
        QVERIFY(g.Panel().isEmpty());
        QVERIFY(!QFile::exists(g.ReportPath()));
    }

    // A load too large for the order: the main window says so as a Calculate
    // does, and the window that no analytic network was designed; the
    // search's chosen route is the network to build.
    void aStoppedDesignHasNoNetwork() {
        LoadFixture f;
        const MainWindowDriver d = f.Driver();
        const LoadDriver m = f.OpenModel(ModelLoad(LoadType::SRL, 5, 20), "2", "4", 2);
        QVERIFY(m);
        QCOMPARE(m->ChosenModel(), std::optional<LoadModel>(ModelOfLoad(LoadType::SRL)));
        m.Design();
        QCOMPARE(d.Status().trimmed(), QString("DESIRED Q IS TOO LARGE"));
        QVERIFY(m->ShownDesign() && !m->ShownDesign()->Match.Analytic);
        QVERIFY(m->SelectedNetwork());
        QCOMPARE(ColumnValues(m.Network(), NetworkRefinedColumn), ValuesFromLoad(m->SelectedNetwork()->Network));
        QVERIFY2(m.Text("NetworkNote").startsWith("No analytic network was designed"),
                 qPrintable(m.Text("NetworkNote")));
        QVERIFY(m.Text("NetworkNote").contains("DESIRED Q IS TOO LARGE"));
        QCOMPARE(m.Find<QLabel>("NetworkNote")->palette().color(QPalette::Active, QPalette::WindowText), Red);
        // One hint, the engine's, in this window and in the Response window:
        // no order absorbs a Q of 75 in an octave, and only a narrower band
        // could, never a wider one.
        const DesignSnapshot& last = f.window->Controller().LastDesign();
        const std::optional<QTooLargeAdvice> advice = AdviceFor(last);
        QVERIFY(advice && !advice->SmallestOrder);
        const QString hint = QString::fromStdString(QTooLargeAdviceText(*advice, last.Request, last.State));
        QVERIFY2(hint.contains("No order up to 10 absorbs the requested load: a narrower band"), qPrintable(hint));
        QVERIFY2(m.Text("NetworkNote").contains(hint), qPrintable(m.Text("NetworkNote")));
        QVERIFY2(d.Response().Readout().contains(hint), qPrintable(d.Response().Readout()));
        for (const QString& said : {m.Text("NetworkNote"), d.Response().Readout()}) {
            QVERIFY2(!said.contains("wider band"), qPrintable(said));
        }

        // A measured design is work that quitting would lose until the design is saved.
        MainWindow& w = *f.window;
        QVERIFY2(w.Controller().UnsavedWork().contains("The measured design of load.s1p is not saved."),
                 qPrintable(w.Controller().UnsavedWork()));
        const QString saved = f.folder.filePath("measured.zembro");
        w.Controller().SetFileChooser([&](const QString&, const QString&, const QString&) { return saved; });
        QVERIFY(w.Controller().SaveDesign());
        QCOMPARE(w.Controller().UnsavedWork(), QString());
    }

    // The source box takes one decimal number, the whole text: a text that
    // is none says so, a number out of range names the range; a plain
    // number fits the load again.
    void theSourceBoxTakesOneDecimalNumber() {
        LoadFixture f;
        const LoadDriver m = f.OpenModel(ModelLoad(LoadType::SRL, 20, 2), "2", "4", 4);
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
            {"1e999", "the source's resistance \"1e999\" is not a finite number of ohms above 0"},
            {"-0", "the source's resistance \"-0\" is not a finite number of ohms above 0"},
            {"-50", "the source's resistance \"-50\" is not a finite number of ohms above 0"},
        };
        for (const auto& c : cases) {
            m.Type("SourceText", c.text);
            m.Key("SourceText", Qt::Key_Return);
            QVERIFY2(m.Text("LoadMessage").contains(c.expected), qPrintable(c.text + (": " + m.Text("LoadMessage"))));
            QCOMPARE(m.Background("SourceText"), Warning);  // marked as the other boxes are
        }
        m.Type("SourceText", "5e1");
        m.Key("SourceText", Qt::Key_Return);
        QVERIFY2(m.Text("LoadMessage").isEmpty(), qPrintable(m.Text("LoadMessage")));
        QCOMPARE(m.Background("SourceText"), White);
        QCOMPARE(m->ChosenModel(), std::optional<LoadModel>(ModelOfLoad(LoadType::SRL)));
    }

    // Every model that can be designed may be picked in place of the best
    // one: the main window then designs that model's absorption.
    void aPickedModelIsTheOneDesigned() {
        LoadFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        const LoadDriver m = f.OpenModel(zembro::testing::TransistorInput(8, 0.6, 3, 0.4), "1.5", "2.5", 4);
        QVERIFY(m);
        int picked = 0;
        for (LoadType model : {LoadType::SRL, LoadType::SRC, LoadType::PRL, LoadType::PRC}) {
            const QByteArray trace = LoadModelName(model);
            // Only the models that can be designed are offered, beside the best route.
            const bool offered = m.Find<QComboBox>("ModelChoice")->findData(static_cast<int>(model)) >= 0;
            Pick(m, model);
            if (!offered) {
                QVERIFY2(m->ChosenModel() != std::optional<LoadModel>(ModelOfLoad(model)), trace);
                continue;
            }
            QCOMPARE(m->ChosenModel(), std::optional<LoadModel>(ModelOfLoad(model)));
            m.Design();
            QVERIFY2(d.Absorption().Checked(LoadOption(model)), trace);
            // A fitted element of a measured load shows whole, its first digits first.
            QVERIFY2(ShowsWhole(d.Absorption().Find<QLineEdit>("LC_text")), qPrintable(d.Absorption().Text("LC_text")));
            QVERIFY2(w.Controller().LastDesign().Measured, trace);
            QCOMPARE(w.Controller().LastDesign().Measured->Model, ModelOfLoad(model));
            // The pick stands through the Calculate it made.
            QCOMPARE(m->ChosenModel(), std::optional<LoadModel>(ModelOfLoad(model)));
            ++picked;
        }
        QVERIFY(picked >= 2);
    }

    // A load typed as an R-L-C: its samples over the main window's band are
    // the circuit's impedance, the model it is fits it exactly and is
    // designed in the main window; every route listed has the worst
    // reflection its network has on that circuit. The analytic design is the
    // chosen route, first; where it stops, the search's choice is.
    void aTypedLoadIsDesignedWithItsRoutes() {
        const struct {
            const char* name;
            bool parallel;
            const char *r, *l, *c;
            const char *f1, *f2;
            int order;
            LoadType model;
            double ohms, element;
            bool analytic;  // the model's absorption is completed
        } cases[] = {
            {"series R-L, 12.5 ohm and 1.5 nH", false, "12.5", "1.5", "", "2", "4", 4, LoadType::SRL, 12.5, 1.5, true},
            {"parallel R-C, 150 ohm across 0.8 pF", true, " 150 ", "", "0.8", "2", "4", 6, LoadType::PRC, 150, 0.8,
             true},
            {"series R-L, 40 ohm and 120 nH at 295 to 405 MHz", false, "40", "120", "", "0.295", "0.405", 10,
             LoadType::SRL, 40, 120, false},
        };
        for (const auto& c : cases) {
            const QByteArray trace = c.name;
            MainWindowFixture f;
            MainWindow& w = *f.window;
            const MainWindowDriver d = f.Driver();
            const LoadDriver m = OpenTyped(f, c.f1, c.f2, c.order, c.parallel, c.r, c.l, c.c);
            QVERIFY2(m.Message().isEmpty(), qPrintable(m.Message()));
            const int row = static_cast<int>(c.model);
            QCOMPARE(QString::fromStdString(TypedNumberText(CellValue(m.Fits(), row, FitResistanceColumn))),
                     QString::fromStdString(TypedNumberText(c.ohms)));
            QCOMPARE(QString::fromStdString(TypedNumberText(CellValue(m.Fits(), row, FitElementColumn))),
                     QString::fromStdString(TypedNumberText(c.element)));
            QCOMPARE(m->ChosenModel(), std::optional<LoadModel>(ModelOfLoad(c.model)));
            m.TypeLargestOrder(3);
            m.Design();
            QVERIFY2(m.Message().isEmpty(), qPrintable(m.Message()));

            // The main window holds the model's absorption, calculated.
            QVERIFY2(d.Checked("LC_abs") && d.Absorption().Checked(LoadOption(c.model)), trace);
            QCOMPARE(d.Text(IsSeriesLoad(c.model) ? "Zlow_text" : "Zhigh_text"), QString(c.r).trimmed());
            QCOMPARE(d.Absorption().Text("LC_text"), QString(c.l[0] ? c.l : c.c));
            QCOMPARE(IsCompleted(w.Controller().LastDesign().Result.Outcome), c.analytic);
            const std::shared_ptr<const MeasuredDesign> shown = m->ShownDesign();
            QVERIFY2(shown && shown == w.Controller().LastDesign().Measured, trace);

            // The circuit's own impedance at the window's frequencies, by the
            // engine's formula for the model.
            std::vector<LoadSample> circuit = shown->BandSamples;
            QVERIFY2(circuit.size() >= 100, trace);
            QCOMPARE(circuit.front().FrequencyGHz, std::stod(c.f1));
            QCOMPARE(circuit.back().FrequencyGHz, std::stod(c.f2));
            for (LoadSample& sample : circuit) {
                sample.ImpedanceOhms = ModelImpedance(c.model, c.ohms, c.element, sample.FrequencyGHz);
            }
            QVERIFY2(m.Routes()->rowCount() >= 3, trace);
            QCOMPARE(CellText(m.Routes(), 0, RouteKindColumn).startsWith("analytic ("), c.analytic);
            // The search's choice, the network handed on, is marked and
            // selected as the design ends: the least worst reflection of its routes.
            const MatchedNetwork* handed = NetworkToExport(*shown);
            QVERIFY2(handed && m->SelectedNetwork(), trace);
            QCOMPARE(ValuesFromLoad(m->SelectedNetwork()->Network), ValuesFromLoad(handed->Network));
            int marked = 0;
            double least = 2;
            for (int r = c.analytic ? 1 : 0; r < m.Routes()->rowCount(); ++r) {
                least = std::min(least, CellValue(m.Routes(), r, RouteGammaColumn));
            }
            for (int r = 0; r < m.Routes()->rowCount(); ++r) {
                const bool chosen = CellText(m.Routes(), r, RouteChosenColumn) == QString::fromUtf8("\u2714");
                marked += chosen;
                if (chosen) QCOMPARE(m.Routes()->currentRow(), r);
                if (chosen) QCOMPARE(CellValue(m.Routes(), r, RouteGammaColumn), least);
            }
            QCOMPARE(marked, 1);
            for (int r = 0; r < m.Routes()->rowCount(); ++r) {
                ClickRow(m.Routes(), r);
                const MatchedNetwork* network = m->SelectedNetwork();
                QVERIFY2(network, trace);
                QCOMPARE(CellValue(m.Routes(), r, RouteElementsColumn), double(network->Network.Branches.size()));
                QCOMPARE(ColumnValues(m.Network(), NetworkRefinedColumn), ValuesFromLoad(network->Network));
                // The window's samples and the engine's formula agree to rounding.
                const double gamma = EvaluateMatch(network->Network, circuit).GammaMax;
                QVERIFY2(std::abs(CellValue(m.Routes(), r, RouteGammaColumn) - gamma) <= 1e-9 * (1 + gamma), trace);
            }
        }
    }

    // Every model of a load that none describes still has its fitted values
    // and fit error in the table, greyed where it is not offered; the best
    // route designs it without the main window: its panel and report file
    // stay, the least reflection of the routes is chosen and exported.
    // A load no model suits, designed after a Calculate: the route search's
    // network is the last design in every window. The Response window shows
    // no curve of the Calculate before, says why and draws the search's
    // network as the Load window does; the exports and the Build window no
    // longer take the earlier ladder; the panel, the status line and the
    // report file stay the Calculate's.
    void aLoadNoModelSuitsIsTheLastDesignInEveryWindow() {
        LoadFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        f.TypeDesign("2", "4", "50", "12.5");
        d.Click("N4");
        d.Calculate();
        d.Trigger("ActionResponse");
        const ResponseDriver r = d.Response();
        QVERIFY(!r->Frequencies().empty());
        QVERIFY(d.Enabled("ActionExportSpice"));
        const SeenDesign calculated = SeenOf(f);
        const LoadDriver m = f.OpenModel(zembro::testing::TransistorInput(5, 8, 0.5, 0.1), "2", "4", 4);
        QVERIFY(m);
        m.Focus("ModelChoice");
        m.Key("ModelChoice", Qt::Key_Home);
        m.Design();
        const DesignSnapshot& last = w.Controller().LastDesign();
        QVERIFY(last.SearchedOnly());
        QVERIFY(!last.Listed());
        QVERIFY(r->Frequencies().empty());
        QVERIFY2(r.Readout().contains("route search alone"), qPrintable(r.Readout()));
        // The same network drawn in both windows, under titles of their own.
        const QStringList matched = SchematicTexts(m.Find<SchematicPane>("NetworkSchematic")->Shown());
        const QStringList shown = SchematicTexts(r.Find<SchematicPane>("ResponseSchematic")->Shown());
        QVERIFY(matched.size() > 4);
        QCOMPARE(shown.mid(1), matched.mid(1));
        QVERIFY(!d.Enabled("ActionExportSpice"));
        d.Trigger("ActionBuild");
        QVERIFY(BuildSchematic(last, nullptr).Empty());
        const SeenDesign after = SeenOf(f);
        QCOMPARE(after.Panel, calculated.Panel);
        QCOMPARE(after.Status, calculated.Status);
        QCOMPARE(after.Report, calculated.Report);
        // A Calculate makes its design the last again.
        d.Calculate();
        QVERIFY(w.Controller().LastDesign().Listed());
        QVERIFY(!r->Frequencies().empty());
    }

    void theFitTableIsFilledForALoadNoModelSuits() {
        LoadFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        // A transistor's input across its series resonance, 2.5 GHz, its
        // package's capacitance across it: no model is a candidate.
        const LoadDriver m = f.OpenModel(zembro::testing::TransistorInput(5, 8, 0.5, 0.1), "2", "4", 4);
        QVERIFY(m);
        // Said, not as a fault: the search designs it.
        QVERIFY2(m.Message().startsWith("no load model suits"), qPrintable(m.Message()));
        QCOMPARE(m.Find<QLabel>("LoadMessage")->palette().color(QPalette::Active, QPalette::WindowText), Black);
        const auto* choice = m.Find<QComboBox>("ModelChoice");
        int greyed = 0;
        for (int row = 0; row < m.Fits()->rowCount(); ++row) {
            const QByteArray trace = qPrintable(CellText(m.Fits(), row, FitModelColumn));
            for (int column : {FitResistanceColumn, FitElementColumn, FitErrorColumn}) {
                QVERIFY2(std::isfinite(CellValue(m.Fits(), row, column)), trace);
            }
            const bool offered = choice->findText(CellText(m.Fits(), row, FitModelColumn)) >= 0;
            const bool grey =
                m.Fits()->item(row, FitModelColumn)->foreground() == m.Fits()->palette().brush(QPalette::Disabled, QPalette::Text);
            QVERIFY2(offered != grey, trace);
            greyed += grey;
        }
        QVERIFY(greyed >= 2);
        const DesignSnapshot before = w.Controller().LastDesign();
        QVERIFY(!before.Present);
        m.Focus("ModelChoice");
        m.Key("ModelChoice", Qt::Key_Home);
        QCOMPARE(m->ChosenModel(), std::optional<LoadModel>());
        m.Design();
        QVERIFY2(m.Message().isEmpty(), qPrintable(m.Message()));
        QVERIFY(!w.Controller().LastDesign().Present);
        QVERIFY(!QFile::exists(f.ReportPath()));
        QVERIFY(f.Panel().isEmpty());
        // Every family up to two elements that found a start, the least worst reflection chosen.
        QVERIFY(m.Routes()->rowCount() >= 3);
        int chosen = -1;
        double least = 2;
        for (int r = 0; r < m.Routes()->rowCount(); ++r) {
            QVERIFY(CellValue(m.Routes(), r, RouteElementsColumn) <= 2);
            if (!CellText(m.Routes(), r, RouteChosenColumn).isEmpty()) chosen = r;
            least = std::min(least, CellValue(m.Routes(), r, RouteGammaColumn));
        }
        QVERIFY(chosen >= 0);
        QCOMPARE(CellValue(m.Routes(), chosen, RouteGammaColumn), least);
        QVERIFY(m->SelectedNetwork());
        QCOMPARE(m->SelectedNetwork()->Evaluation.GammaMax, least);
        QVERIFY(m.Enabled("ExportTableButton"));
    }

    // Cancel stops a design: the panel, the status line, the report file,
    // the last design and the window's networks and routes stay as they were.
    void aCancelledDesignChangesNothingShown() {
        LoadFixture f;
        MainWindow& w = *f.window;
        const LoadDriver m = f.OpenModel(ModelLoad(LoadType::SRL, 12.5, 1.5), "2", "4", 4);
        QVERIFY(m);
        m.Design();
        const SeenDesign before = SeenOf(f);
        const std::shared_ptr<const MeasuredDesign> shown = m->ShownDesign();
        QVERIFY(shown);
        auto texts = [](QTableWidget* table) {
            QStringList all;
            for (int row = 0; row < table->rowCount(); ++row) {
                for (int column = 0; column < table->columnCount(); ++column) all << CellText(table, row, column);
            }
            return all;
        };
        const QStringList network = texts(m.Network()), routes = texts(m.Routes());
        QVERIFY(!network.isEmpty() && !routes.isEmpty());

        // The best route and more elements: a design that would change all of it.
        m.Focus("ModelChoice");
        m.Key("ModelChoice", Qt::Key_Home);
        QCOMPARE(m->ChosenModel(), std::optional<LoadModel>());
        m.TypeLargestOrder(8);
        m.Click("DesignButton");
        QVERIFY(m->Designing());
        QVERIFY(!m.Enabled("DesignButton"));
        QVERIFY(m.Enabled("CancelButton"));
        m.Click("CancelButton");
        m.WaitForDesign();
        QCOMPARE(m.Message(), QString("Design cancelled: nothing changed."));
        const SeenDesign after = SeenOf(f);
        QCOMPARE(after.Panel, before.Panel);
        QCOMPARE(after.Status, before.Status);
        QCOMPARE(after.Report, before.Report);
        QVERIFY(m->ShownDesign() == shown);
        QVERIFY(w.Controller().LastDesign().Measured == shown);
        QCOMPARE(texts(m.Network()), network);
        QCOMPARE(texts(m.Routes()), routes);
        QVERIFY(m.Enabled("DesignButton"));
        QVERIFY(!m.Enabled("CancelButton"));
    }

    // Each box of the window takes one number and nothing else: a text that
    // is not one says so with the box's own message, the box shows it, and
    // Design designs nothing.
    void aBoxRefusesWhatIsNotOneNumber() {
        const QString ohm = QString::fromUtf8("\u03A9");
        const struct {
            const char* box;
            const char* text;
            QString message;
        } cases[] = {
            {"TypedR", "12,5", "R (" + ohm + "): \"12,5\" is not one number"},
            {"TypedR", "", "R (" + ohm + "): it is empty"},
            {"TypedR", "-3", "R (" + ohm + "): a load to match has a resistance above 0 ohm"},
            {"TypedL", "1.5nH", "L (nH): \"1.5nH\" is not one number; leave it empty for none"},
            {"TypedC", "2 3", "C (pF): \"2 3\" is not one number; leave it empty for none"},
            {"TypedC", "0", "C (pF): an element is above 0; leave it empty for none"},
            {"MinNh", "0,1", "The least L (nH): \"0,1\" is not one number"},
            {"MaxPf", "1e99999", "The largest C (pF): \"1e99999\" is not one number"},
            {"TargetReturnLoss", "15 dB", "The target return loss (dB): \"15 dB\" is not one number"},
        };
        for (const auto& c : cases) {
            const QByteArray trace = QByteArray(c.box) + " \"" + c.text + "\"";
            MainWindowFixture f;
            const LoadDriver m = OpenTyped(f, "2", "4", 4, false, "12.5", "1.5", "");
            QVERIFY2(m.Message().isEmpty(), qPrintable(m.Message()));
            m.Type(c.box, c.text);
            QCOMPARE(m.Message(), c.message);
            QCOMPARE(m.Background(c.box), Warning);
            QCOMPARE(m.ToolTip(c.box), c.message);
            if (QByteArray(c.box).startsWith("Typed")) {
                // A typed load with a box refused is no load: nothing is fitted or designed.
                QVERIFY2(CellText(m.Fits(), 0, FitResistanceColumn).isEmpty(), trace);
                QVERIFY2(!m.Enabled("DesignButton"), trace);
            } else {
                m.Click("DesignButton");
                QVERIFY2(!m->Designing(), trace);
                QCOMPARE(m.Message(), "No design: " + c.message);
            }
            QVERIFY2(!f.window->Controller().LastDesign().Present, trace);
            QVERIFY2(!QFile::exists(f.ReportPath()), trace);
        }
    }

    // A route selected in the table is the network shown and exported.
    void selectingARouteChangesTheExportedNetwork() {
        MainWindowFixture f;
        const LoadDriver m = OpenTyped(f, "2", "4", 4, false, "12.5", "1.5", "");
        m.TypeLargestOrder(3);
        m.Design();
        const std::shared_ptr<const MeasuredDesign> shown = m->ShownDesign();
        QVERIFY(shown);
        QVERIFY(m.Routes()->rowCount() >= 3);
        const std::vector<double> frequencies = MatchExportFrequenciesGHz(shown->Load);
        const LoadModelFit& model = shown->Fit.Of(shown->Model);
        QString chosen;
        m->SetFileChooser([&](const QString&, const QString&, const QString&) { return chosen; });
        auto exported = [&](const char* name) {
            chosen = f.folder.filePath(name);
            m.Click("ExportTableButton");
            return ReadAll(chosen);
        };
        // The chosen route's network, the one the design hands on, is selected first.
        const MatchedNetwork* first = m->SelectedNetwork();
        QVERIFY(first && NetworkToExport(*shown));
        QCOMPARE(ValuesFromLoad(first->Network), ValuesFromLoad(NetworkToExport(*shown)->Network));
        const QByteArray analytic = exported("analytic.csv");
        QCOMPARE(analytic, QByteArray::fromStdString(
                               MakeNetworkExport(NetworkExportFormat::ElementTable, first->Network, model, frequencies)
                                   .Text));
        // Another route: the first whose network differs from the chosen one.
        int last = 0;
        while (last < m.Routes()->rowCount() &&
               CellText(m.Routes(), last, RouteChosenColumn) == QString::fromUtf8("\u2714")) {
            ++last;
        }
        ClickRow(m.Routes(), last);
        const MatchedNetwork* other = m->SelectedNetwork();
        QVERIFY(other && other != first);
        QCOMPARE(CellValue(m.Routes(), last, RouteGammaColumn), other->Evaluation.GammaMax);
        QCOMPARE(ColumnValues(m.Network(), NetworkRefinedColumn), ValuesFromLoad(other->Network));
        const QByteArray routed = exported("route.csv");
        QVERIFY(routed != analytic);
        QCOMPARE(routed, QByteArray::fromStdString(
                             MakeNetworkExport(NetworkExportFormat::ElementTable, other->Network, model, frequencies)
                                 .Text));
        QVERIFY2(m.Message().endsWith("is in " + chosen + "."), qPrintable(m.Message()));
    }

    // The main window's own automatic absorption, refined against the load it
    // names: the window shows the analytic and refined networks and their
    // worst reflections as the engine refines them, the report file and the
    // panel stay the analytic design, and the export is the refined network.
    // Offered only while the last Calculate is a completed automatic absorption.
    void theMainWindowsAbsorptionIsRefinedAgainstItsLoad() {
        MainWindowFixture f;
        const MainWindowDriver d = f.Driver();
        d.Trigger("ActionLoad");
        const LoadDriver m(f.window->Load());
        QVERIFY(!m.Enabled("RefineTypedButton"));
        f.TypeDesign("2", "4", "50", "12.5");
        d.Click("N4");
        d.Calculate();
        QVERIFY(!m.Enabled("RefineTypedButton"));  // no absorption
        d.Click("LC_abs");
        d.Absorption().Click("LC_auto");
        d.Absorption().Click(LoadOption(LoadType::SRL));
        d.Absorption().Type("LC_text", "1.5");
        d.Calculate();
        QVERIFY(IsCompleted(f.window->Controller().LastDesign().Result.Outcome));
        const SeenDesign before = SeenOf(f);
        QVERIFY(m.Enabled("RefineTypedButton"));
        m.Click("RefineTypedButton");
        const std::optional<TypedRefinement> engine =
            zembro::RefineTypedDesign(f.window->Controller().LastDesign().Result, ElementLimits{});
        QVERIFY(engine);
        QCOMPARE(ColumnValues(m.Network(), NetworkAnalyticColumn), ValuesFromLoad(engine->Analytic.Network));
        QCOMPARE(ColumnValues(m.Network(), NetworkRefinedColumn), ValuesFromLoad(engine->Refined.Network));
        QCOMPARE(CellValue(m.Figures(), FigureAnalyticRow, MatchGammaColumn), engine->Analytic.Evaluation.GammaMax);
        QCOMPARE(CellValue(m.Figures(), FigureRefinedRow, MatchGammaColumn), engine->Refined.Evaluation.GammaMax);
        QVERIFY(engine->Refined.Evaluation.GammaMax < engine->Analytic.Evaluation.GammaMax);
        const SeenDesign after = SeenOf(f);
        QCOMPARE(after.Panel, before.Panel);
        QCOMPARE(after.Report, before.Report);
        QVERIFY(!f.window->Controller().LastDesign().Measured);
        const QString file = f.folder.filePath("refined.csv");
        m->SetFileChooser([&](const QString&, const QString&, const QString&) { return file; });
        m.Click("ExportTableButton");
        const std::vector<LoadSample> samples = TypedLoadSamples(f.window->Controller().LastDesign().Result);
        QVERIFY(!samples.empty());
        LoadModelFit model;
        QCOMPARE(ReadAll(file), QByteArray::fromStdString(MakeNetworkExport(NetworkExportFormat::ElementTable,
                                                                            engine->Refined.Network, model, {})
                                                              .Text));
        // The next Calculate is another design: its refinement goes.
        d.Click("LC_noabs");
        d.Calculate();
        QVERIFY(!m.Enabled("RefineTypedButton"));
        QCOMPARE(m.Network()->rowCount(), 0);
    }
};

QTEST_MAIN(LoadWindowTest)
#include "load_window_test.moc"
