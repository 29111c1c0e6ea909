// The Build window driven as a user drives it: its figures are the engine's,
// nonsense is refused, the Monte Carlo analysis runs beside the windows and
// stops when asked or when its window or the program goes, and the Response
// window and the bill of materials follow the build of the current design.

#include <QFile>
#include <QRegularExpression>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>

#include "analysis/build/bill_of_materials.h"
#include "analysis/build/build_analysis.h"
#include "analysis/build/lossy_analysis.h"
#include "design/measured_design.h"
#include "support/batch.h"
#include "support/ladder_analysis.h"
#include "support/load_data.h"
#include "support/part_files.h"
#include "ui/build_charts.h"
#include "ui/build_window.h"
#include "ui/response_chart.h"
#include "ui/response_text.h"
#include "ui_support.h"

using namespace zembro;
using namespace zembro::ui;
using namespace zembro::ui::testing;

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();

using Complex = std::complex<double>;
using zembro::testing::ChainMatrix;
using zembro::testing::SeriesBranch;
using zembro::testing::ShuntBranch;

// Long enough for any run these tests finish, on a loaded machine and under
// the sanitizers; a wait, never a figure of the test.
constexpr int RunWaitMs = 240'000;

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

enum class Family { Lowpass, Highpass };

// A design of 2 to 4 GHz between 50 and 12.5 ohm of the order and family;
// the Build window open.
BuildDriver Design(MainWindowFixture& f, const QString& order, Family family = Family::Lowpass) {
    const MainWindowDriver d = f.Driver();
    f.TypeDesign("2", "4", "50", "12.5");
    d.Click(order);
    d.Click(family == Family::Lowpass ? "QLP_select" : "QHP_select");
    d.Calculate();
    d.Trigger("ActionBuild");
    return d.Build();
}

// What a user types into the window's boxes.
struct Typed {
    int InductorSeries = 2;  // 0 none, 1 E6, 2 E12, ...
    int CapacitorSeries = 3;
    QString InductorQ = "50", CapacitorQ = "200";
    QString InductorTolerance = "5", CapacitorTolerance = "5";
    bool Best = false;
    QString Samples = "0", Seed = "1", Limit = "10";
};

void Enter(const BuildDriver& b, const Typed& t) {
    b.Choose("InductorSeries", t.InductorSeries);
    b.Choose("CapacitorSeries", t.CapacitorSeries);
    const std::pair<const char*, const QString*> boxes[] = {{"InductorQ", &t.InductorQ},
                                                            {"CapacitorQ", &t.CapacitorQ},
                                                            {"InductorTolerance", &t.InductorTolerance},
                                                            {"CapacitorTolerance", &t.CapacitorTolerance},
                                                            {"Samples", &t.Samples},
                                                            {"Seed", &t.Seed},
                                                            {"ReturnLossLimit", &t.Limit}};
    for (const auto& [box, text] : boxes) b.Type(box, *text);
    if (b.Checked("BestCombination") != t.Best) b.Find<QCheckBox>("BestCombination")->click();
}

bool Finishes(const BuildDriver& b) {
    return QTest::qWaitFor([b] { return !b->Running(); }, RunWaitMs);
}

// The engine's analysis of the window's last design, on one thread.
BuildAnalysis Engine(MainWindow& w, const BuildSettings& settings) {
    const DesignSnapshot& d = w.Controller().LastDesign();
    RunControl control;
    control.Threads = 1;
    return AnalyseDesignBuild(d.Result.Ladder, DesignedBuildOf(d.Request, d.State), settings, control);
}

// A cell as the window shows a figure: the value it holds, or the dash of no figure.
void ExpectCell(QTableWidgetItem* cell, std::optional<double> engine, const QString& which) {
    QVERIFY2(cell != nullptr, qPrintable(which));
    if (engine) {
        QVERIFY2(cell->data(Qt::UserRole).isValid(), qPrintable(which + ": " + cell->text()));
        QVERIFY2(cell->data(Qt::UserRole).toDouble() == *engine, qPrintable(which));
    } else {
        QVERIFY2(!cell->data(Qt::UserRole).isValid() && cell->text() == QString::fromUtf8("\u2013"),
                 qPrintable(which + ": " + cell->text()));
    }
}

// The bars of a chart by name: key and value of each.
std::map<QString, std::vector<std::pair<double, double>>> Bars(QCustomPlot* chart) {
    std::map<QString, std::vector<std::pair<double, double>>> bars;
    for (int i = 0; i < chart->plottableCount(); ++i) {
        auto* set = qobject_cast<QCPBars*>(chart->plottable(i));
        if (set == nullptr) continue;
        auto& entries = bars[set->name()];
        for (auto it = set->data()->constBegin(); it != set->data()->constEnd(); ++it)
            entries.emplace_back(it->key, it->value);
    }
    return bars;
}

// The title above a chart's axes.
QString ChartTitle(QCustomPlot* chart) {
    const auto* title = qobject_cast<QCPTextElement*>(chart->plotLayout()->element(0, 0));
    return title ? title->text() : QString();
}

QCPItemStraightLine* LimitLine(QCustomPlot* chart) {
    for (int i = 0; i < chart->itemCount(); ++i) {
        if (chart->item(i)->objectName() == "LimitLine") return qobject_cast<QCPItemStraightLine*>(chart->item(i));
    }
    return nullptr;
}

const ChartCurve* CurveNamed(const ChartContent& content, const QString& name) {
    for (const ChartCurve& c : content.Curves) {
        if (c.Name == name) return &c;
    }
    return nullptr;
}


// A part of the table as a chain matrix sees it, written apart from the
// engine: an inductor's winding j w L + w1 L / Q1 sqrt(f / 1 GHz) across its
// Cp, a capacitor's ESR + j w ESL + 1 / (j w C).
Complex TablePartOhms(char kind, double value, const CaseParasitics& c, double fGHz) {
    const double w = 2 * std::numbers::pi * fGHz * 1e9;
    if (kind == 'L') {
        const double l = value * 1e-9;
        const Complex winding{2 * std::numbers::pi * 1e9 * l / c.Inductor.QAt1GHz * std::sqrt(fGHz), w * l};
        return 1.0 / (1.0 / winding + Complex{0, w * c.Inductor.ParallelPf * 1e-12});
    }
    return Complex{c.Capacitor.EsrOhms, w * c.Capacitor.EslNh * 1e-9} + 1.0 / Complex{0, w * value * 1e-12};
}

// zembro-batch's JSON build of the README's example band and terminations
// with these options, run in this process.
nlohmann::json BatchBuild(int order, Family family, std::initializer_list<std::string> options) {
    const zembro::testing::ScratchFolder dir;
    std::vector<std::string> arguments = {"--f1", "2", "--f2", "4", "--zhigh", "50", "--zlow", "12.5",
                                          "--order", std::to_string(order), "--topology",
                                          family == Family::Lowpass ? "lowpass" : "highpass",
                                          "--dir", dir.Path().string(), "--json"};
    arguments.insert(arguments.end(), options);
    const zembro::testing::BatchResult r = zembro::testing::Batch(arguments);
    if (r.Exit != 0) return nullptr;
    return nlohmann::json::parse(r.Out)["build"];
}

// The figure a JSON number gives, or none for its null.
std::optional<double> JsonFigure(const nlohmann::json& figure) {
    if (figure.is_null()) return std::nullopt;
    return figure.get<double>();
}

}  // namespace

class BuildWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(*qApp); }

    // Before a completed design there is nothing to build: Run is not
    // offered, and the window says why; a completed design offers it.
    void runWaitsForACompletedDesign() {
        MainWindowFixture f;
        const MainWindowDriver d = f.Driver();
        QCOMPARE(d.Action("ActionBuild")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
        d.Trigger("ActionBuild");
        const BuildDriver b = d.Build();
        QVERIFY(b->isVisible());
        QVERIFY(!b.Enabled("RunButton"));
        QCOMPARE(b.Message(), QString("No design to build: calculate one in the main window."));
        b->Run();
        QVERIFY(!b->Running());

        f.TypeDesign("4", "2", "50", "12.5");
        d.Calculate();
        QCOMPARE(d.Status(), QString("F2 MUST BE ABOVE F1"));
        QVERIFY(!b.Enabled("RunButton"));
        QCOMPARE(b.Message(), QString("The last design stopped: there is nothing to build."));
        b->Run();
        QVERIFY(!b->Running());
        QVERIFY(b->Shown() == nullptr);

        d.Type("F1_text", "2");
        d.Type("F2_text", "4");
        d.Calculate();
        QVERIFY(b.Enabled("RunButton"));
        QVERIFY(!b.Enabled("CancelButton"));
    }

    // Every figure the window shows is AnalyseDesignBuild's for the settings
    // the boxes say, whatever the family, the order and the choices.
    void theFiguresAreTheEnginesForTheSameSettings() {
        struct Case {
            const char* Name;
            int Order;  // 4, 6 or 10
            Family Ladder;
            Typed Texts;
            BuildSettings Expected;
        };
        BuildSettings a;
        a.Series = {ESeries::E12, ESeries::E24};
        a.Q = {50, 200};
        a.Tolerance = {5, 5};
        a.BestCombination = true;
        a.Samples = 300;
        a.Seed = 3;
        a.ReturnLossLimitDb = 13;
        BuildSettings b;
        b.Series = {std::nullopt, ESeries::E6};
        b.Q = {Inf, Inf};
        b.Tolerance = {1, 10};
        b.BestCombination = true;
        b.Samples = 0;
        b.Seed = 1;
        b.ReturnLossLimitDb = 12.5;
        BuildSettings c;
        c.Series = {};
        c.Q = {Inf, 80};
        c.Tolerance = {2, 0};
        c.Samples = 200;
        c.Seed = 18446744073709551615ULL;
        c.ReturnLossLimitDb = -3;
        BuildSettings d;
        d.Series = {ESeries::E192, ESeries::E48};
        d.Q = {30.5, 1e6};
        d.Tolerance = {0.5, 99.5};
        d.Samples = 150;
        d.Seed = 0;
        d.ReturnLossLimitDb = 20;
        const Case cases[] = {
            {"lowpass 4, E12 and E24, best combination",
             4,
             Family::Lowpass,
             {2, 3, "50", "200", "5", "5", true, "300", "3", "13"},
             a},
            {"highpass 6, capacitors on E6 only, lossless",
             6,
             Family::Highpass,
             {0, 1, "", " ", "1", "10", true, "0", "1", "12.5"},
             b},
            {"lowpass 10, no series, the largest seed",
             10,
             Family::Lowpass,
             {0, 0, "", "80", "2", "0", false, "200", "18446744073709551615", "-3"},
             c},
            {"highpass 10, fine series, spaces and exponents",
             10,
             Family::Highpass,
             {6, 4, "30.5", "1e6", " 0.5", "99.5 ", false, " 150", "0", "2e1"},
             d},
        };
        for (const Case& k : cases) {
            const QString which = k.Name;
            MainWindowFixture f;
            MainWindow& w = *f.window;
            const MainWindowDriver d = f.Driver();
            const BuildDriver bw = Design(f, OrderOption(k.Order), k.Ladder);
            Enter(bw, k.Texts);
            const BuildSettingsReading reading = bw->ReadSettings();
            QVERIFY2(!reading.Problem, qPrintable(which));
            const BuildSettings& s = reading.Settings;
            const BuildSettings& e = k.Expected;
            QVERIFY2(s.Series == e.Series && s.Q == e.Q && s.Tolerance == e.Tolerance &&
                         s.BestCombination == e.BestCombination && s.Samples == e.Samples && s.Seed == e.Seed &&
                         s.ReturnLossLimitDb == e.ReturnLossLimitDb,
                     qPrintable(which));

            bw.Click("RunButton");
            QVERIFY2(Finishes(bw), qPrintable(which));
            QVERIFY2(bw->Shown() != nullptr, qPrintable(which + ": " + bw.Message()));
            const BuildAnalysis engine = Engine(w, e);
            const BuildAnalysis& shown = bw->Shown()->Analysis;

            QCOMPARE(bw.Elements()->rowCount(), k.Order);
            QCOMPARE(engine.Elements.size(), std::size_t(k.Order));
            for (int row = 0; row < k.Order; ++row) {
                const BuiltElement& el = engine.Elements[std::size_t(row)];
                const QString at = which + QString(", element %1").arg(row + 1);
                QCOMPARE(bw.Elements()->item(row, ElementPositionColumn)->text(), QString::number(row + 1));
                QCOMPARE(bw.Elements()->item(row, ElementKindColumn)->text(), QString(QChar(el.Kind)));
                QCOMPARE(bw.Elements()->item(row, ElementConnectionColumn)->text(),
                         QString(el.Placement == BranchPlacement::Series ? "series" : "shunt"));
                ExpectCell(bw.Elements()->item(row, ElementComputedColumn), el.Value, at + " computed");
                ExpectCell(bw.Elements()->item(row, ElementStandardColumn), el.Standard, at + " standard");
                ExpectCell(bw.Elements()->item(row, ElementChosenColumn), el.Chosen, at + " chosen");
                QVERIFY2(shown.Elements[std::size_t(row)].Built == el.Built, qPrintable(at));
                QVERIFY2(bw->Shown()->Built.Branches[std::size_t(row)].Value == el.Built, qPrintable(at));
            }
            const BuildFigure& rl = engine.WorstReturnLossDb;
            const BuildFigure& il = engine.MaxInsertionLossDb;
            const std::tuple<BuildFigureColumn, std::optional<double>, std::optional<double>> columns[] = {
                {FigureComputedColumn, rl.Computed, il.Computed},
                {FigureStandardColumn, rl.Standard, il.Standard},
                {FigureChosenColumn, rl.Chosen, il.Chosen},
                {FigureLossyColumn, rl.Lossy, il.Lossy}};
            for (const auto& [column, returnLoss, insertionLoss] : columns) {
                const QString at = which + QString(", figure column %1").arg(column);
                ExpectCell(bw.Figures()->item(FigureReturnLossRow, column), returnLoss, at);
                ExpectCell(bw.Figures()->item(FigureInsertionLossRow, column), insertionLoss, at);
            }

            // The Monte Carlo samples are the engine's for the seed, drawn on
            // the window's threads as on one.
            QCOMPARE(shown.MonteCarlo.has_value(), engine.MonteCarlo.has_value());
            if (engine.MonteCarlo) {
                QVERIFY2(shown.MonteCarlo->WorstReturnLossDb == engine.MonteCarlo->WorstReturnLossDb,
                         qPrintable(which));
                QCOMPARE(shown.MonteCarlo->Yield, engine.MonteCarlo->Yield);
            } else {
                QVERIFY(LimitLine(bw.Histogram()) == nullptr);
                QCOMPARE(bw.Text("YieldText"), QString("No yield."));
            }

            // One bar per element at its position, of its sensitivity; the
            // most negative in a colour of its own.
            std::map<double, double> bars;
            for (const auto& [name, entries] : Bars(bw.Sensitivity())) {
                for (const auto& [key, value] : entries) bars[key] = value;
            }
            QCOMPARE(bars.size(), engine.Sensitivity.size());
            for (const ElementSensitivity& es : engine.Sensitivity) {
                QVERIFY2(bars.at(double(es.Position)) == es.DbPerPercent, qPrintable(which));
            }
            const auto worst =
                std::min_element(engine.Sensitivity.begin(), engine.Sensitivity.end(),
                                 [](const auto& x, const auto& y) { return x.DbPerPercent < y.DbPerPercent; });
            const auto tight = Bars(bw.Sensitivity())["tightest"];
            if (worst->DbPerPercent < 0) {
                QCOMPARE(tight.size(), std::size_t(1));
                QCOMPARE(tight[0].first, double(worst->Position));
                QVERIFY2(
                    bw.Text("SensitivityText").contains(
                        QString("%1%2").arg(QChar(engine.Elements[worst->Position - 1].Kind)).arg(worst->Position)),
                    qPrintable(bw.Text("SensitivityText")));
            } else {
                QVERIFY(tight.empty());
            }
        }
    }

    // Settings that make no sense are said in one line, the engine's
    // sentence where it judges them, and nothing runs: from Run and from
    // Enter in a box alike. The window takes good settings after them.
    void nonsenseSettingsAreRefusedAndRunNothing() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const BuildDriver b = Design(f, "N4");
        struct Case {
            const char* Box;  // or nothing: the series and the check box
            QString Text;
            std::function<void(BuildSettings&)> Means;  // what the engine is asked to judge
            QString Own;                                // the window's sentence, where the text is no number
        };
        const Case cases[] = {
            {"InductorQ", "0", [](BuildSettings& s) { s.Q.Inductor = 0; }, {}},
            {"CapacitorQ", "-5", [](BuildSettings& s) { s.Q.Capacitor = -5; }, {}},
            {"InductorTolerance", "100", [](BuildSettings& s) { s.Tolerance.Inductor = 100; }, {}},
            {"CapacitorTolerance", "-1", [](BuildSettings& s) { s.Tolerance.Capacitor = -1; }, {}},
            {"InductorTolerance", "1e999", [](BuildSettings& s) { s.Tolerance.Inductor = Inf; }, {}},
            {"Samples", "1000001", [](BuildSettings& s) { s.Samples = 1'000'001; }, {}},
            {"ReturnLossLimit", "1e999", [](BuildSettings& s) { s.ReturnLossLimitDb = Inf; }, {}},
            {"CapacitorQ", "-0", [](BuildSettings& s) { s.Q.Capacitor = -0.0; }, {}},
            {nullptr,
             "",
             [](BuildSettings& s) {
                 s.Series = {};
                 s.BestCombination = true;
             },
             {}},
            // A text that is no number says so in its box's words, never a range.
            {"InductorQ", "fifty", nullptr, "the Q of the inductors: \"fifty\" is not a number"},
            {"CapacitorQ", "-inf", nullptr, "the Q of the capacitors: \"-inf\" is not a number"},
            {"CapacitorQ", "inf", nullptr, "the Q of the capacitors: \"inf\" is not a number"},
            {"InductorQ", "0x10", nullptr, "the Q of the inductors: \"0x10\" is not a number"},
            {"InductorQ", "1e999", nullptr,
             "the Q of the inductors must be a number above 0, and finite (an empty box is a lossless part)"},
            {"CapacitorTolerance", "", nullptr, "the tolerance of the capacitors: \"\" is not a number"},
            {"InductorTolerance", "5%", nullptr, "the tolerance of the inductors: \"5%\" is not a number"},
            {"InductorTolerance", "12,5", nullptr, "the tolerance of the inductors: \"12,5\" is not a number"},
            {"CapacitorTolerance", "nan", nullptr, "the tolerance of the capacitors: \"nan\" is not a number"},
            {"ReturnLossLimit", "inf", nullptr, "the return-loss limit: \"inf\" is not a number"},
            {"ReturnLossLimit", "ten", nullptr, "the return-loss limit: \"ten\" is not a number"},
            {"ReturnLossLimit", "10 dB", nullptr, "the return-loss limit: \"10 dB\" is not a number"},
            {"Samples", "-1", nullptr, "the number of samples must be a whole number from 0 to 1000000"},
            {"Samples", "0x10", nullptr, "the number of samples must be a whole number from 0 to 1000000"},
            {"Samples", "18446744073709551616", nullptr,
             "the number of samples must be a whole number from 0 to 1000000"},
            {"Samples", "1e4", nullptr, "the number of samples must be a whole number from 0 to 1000000"},
            {"Seed", "-1", nullptr, "the seed must be a whole number from 0 to 18446744073709551615"},
            {"Seed", "18446744073709551616", nullptr,
             "the seed must be a whole number from 0 to 18446744073709551615"},
        };
        const Typed good{2, 3, "50", "200", "5", "5", false, "100", "1", "10"};
        BuildSettings goodSettings;
        goodSettings.Series = {ESeries::E12, ESeries::E24};
        goodSettings.Q = {50, 200};
        goodSettings.Tolerance = {5, 5};
        goodSettings.Samples = 100;
        int n = 0;
        for (const Case& k : cases) {
            const QString which = QString("case %1 \"%2\"").arg(n++).arg(k.Text);
            Enter(b, good);
            if (k.Box) {
                b.Type(k.Box, k.Text);
            } else {
                b.Choose("InductorSeries", 0);
                b.Choose("CapacitorSeries", 0);
                b.Find<QCheckBox>("BestCombination")->click();
            }
            QString expected = k.Own;
            if (k.Means) {
                BuildSettings meant = goodSettings;
                k.Means(meant);
                const std::optional<std::string> problem = BuildSettingsProblem(meant);
                QVERIFY2(problem.has_value(), qPrintable(which));
                expected = QString::fromStdString(*problem);
            }
            // Alternately from the button and from Enter in the box.
            if (k.Box && n % 2 == 0) {
                b.Key(k.Box, Qt::Key_Return);
            } else {
                b.Click("RunButton");
            }
            QVERIFY2(!b->Running(), qPrintable(which));
            QCOMPARE(b.Message(), "Not run: " + expected + ".");
            QVERIFY(!b.Message().contains('\n'));
            QVERIFY2(b->Shown() == nullptr, qPrintable(which));
            QVERIFY2(w.Controller().LastBuild() == nullptr, qPrintable(which));
            QVERIFY2(b.Enabled("RunButton"), qPrintable(which));
        }
        Enter(b, good);
        b.Click("RunButton");
        QVERIFY(Finishes(b));
        QVERIFY(b->Shown() != nullptr);
        QVERIFY(b->Shown()->Analysis.MonteCarlo.has_value());
        QCOMPARE(w.Controller().LastBuild(), b->Shown());
    }

    // A run gives the engine's yield for its seed, and another seed the
    // engine's other samples; the histogram counts every sample, the limit
    // between the bins that meet it and those that do not.
    void aMonteCarloRunGivesTheEnginesYieldForTheSeed() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const BuildDriver b = Design(f, "N6");
        std::vector<float> earlier;
        for (const char* seed : {"11", "12"}) {
            const Typed typed{2, 3, "60", "300", "5", "5", true, "3000", seed, "13.5"};
            Enter(b, typed);
            b.Click("RunButton");
            QVERIFY(b->Running());
            QVERIFY(!b.Enabled("RunButton"));
            QVERIFY(!b.Enabled("PartsBox"));
            QVERIFY(Finishes(b));
            QVERIFY(b.Enabled("RunButton"));
            QVERIFY(!b.Enabled("CancelButton"));

            const BuildAnalysis engine = Engine(w, b->ReadSettings().Settings);
            const MonteCarloResult& mc = *b->Shown()->Analysis.MonteCarlo;
            QVERIFY(!mc.Cancelled);
            QCOMPARE(mc.Seed, engine.MonteCarlo->Seed);
            QVERIFY(mc.WorstReturnLossDb == engine.MonteCarlo->WorstReturnLossDb);
            QCOMPARE(mc.Yield, engine.MonteCarlo->Yield);
            QVERIFY(mc.Yield > 0 && mc.Yield < 1);  // the limit lies among the samples
            QVERIFY(mc.WorstReturnLossDb != earlier);
            earlier = mc.WorstReturnLossDb;
            QCOMPARE(b.Progress()->value(), 3000);

            const auto bars = Bars(b.Histogram());
            double width = 0;
            for (int i = 0; i < b.Histogram()->plottableCount(); ++i) {
                if (auto* set = qobject_cast<QCPBars*>(b.Histogram()->plottable(i))) width = set->width();
            }
            QVERIFY(width > 0);
            double all = 0, meeting = 0;
            for (const auto& [name, entries] : bars) {
                for (const auto& [key, count] : entries) {
                    all += count;
                    if (name == "meets limit") {
                        meeting += count;
                        QVERIFY(key - width / 2 >= 13.5 - 1e-9);
                    } else {
                        QCOMPARE(name, QString("below limit"));
                        QVERIFY(key + width / 2 <= 13.5 + 1e-9);
                    }
                }
            }
            QCOMPARE(all, 3000.0);
            QCOMPARE(meeting, std::round(engine.MonteCarlo->Yield * 3000));
            QCPItemStraightLine* limit = LimitLine(b.Histogram());
            QVERIFY(limit != nullptr);
            QCOMPARE(limit->point1->coords().x(), 13.5);
            QCOMPARE(limit->point2->coords().x(), 13.5);
            const QString yield = QString::number(100 * engine.MonteCarlo->Yield, 'f', 2);
            QVERIFY2(b.Text("YieldText").startsWith("Yield " + yield + " %"), qPrintable(b.Text("YieldText")));
        }
    }

    // Parts so lossy that no sample of the Monte Carlo analysis has a finite
    // figure: the window shows a yield of 0, the samples counted apart, no
    // percentiles and no bars; and where some samples overflow, the
    // percentiles and the bars are those of the others. No figure reads as
    // a perfect match.
    void samplesWithoutFiniteFiguresAreNoPass() {
        MainWindowFixture f;
        const BuildDriver b = Design(f, "N4");
        Enter(b, Typed{0, 0, "1e-80", "", "1", "0", false, "100", "1", "10"});
        b.Click("RunButton");
        QVERIFY(Finishes(b));
        const MonteCarloResult& all = *b->Shown()->Analysis.MonteCarlo;
        QCOMPARE(all.NonFiniteSamples, std::size_t(100));
        QCOMPARE(all.Yield, 0.0);
        QCOMPARE(b.Text("YieldText"), QString::fromUtf8("Yield 0.00 % \u00B1 0.00 % of 100 samples at or above 10 dB; "
                                                        "100 with no finite figure.\n"
                                                        "Worst return loss: no sample has a finite figure."));
        double bars = 0;
        for (const auto& [name, entries] : Bars(b.Histogram())) {
            for (const auto& [key, count] : entries) bars += count;
        }
        QCOMPARE(bars, 0.0);
        QCOMPARE(b.Text("SensitivityText"), QString("No sensitivity: the worst return loss moves by no finite figure."));
        const auto* figures = b.Find<QTableWidget>("Figures");
        for (int row = 0; row < figures->rowCount(); ++row) {
            for (int column = 0; column < figures->columnCount(); ++column) {
                const QTableWidgetItem* item = figures->item(row, column);
                if (item != nullptr) QVERIFY2(!item->text().contains("perfect match"), qPrintable(item->text()));
            }
        }

        Enter(b, Typed{0, 0, "1e-76", "", "50", "50", false, "200", "1", "-1"});
        b.Click("RunButton");
        QVERIFY(Finishes(b));
        const MonteCarloResult& some = *b->Shown()->Analysis.MonteCarlo;
        QVERIFY(some.NonFiniteSamples > 0 && some.NonFiniteSamples < 200);
        const QString text = b.Text("YieldText");
        QVERIFY2(text.contains(QString("; %1 with no finite figure.\nWorst return loss of the other %2: p1 ")
                                   .arg(some.NonFiniteSamples)
                                   .arg(200 - some.NonFiniteSamples)),
                 qPrintable(text));
        bars = 0;
        for (const auto& [name, entries] : Bars(b.Histogram())) {
            for (const auto& [key, count] : entries) bars += count;
        }
        QCOMPARE(bars, double(200 - some.NonFiniteSamples));
    }

    // Texts of figures that are not numbers: none is a perfect match, a
    // total reflection or no transmission.
    void aFigureThatIsNoNumberReadsAsNone() {
        const double nan = std::nan("");
        QCOMPARE(ReturnLossText(nan), QString("no figure"));
        QCOMPARE(InsertionLossText(nan), QString("no figure"));
        QCOMPARE(VswrText(nan), QString("no figure"));
        QCOMPARE(ReturnLossText(Inf), QString("perfect match"));
        QCOMPARE(InsertionLossText(Inf), QString("no transmission"));
        QCOMPARE(VswrText(Inf), QString("total reflection"));
    }

    // The bins of the histogram: the limit on an edge, a sample at the limit
    // among those that meet it, a sample just below it among those that do
    // not, a perfect match in the last bin.
    void theHistogramsBinsSplitAtTheLimit() {
        const double limit = 10;
        const std::vector<double> samples = {limit, std::nextafter(limit, 0.0), 7.3, 12.9, 15, Inf, std::nan("")};
        const ReturnLossBins bins = BinReturnLoss(samples, limit);
        QVERIFY(bins.Width > 0);
        QCOMPARE(bins.First + double(bins.BelowLimit) * bins.Width, limit);
        std::size_t below = 0, meets = 0;
        for (std::size_t k = 0; k < bins.Counts.size(); ++k) (k < bins.BelowLimit ? below : meets) += bins.Counts[k];
        QCOMPARE(below, std::size_t(2));  // 7.3 and the double just below the limit
        QCOMPARE(meets, std::size_t(4));  // the limit, 12.9, 15 and the perfect match; the NaN nowhere
        QCOMPARE(bins.Counts[bins.BelowLimit - 1], std::size_t(1));  // the one just below
        QCOMPARE(bins.Counts[bins.BelowLimit], std::size_t(1));      // the limit itself
        QVERIFY(bins.Counts.back() >= 1);
        QVERIFY(bins.First <= 7.3 && bins.First + double(bins.Counts.size()) * bins.Width > 15);
    }

    // Cancel stops a run of a million samples after a batch, while the
    // windows go on answering; the window shows what was analysed, and the
    // next run goes as any.
    void cancelStopsABigRunAndLeavesTheWindowUsable() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        const BuildDriver b = Design(f, "N10");
        Enter(b, Typed{2, 3, "50", "200", "5", "5", false, "1000000", "5", "10"});
        b.Click("RunButton");
        QVERIFY(b->Running());
        QVERIFY(b.Enabled("CancelButton"));
        QCOMPARE(b.Progress()->maximum(), 1'000'000);
        // The progress moves, and the main window takes typing, while the run goes.
        QVERIFY(QTest::qWaitFor([b] { return b.Progress()->value() > 0; }, RunWaitMs));
        QVERIFY(b->Running());
        d.Type("Zhigh_text", "75");
        QCOMPARE(d.Text("Zhigh_text"), QString("75"));
        b.Click("CancelButton");
        QVERIFY(!b.Enabled("CancelButton"));
        QVERIFY(Finishes(b));

        QVERIFY(b->Shown() != nullptr);
        const MonteCarloResult& mc = *b->Shown()->Analysis.MonteCarlo;
        QVERIFY(mc.Cancelled);
        QVERIFY(mc.SamplesDone < 1'000'000);
        QVERIFY2(b.Message().startsWith(QString("Cancelled after %1 of 1000000 samples").arg(mc.SamplesDone)),
                 qPrintable(b.Message()));
        // The yield and the histogram are those of the samples done, and say so.
        const std::size_t done = mc.SamplesDone;
        QVERIFY(done > 0);
        QCOMPARE(mc.WorstReturnLossDb.size(), done);
        const double meeting = double(std::count_if(mc.WorstReturnLossDb.begin(), mc.WorstReturnLossDb.end(),
                                                    [](double rl) { return rl >= 10; }));
        QCOMPARE(mc.Yield, meeting / double(done));
        const QString samples = QString("of the %1 samples done (cancelled, of 1000000)").arg(done);
        QVERIFY2(b.Text("YieldText").startsWith(QString("Yield %1 % ").arg(100 * mc.Yield, 0, 'f', 2)),
                 qPrintable(b.Text("YieldText")));
        QVERIFY2(b.Text("YieldText").contains(samples), qPrintable(b.Text("YieldText")));
        QVERIFY(LimitLine(b.Histogram()) != nullptr);
        double binned = 0;
        for (const auto& [name, entries] : Bars(b.Histogram())) {
            for (const auto& [key, count] : entries) binned += count;
        }
        QCOMPARE(binned, double(done));
        QVERIFY2(ChartTitle(b.Histogram()).contains(samples), qPrintable(ChartTitle(b.Histogram())));
        // The figures without the samples are there, the window's controls back.
        QCOMPARE(b.Elements()->rowCount(), 10);
        QVERIFY(b.Enabled("RunButton"));
        QVERIFY(b.Enabled("PartsBox") && b.Enabled("MonteCarloBox"));

        // While a new run goes, what shows is the last run's, and says so.
        b.Click("RunButton");
        QVERIFY(b->Running());
        QVERIFY2(ChartTitle(b.Histogram()).startsWith("Previous run: Yield"), qPrintable(ChartTitle(b.Histogram())));
        QVERIFY2(b.Text("YieldText").startsWith("Previous run: Yield"), qPrintable(b.Text("YieldText")));
        QVERIFY(ChartTitle(b.Sensitivity()).isEmpty() || ChartTitle(b.Sensitivity()).startsWith("Previous run: "));
        b.Click("CancelButton");
        QVERIFY(Finishes(b));
        QVERIFY(!ChartTitle(b.Histogram()).startsWith("Previous run"));

        b.Type("Samples", "200");
        b.Click("RunButton");
        QVERIFY(Finishes(b));
        const MonteCarloResult& again = *b->Shown()->Analysis.MonteCarlo;
        QVERIFY(!again.Cancelled);
        QCOMPARE(again.Yield, Engine(w, b->ReadSettings().Settings).MonteCarlo->Yield);
    }

    // A window closed, or the program ended, in the middle of a run stops it
    // and waits for its thread; the rest of the program goes on.
    void closingMidRunIsSafe_data() {
        QTest::addColumn<QString>("how");
        for (const char* how : {"close box", "quit", "main window destroyed", "window closed twice"}) {
            QTest::newRow(how) << QString(how);
        }
    }
    void closingMidRunIsSafe() {
        QFETCH(QString, how);
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        const BuildDriver b = Design(f, "N10");
        Enter(b, Typed{2, 3, "50", "200", "5", "5", true, "1000000", "9", "10"});
        b.Click("RunButton");
        QVERIFY(QTest::qWaitFor([&] { return b.Progress()->value() > 0; }, RunWaitMs));
        QVERIFY(b->Running());
        if (how == "close box" || how == "window closed twice") {
            b->close();
            if (how == "window closed twice") b->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!b);
            QVERIFY(w.Controller().LastBuild() == nullptr);
            QVERIFY(!d.Enabled("ActionExportBillOfMaterials"));
            // The program goes on: a new design, and a fresh Build window that runs it.
            d.Click("N4");
            d.Calculate();
            d.Trigger("ActionBuild");
            const BuildDriver fresh = d.Build();
            QVERIFY(!fresh->Running());
            fresh.Type("Samples", "100");
            fresh.Click("RunButton");
            QVERIFY(Finishes(fresh));
            QVERIFY(fresh->Shown() != nullptr);
        } else if (how == "quit") {
            w.SetQuitQuestion([](const QString&) { return MainWindow::QuitAnswer::Discard; });
            d.Trigger("ActionQuit");
            QVERIFY(!w.isVisible());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!b || !b->Running());
        }
        f.window.reset();  // the main window and every window it holds
        QVERIFY(!b);
    }

    // A new design clears what the window showed of the last one, and stops
    // a run of it: nothing of the old design is shown as the new one's.
    void aNewDesignClearsTheResultsAndStopsTheRun() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        const BuildDriver b = Design(f, "N4");
        const ResponseDriver r = (d.Trigger("ActionResponse"), d.Response());
        Enter(b, Typed{2, 3, "50", "200", "5", "5", false, "500", "1", "10"});
        b.Click("RunButton");
        QVERIFY(Finishes(b));
        QVERIFY(b->Shown() != nullptr);
        QVERIFY(d.Enabled("ActionExportBillOfMaterials"));

        d.Click("N6");
        d.Calculate();
        QVERIFY(b->Shown() == nullptr);
        QCOMPARE(b.Elements()->rowCount(), 0);
        for (int column = 0; column < BuildFigureColumnCount; ++column) {
            QVERIFY(b.Figures()->item(FigureReturnLossRow, column) == nullptr);
        }
        QVERIFY(LimitLine(b.Histogram()) == nullptr);
        QVERIFY(Bars(b.Sensitivity()).empty() || Bars(b.Sensitivity()).begin()->second.empty());
        QVERIFY(b.Text("YieldText").isEmpty() && b.Text("SensitivityText").isEmpty());
        QCOMPARE(b.Message(),
                 QString("A new design: the last one's results are cleared; Run builds the new design."));
        QVERIFY(w.Controller().LastBuild() == nullptr);
        QVERIFY(!d.Enabled("ActionExportBillOfMaterials"));
        QVERIFY(CurveNamed(r.Chart()->Content(), "as built") == nullptr);
        QVERIFY(b.Enabled("RunButton"));

        // A run going when the new design comes is stopped, and hands nothing in.
        b.Type("Samples", "1000000");
        b.Click("RunButton");
        QVERIFY(b->Running());
        d.Click("N4");
        d.Calculate();
        QVERIFY(!b->Running());
        QCOMPARE(b.Message(),
                 QString("A new design stopped the run of the last one: Run builds the new design."));
        QTest::qWait(100);
        QVERIFY(b->Shown() == nullptr);
        QVERIFY(w.Controller().LastBuild() == nullptr);

        // Opening a design file is a new design too.
        b.Type("Samples", "50");
        b.Click("RunButton");
        QVERIFY(Finishes(b));
        QVERIFY(w.Controller().LastBuild() != nullptr);
        const QString saved = f.folder.filePath("d.zembro");
        w.Controller().SetFileChooser([&](const QString&, const QString&, const QString&) { return saved; });
        w.Controller().SetOpenFileChooser([&](const QString&, const QString&, const QString&) { return saved; });
        w.Controller().SaveDesign();
        w.Controller().OpenDesign();
        QVERIFY(w.Controller().LastBuild() == nullptr);
        QVERIFY(b->Shown() == nullptr);
        QVERIFY(!b.Enabled("RunButton"));
    }

    // The Response window draws the ladder as built, lossless and with the
    // Q's, in the loss views once a run has built the design, with the
    // engine's figures; a window opened afterwards too; the next design
    // takes them away.
    void theResponseWindowGetsAndLosesTheBuildCurves() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        const BuildDriver b = Design(f, "N6");
        d.Trigger("ActionResponse");
        const ResponseDriver r = d.Response();
        const QStringList builtNames{"as built", "as built, lossy"};
        for (ResponseView view : {ResponseView::InsertionLoss, ResponseView::ReturnLoss}) {
            r->SetView(view);
            for (const QString& name : builtNames) QVERIFY(CurveNamed(r.Chart()->Content(), name) == nullptr);
        }
        Enter(b, Typed{1, 2, "25", "90", "5", "5", true, "0", "1", "10"});
        b.Click("RunButton");
        QVERIFY(Finishes(b));
        const DesignBuild& build = *w.Controller().LastBuild();
        QCOMPARE(&build, b->Shown().get());

        auto expectCurves = [&](const ResponseDriver& response) {
            const std::vector<double>& f = response->Frequencies();
            for (ResponseView view : {ResponseView::InsertionLoss, ResponseView::ReturnLoss}) {
                response->SetView(view);
                const ChartContent& content = response.Chart()->Content();
                const ChartCurve* built = CurveNamed(content, "as built");
                const ChartCurve* lossy = CurveNamed(content, "as built, lossy");
                QVERIFY(built && lossy);
                QVERIFY(response.Chart()->LegendNames().contains("as built"));
                QVERIFY(response.Chart()->LegendNames().contains("as built, lossy"));
                QVERIFY(built->Pen.color() != lossy->Pen.color());
                for (const ChartCurve& other : content.Curves) {
                    if (&other != built && &other != lossy) {
                        QVERIFY(other.Pen.color() != built->Pen.color() && other.Pen.color() != lossy->Pen.color());
                    }
                }
                const std::vector<NetworkResponse> asBuilt = SweepNetwork(build.Built, f);
                QCOMPARE(built->Values.size(), f.size());
                for (std::size_t i = 0; i < f.size(); ++i) {
                    const LossyResponse l = AnalyseLossyNetwork(build.Built, build.Settings.Q, f[i]);
                    const bool il = view == ResponseView::InsertionLoss;
                    const double expectBuilt = il ? asBuilt[i].InsertionLossDb : asBuilt[i].ReturnLossLowDb;
                    const double expectLossy = il ? l.InsertionLossDb : l.ReturnLossLowDb;
                    QVERIFY((std::isnan(expectBuilt) && std::isnan(built->Values[i])) ||
                            built->Values[i] == expectBuilt);
                    QVERIFY((std::isnan(expectLossy) && std::isnan(lossy->Values[i])) ||
                            lossy->Values[i] == expectLossy);
                }
            }
            for (ResponseView view : {ResponseView::Vswr, ResponseView::Phase, ResponseView::GroupDelay}) {
                response->SetView(view);
                for (const QString& name : builtNames) {
                    QVERIFY(CurveNamed(response.Chart()->Content(), name) == nullptr);
                }
            }
        };
        expectCurves(r);
        // The built ladder is the engine's chosen one; with the Q's it loses more in the band.
        for (std::size_t i = 0; i < build.Built.Branches.size(); ++i) {
            QCOMPARE(build.Built.Branches[i].Value, build.Analysis.Combination->Network.Branches[i].Value);
        }
        // A new sweep keeps them, as curves of the new frequencies.
        r->SetSweep({1, 5, 201, FrequencyScale::Linear});
        expectCurves(r);

        // A Response window opened after the run shows them from the start.
        r->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w.HasResponse());
        d.Trigger("ActionResponse");
        expectCurves(d.Response());

        d.Click("N4");
        d.Calculate();
        for (ResponseView view : {ResponseView::InsertionLoss, ResponseView::ReturnLoss}) {
            w.Response()->SetView(view);
            QVERIFY(!d.Response().Chart()->Content().Curves.empty());
            for (const QString& name : builtNames) {
                QVERIFY(CurveNamed(d.Response().Chart()->Content(), name) == nullptr);
            }
        }
    }

    // File > Export bill of materials is offered after a run and writes
    // what BillOfMaterialsCsv gives for it, whole, never onto the report.
    void theBillOfMaterialsIsTheEnginesCsv() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        int asked = 0;
        QString target;
        w.Controller().SetFileChooser([&](const QString& caption, const QString& suggestion, const QString&) {
            ++asked;
            if (caption == "Export bill of materials" && target.isEmpty()) return f.folder.filePath(suggestion);
            return target;
        });
        const BuildDriver b = Design(f, "N4");
        QVERIFY(!d.Enabled("ActionExportBillOfMaterials"));
        d.Trigger("ActionExportBillOfMaterials");
        w.Controller().ExportBillOfMaterials();
        QCOMPARE(d.Status(), QString("NO BUILD TO EXPORT"));
        QCOMPARE(asked, 0);

        Enter(b, Typed{2, 0, "40", "", "2", "10", true, "0", "1", "10"});
        b.Click("RunButton");
        QVERIFY(Finishes(b));
        QVERIFY(d.Enabled("ActionExportBillOfMaterials"));
        d.Clear("Error_text");
        d.Trigger("ActionExportBillOfMaterials");
        QCOMPARE(asked, 1);
        QVERIFY(d.Status().isEmpty());
        const DesignBuild& build = *w.Controller().LastBuild();
        const ExportText engine = BillOfMaterialsCsv(build.Analysis, build.Settings);
        QVERIFY(!engine.Refused());
        QCOMPARE(ReadAll(f.folder.filePath("zembro-bom.csv")), QByteArray::fromStdString(engine.Text));
        // The engine's text for exactly the run's settings and figures.
        QVERIFY(build.Analysis.WorstReturnLossDb.Lossy ==
                Engine(w, b->ReadSettings().Settings).WorstReturnLossDb.Lossy);

        const QByteArray report = ReadAll(f.ReportPath());
        for (const QString& name : {f.ReportPath(), f.folder.filePath("sub/../zembro.prt")}) {
            target = name;
            d.Trigger("ActionExportBillOfMaterials");
            QCOMPARE(d.Status(), QString("CHOSEN FILE IS THE REPORT"));
            QCOMPARE(ReadAll(f.ReportPath()), report);
        }
        target = "/proc/self/bom.csv";
        d.Trigger("ActionExportBillOfMaterials");
        QCOMPARE(d.Status(), QString("EXPORT FILE NOT WRITTEN"));
    }

    // After a measured load's design the window builds the network the
    // Load window hands on, against the measured load, its elements
    // counted from the load, as zembro-batch builds it; the Response window
    // draws it on the load at the file's frequencies, and the bill of
    // materials is of that network.
    void aMeasuredLoadsNetworkIsBuiltAgainstTheLoad() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver ui = f.Driver();
        ui.Type("F1_text", "2");
        ui.Type("F2_text", "4");
        ui.Click("N4");
        const QString path = f.folder.filePath("load.s1p");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const std::string text = zembro::testing::OnePortFile(zembro::testing::ModelLoad(LoadType::SRL, 12.5, 1.5),
                                                                  zembro::testing::Frequencies(1.5, 4.5, 241));
            file.write(text.data(), qint64(text.size()));
        }
        w.SetLoadFileChooser([path](const QString&, const QString&, const QString&) { return path; });
        ui.Trigger("ActionOpenLoad");
        QVERIFY(w.HasLoad());
        ui.Load().Design();
        const DesignSnapshot& d = w.Controller().LastDesign();
        QVERIFY(d.Listed() && d.Measured);
        const MatchedNetwork* network = NetworkToExport(d.Measured->Match);
        QVERIFY(network != nullptr);

        ui.Trigger("ActionBuild");
        const BuildDriver b = ui.Build();
        QVERIFY(b.Message().contains("measured load"));
        Enter(b, Typed{2, 3, "40", "150", "5", "5", true, "400", "2", "10"});
        b.Click("RunButton");
        QVERIFY(Finishes(b));
        const BuildSettings settings = b->ReadSettings().Settings;
        RunControl one;
        one.Threads = 1;
        const BuildAnalysis engine =
            AnalyseMeasuredBuild(network->Network, d.Measured->SourceOhms, d.Measured->BandSamples, settings, one);
        const std::vector<Branch>& fromSource = network->Network.Branches;
        const std::vector<Branch> fromLoad(fromSource.rbegin(), fromSource.rend());
        QCOMPARE(b.Elements()->rowCount(), int(fromLoad.size()));
        for (std::size_t i = 0; i < fromLoad.size(); ++i) {
            const int row = int(i);
            const BuiltElement& e = engine.Elements[i];
            QCOMPARE(e.Position, i + 1);
            QCOMPARE(e.Kind, fromLoad[i].Kind);
            QCOMPARE(e.Value, fromLoad[i].Value);
            QCOMPARE(b.Elements()->item(row, ElementKindColumn)->text(), QString(QChar(e.Kind)));
            ExpectCell(b.Elements()->item(row, ElementComputedColumn), e.Value, "computed");
            ExpectCell(b.Elements()->item(row, ElementChosenColumn), e.Chosen, "chosen");
        }
        ExpectCell(b.Figures()->item(FigureReturnLossRow, FigureLossyColumn), engine.WorstReturnLossDb.Lossy, "lossy");
        ExpectCell(b.Figures()->item(FigureReturnLossRow, FigureChosenColumn), engine.WorstReturnLossDb.Chosen,
                   "chosen");
        QVERIFY(b->Shown()->Analysis.MonteCarlo->WorstReturnLossDb == engine.MonteCarlo->WorstReturnLossDb);

        // On the measured load at the band's samples, with and without the Q's.
        ui.Trigger("ActionResponse");
        const ResponseDriver r = ui.Response();
        r->SetView(ResponseView::ReturnLoss);
        const ChartCurve* lossy = CurveNamed(r.Chart()->Content(), "as built, lossy, on the load");
        const ChartCurve* built = CurveNamed(r.Chart()->Content(), "as built, on the load");
        QVERIFY(lossy && built);
        const DesignBuild& build = *b->Shown();
        QVERIFY(build.LoadBand.has_value());
        QCOMPARE(lossy->FrequenciesGHz.size(), d.Measured->BandSamples.size());
        double worst = Inf;
        for (std::size_t i = 0; i < d.Measured->BandSamples.size(); ++i) {
            const LoadSample& s = d.Measured->BandSamples[i];
            QCOMPARE(lossy->FrequenciesGHz[i], s.FrequencyGHz);
            const LossyResponse withQ =
                AnalyseLossyNetwork(build.Built, settings.Q, s.FrequencyGHz, d.Measured->SourceOhms, s.ImpedanceOhms);
            QCOMPARE(lossy->Values[i], withQ.ReturnLossLowDb);
            worst = std::min({worst, withQ.ReturnLossLowDb, withQ.ReturnLossHighDb});
        }
        // The ladder drawn is the one the engine built: the worst of its two
        // ports' return losses is the engine's figure with the losses (to
        // rounding: the engine sums the chain matrices its own way).
        QCOMPARE(worst, engine.WorstReturnLossDb.Lossy);

        const QString bom = f.folder.filePath("bom.csv");
        w.Controller().SetFileChooser([bom](const QString&, const QString&, const QString&) { return bom; });
        ui.Trigger("ActionExportBillOfMaterials");
        QCOMPARE(ReadAll(bom), QByteArray::fromStdString(BillOfMaterialsCsv(engine, settings).Text));
    }

    // Closed with its close box, the window comes back with the last run of
    // the current design: its settings and its figures.
    void aReopenedWindowShowsTheLastBuild() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        const BuildDriver b = Design(f, "N4");
        Enter(b, Typed{5, 1, "35", "", "3", "7", true, "400", "21", "12"});
        b.Click("RunButton");
        QVERIFY(Finishes(b));
        const std::shared_ptr<const DesignBuild> build = b->Shown();
        b->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!b);
        QCOMPARE(w.Controller().LastBuild(), build);

        d.Trigger("ActionBuild");
        const BuildDriver again = d.Build();
        QCOMPARE(again->Shown(), build);
        QCOMPARE(again.Text("InductorSeries"), QString("E96"));
        QCOMPARE(again.Text("CapacitorSeries"), QString("E6"));
        QCOMPARE(again.Text("InductorQ"), QString("35"));
        QVERIFY(again.Text("CapacitorQ").isEmpty());  // lossless
        QCOMPARE(again.Text("Seed"), QString("21"));
        QVERIFY(again.Checked("BestCombination"));
        QCOMPARE(again.Elements()->rowCount(), 4);
        QVERIFY(LimitLine(again.Histogram()) != nullptr);
        const BuildSettingsReading reading = again->ReadSettings();
        QVERIFY(!reading.Problem);
        QVERIFY(reading.Settings.Q == build->Settings.Q && reading.Settings.Tolerance == build->Settings.Tolerance &&
                reading.Settings.Series == build->Settings.Series && reading.Settings.Samples == 400);
    }

    // View > Build (Ctrl+B) from every window brings the Build window to the
    // front; from the Build window the program's shortcuts work. It opens on
    // the screen.
    // With parts that have parasitics the window shows the figures that
    // zembro-batch's JSON gives for the same design and parts (its
    // build.with_parasitics), the re-centred parts beside the snapped ones,
    // never worse than the snapping, and the engine's Monte Carlo analysis of
    // the re-centred set; the Response window draws the ladder of those
    // parts as a chain matrix of the parts' own impedances gives it.
    void theParasiticFiguresAreTheBatchsAndTheEngines() {
        struct Case {
            const char* Name;
            int Order;
            Family Ladder;
            int PartsCase;  // 1 0201, 2 0402, 3 0603
            bool Recentre;
            QString Samples;
        };
        const Case cases[] = {
            {"order 4, 0402, re-centred over every set", 4, Family::Lowpass, 2, true, "200"},
            {"order 10, 0603, re-centred by the local search", 10, Family::Lowpass, 3, true, "100"},
            {"order 6 highpass, 0201, snapped", 6, Family::Highpass, 1, false, "0"},
        };
        const PartsTable table = ReadPartsTableFile(ZEMBRO_PARTS_TABLE).Table;
        for (const Case& k : cases) {
            const QString which = k.Name;
            MainWindowFixture f;
            MainWindow& w = *f.window;
            const BuildDriver b = Design(f, OrderOption(k.Order), k.Ladder);
            b->SetPartsTableFile(ZEMBRO_PARTS_TABLE);
            Enter(b, Typed{3, 3, "", "", "5", "5", false, k.Samples, "1", "10"});
            b.Choose("PartsCase", k.PartsCase);
            b.Click(k.Recentre ? "RecentreButton" : "RunButton");
            QVERIFY2(Finishes(b), qPrintable(which));
            QVERIFY2(b->Shown() != nullptr, qPrintable(which + ": " + b.Message()));
            const BuildAnalysis& shown = b->Shown()->Analysis;
            QVERIFY2(shown.Parasitics && !shown.Parasitics->Problem, qPrintable(which + ": " + b.Message()));

            const std::string size(ToText(CaseSizeNames, AllCaseSizes[k.PartsCase - 1]));
            const nlohmann::json batch =
                k.Recentre ? BatchBuild(k.Order, k.Ladder,
                                        {"--series-l", "E24", "--series-c", "E24", "--parts-case", size,
                                         "--parts-table", ZEMBRO_PARTS_TABLE, "--recentre"})
                           : BatchBuild(k.Order, k.Ladder,
                                        {"--series-l", "E24", "--series-c", "E24", "--parts-case", size,
                                         "--parts-table", ZEMBRO_PARTS_TABLE});
            QVERIFY2(!batch.is_null(), qPrintable(which));
            const nlohmann::json& p = batch["with_parasitics"];
            ExpectCell(b.Figures()->item(FigureReturnLossRow, FigureParasiticColumn),
                       JsonFigure(p["worst_return_loss_db"]), which + ": with parasitics");
            ExpectCell(b.Figures()->item(FigureInsertionLossRow, FigureParasiticColumn),
                       JsonFigure(p["max_insertion_loss_db"]), which + ": with parasitics");
            const nlohmann::json& r = p["recentred"];
            QCOMPARE(r.is_null(), !k.Recentre);
            ExpectCell(b.Figures()->item(FigureReturnLossRow, FigureRecentredColumn),
                       k.Recentre ? JsonFigure(r["worst_return_loss_db"]) : std::nullopt, which + ": re-centred");
            ExpectCell(b.Figures()->item(FigureInsertionLossRow, FigureRecentredColumn),
                       k.Recentre ? JsonFigure(r["max_insertion_loss_db"]) : std::nullopt, which + ": re-centred");
            for (int row = 0; row < k.Order; ++row) {
                QTableWidgetItem* cell = b.Elements()->item(row, ElementRecentredColumn);
                const QString at = which + QString(", element %1").arg(row + 1);
                ExpectCell(cell, k.Recentre ? JsonFigure(r["elements"][row]["value"]) : std::nullopt, at);
                ExpectCell(b.Elements()->item(row, ElementStandardColumn),
                           JsonFigure(batch["elements"][row]["standard"]), at);
                if (k.Recentre && r["elements"][row]["case"].is_string()) {
                    QVERIFY2(cell->text().endsWith(" " + QString::fromStdString(r["elements"][row]["case"])),
                             qPrintable(at + ": " + cell->text()));
                }
            }
            if (k.Recentre) {
                // Never worse than the snapping with the same parasitics.
                QVERIFY2(shown.Parasitics->Recentred->Figures.WorstReturnLossDb >=
                             shown.Parasitics->WithParasitics.WorstReturnLossDb,
                         qPrintable(which));
                QVERIFY2(b.Message().startsWith("Re-centred: worst RL "),
                         qPrintable(b.Message()));
            }
            // The Monte Carlo analysis and the sensitivities of the parts built, as the engine draws them.
            const BuildAnalysis engine = Engine(w, b->ReadSettings(k.Recentre).Settings);
            QCOMPARE(shown.MonteCarlo.has_value(), engine.MonteCarlo.has_value());
            if (engine.MonteCarlo) {
                QVERIFY2(shown.MonteCarlo->WorstReturnLossDb == engine.MonteCarlo->WorstReturnLossDb,
                         qPrintable(which));
            }
            for (std::size_t i = 0; i < engine.Sensitivity.size(); ++i) {
                QVERIFY2(shown.Sensitivity[i].DbPerPercent == engine.Sensitivity[i].DbPerPercent, qPrintable(which));
            }

            // The Response window's curve of the parts built, against a chain matrix of their impedances.
            f.Driver().Trigger("ActionResponse");
            const ResponseDriver response = f.Driver().Response();
            const Network& built = b->Shown()->Built;
            for (ResponseView view : {ResponseView::InsertionLoss, ResponseView::ReturnLoss}) {
                response->SetView(view);
                const ChartCurve* curve = CurveNamed(response.Chart()->Content(), "as built, with parasitics");
                QVERIFY2(curve != nullptr, qPrintable(which));
                const std::vector<double>& frequencies = response->Frequencies();
                QCOMPARE(curve->Values.size(), frequencies.size());
                for (std::size_t i = 0; i < frequencies.size(); ++i) {
                    ChainMatrix m;
                    for (std::size_t e = 0; e < built.Branches.size(); ++e) {
                        const Branch& branch = built.Branches[e];
                        const BuiltElement& el = shown.Elements[e];  // counted from port 1 here
                        const CaseSize c = el.RecentredCase && branch.Kind == 'L' ? *el.RecentredCase
                                                                                  : AllCaseSizes[k.PartsCase - 1];
                        const Complex z = TablePartOhms(branch.Kind, branch.Value, table.For(c), frequencies[i]);
                        m = m.Then(branch.Placement == BranchPlacement::Series ? SeriesBranch(z)
                                                                               : ShuntBranch(1.0 / z));
                    }
                    const double rs = built.SourceOhms, rl = built.LoadOhms;
                    const Complex zin = (m.A * rl + m.B) / (m.C * rl + m.D);
                    const double gain = 4 * rs * rl / std::norm(m.A * rl + m.B + m.C * rs * rl + m.D * rs);
                    const double expected = view == ResponseView::InsertionLoss
                                                ? -10 * std::log10(gain)
                                                : -20 * std::log10(std::abs((zin - rs) / (zin + rs)));
                    if (curve->Values[i] == expected) continue;
                    QVERIFY2(std::abs(curve->Values[i] - expected) <= 1e-9 * std::max(1.0, std::abs(expected)),
                             qPrintable(which + QString(" at %1 GHz: %2 against %3")
                                                    .arg(frequencies[i])
                                                    .arg(curve->Values[i], 0, 'g', 17)
                                                    .arg(expected, 0, 'g', 17)));
                }
            }
        }
    }

    // A folder of measured parts that cannot serve says why in the message
    // line, in its file's words, and the window stays usable: a folder that
    // is not there, one without parts, a file that is no two-port data
    // refuse the run; a folder without a value the series needs, or whose
    // files do not reach over the band, gives the run without the
    // parasitics and says which part. The folder dialog's choice goes into
    // the folder's box.
    void aBadPartsFolderGivesItsMessage() {
        MainWindowFixture f;
        const BuildDriver b = Design(f, "N4");
        const zembro::testing::ScratchFolder empty, broken, e24, narrow;
        broken.Write("L_1nH.s2p", "# GHz S RI R 50\n1 0 0 1 0 1 0\n");
        // Ideal parts of the E24 values the example snaps to, over the band; the same from 0.1 to 3 GHz.
        const DesignSnapshot& design = f.window->Controller().LastDesign();
        const Network snapped = SnapToStandardValues(design.Result.Ladder, {ESeries::E24, ESeries::E24});
        const std::vector<double> band = InBandFrequenciesGHz(2, 4);
        const std::vector<double> low{0.1, 1, 2, 3};
        for (const Branch& branch : snapped.Branches) {
            const std::string name = MeasuredParts::FileNameOf(branch.Kind, branch.Value);
            e24.Write(name, zembro::testing::SeriesFixtureText(branch.Kind, branch.Value, band));
            narrow.Write(name, zembro::testing::SeriesFixtureText(branch.Kind, branch.Value, low));
        }
        const QString missing = QString::fromStdString((empty.Path() / "none").string());
        const struct {
            QString Folder;
            int InductorSeries;  // 1 E6, 3 E24
            bool Runs;
            QString Says;     // in the message line
            QString Problem;  // for a run, in the missing figures' tooltip
        } cases[] = {
            {missing, 3, false, "Not run: the measured parts: " + missing + ": no folder of measured parts.", ""},
            {QString::fromStdString(empty.Path().string()), 3, false, "no measured part (files named as", ""},
            {QString::fromStdString(broken.Path().string()), 3, false, "L_1nH.s2p", ""},
            {QString::fromStdString(e24.Path().string()), 1, true, "Not with the parasitics: no measured part L_",
             "no measured part L_"},
            {QString::fromStdString(narrow.Path().string()), 3, true,
             "measures the part from 0.1 to 3 GHz, not over the band's 2 to 4 GHz",
             "measures the part from 0.1 to 3 GHz, not over the band's 2 to 4 GHz"},
        };
        for (const auto& k : cases) {
            b->SetFolderChooser([&] { return k.Folder; });
            b.Click("FolderButton");
            QCOMPARE(b.Text("PartsFolder"), k.Folder);
            Enter(b, Typed{k.InductorSeries, 3, "", "", "5", "5", false, "50", "1", "10"});
            for (const char* button : {"RunButton", "RecentreButton"}) {
                b->ShowDesign(f.window->Controller().LastDesign());
                b.Click(button);
                QVERIFY(Finishes(b));
                QVERIFY2(b.Message().contains(k.Says), qPrintable(QString(button) + ": " + b.Message()));
                QCOMPARE(b->Shown() != nullptr, k.Runs);
                if (!k.Runs) continue;
                // The figures without the parasitics stand; those with them say why they are missing.
                const QTableWidgetItem* cell = b.Figures()->item(FigureReturnLossRow, FigureParasiticColumn);
                QCOMPARE(cell->text(), QString::fromUtf8("\u2013"));
                QVERIFY2(cell->toolTip().contains(k.Problem), qPrintable(cell->toolTip()));
                QVERIFY(b->Shown()->Analysis.MonteCarlo.has_value());
            }
        }
        // The ideal parts of the values built give the standard values' figures.
        b->SetFolderChooser([&] { return QString::fromStdString(e24.Path().string()); });
        b.Click("FolderButton");
        Enter(b, Typed{3, 3, "", "", "5", "5", false, "0", "1", "10"});
        b.Click("RunButton");
        QVERIFY(Finishes(b));
        const BuildAnalysis& a = b->Shown()->Analysis;
        QVERIFY2(a.Parasitics && !a.Parasitics->Problem, qPrintable(b.Message()));
        QVERIFY(std::abs(a.Parasitics->WithParasitics.WorstReturnLossDb - *a.WorstReturnLossDb.Standard) < 1e-9);
        // A cancelled dialog leaves the box as it was.
        b->SetFolderChooser([] { return QString(); });
        b.Click("FolderButton");
        QCOMPARE(b.Text("PartsFolder"), QString::fromStdString(e24.Path().string()));

        // A case's table that cannot be read, or holds a fault, is said with its file and line.
        broken.Write("table.txt", "case 0402\ninductor_q_at_1ghz -1\n");
        const std::pair<std::filesystem::path, QString> tables[] = {
            {empty.Path() / "none.txt", "none.txt: the file cannot be read"},
            {broken.Path() / "table.txt", "table.txt: line 2: "}};
        for (const auto& [table, says] : tables) {
            b->SetPartsTableFile(table);
            b.Choose("PartsCase", 2);
            b->ShowDesign(f.window->Controller().LastDesign());
            b.Click("RunButton");
            QVERIFY(!b->Running() && b->Shown() == nullptr);
            QVERIFY2(b.Message().startsWith("Not run: the table of parts ") && b.Message().contains(says),
                     qPrintable(b.Message()));
        }
    }

    // With the parasitics' controls and rows the window still fits the room
    // that a 1366 x 768 screen leaves right of the layout's windows (469 x
    // 768 less a frame), every row of its tables shown and its charts at
    // their least size at least.
    void theWindowStillFitsBesideTheLayout() {
        MainWindowFixture f;
        const BuildDriver b = Design(f, "N10");
        b->SetPartsTableFile(ZEMBRO_PARTS_TABLE);
        Enter(b, Typed{2, 3, "", "", "5", "5", true, "100", "1", "10"});
        b.Choose("PartsCase", 2);
        b.Click("RecentreButton");
        QVERIFY(Finishes(b));
        QVERIFY(b->Shown() != nullptr);
        const QSize room(469 - 12, 768 - 38);
        const QSize least = b->minimumSizeHint().expandedTo(b->minimumSize());
        QVERIFY2(least.width() <= room.width() && least.height() <= room.height(),
                 qPrintable(QString("%1 x %2").arg(least.width()).arg(least.height())));
        b->resize(room);
        QCoreApplication::processEvents();
        for (QTableWidget* table : {b.Figures(), b.Elements()}) {
            const int last = table->rowCount() - 1;
            QVERIFY(table->visualItemRect(table->item(last, 0)).bottom() < table->viewport()->height());
        }
        for (QCustomPlot* chart : {b.Histogram(), b.Sensitivity()}) {
            QVERIFY2(chart->height() >= chart->minimumHeight(), qPrintable(QString::number(chart->height())));
        }
    }

    // The charts' legends drawn into an SVG picture keep their line samples
    // within the icon's width, as on the screen.
    void theChartsLegendSamplesKeepTheirLengthInSvg() {
        MainWindowFixture f;
        const BuildDriver b = Design(f, "N4");
        Enter(b, Typed{2, 3, "50", "200", "5", "5", false, "500", "1", "13"});
        b.Click("RunButton");
        QVERIFY(Finishes(b));
        QCustomPlot* chart = b.Histogram();
        const QByteArray svg = ChartPicture(*chart, "svg", QSize(640, 420));
        QVERIFY(!svg.isEmpty());
        // The limit's sample: the one dashed horizontal line of the picture
        // (the limit itself is vertical), within the icon and clear of its text.
        const QString text = QString::fromUtf8(svg);
        const QRegularExpression dashed(
            R"re(<g[^>]*stroke-dasharray[^>]*>\s*<polyline[^>]*points="([-\d.]+),([-\d.]+) ([-\d.]+),([-\d.]+) ")re");
        const QRegularExpression label(R"re(x="([-\d.]+)"[^>]*>limit 13 dB<)re");
        const QRegularExpressionMatch named = label.match(text);
        QVERIFY(named.hasMatch());
        const double textStarts = named.captured(1).toDouble();
        int samples = 0;
        for (auto it = dashed.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const double x1 = m.captured(1).toDouble(), x2 = m.captured(3).toDouble();
            if (m.captured(2) != m.captured(4)) continue;
            ++samples;
            QVERIFY2(std::abs(x2 - x1) <= chart->legend->iconSize().width(), qPrintable(m.captured(0)));
            QVERIFY2(std::max(x1, x2) < textStarts, qPrintable(m.captured(0)));
        }
        QCOMPARE(samples, 1);
    }

    void ctrlBBringsTheWindowFromEveryWindow_data() {
        QTest::addColumn<QString>("window");
        for (const char* window : {"main", "absorption", "response", "build"}) QTest::newRow(window) << QString(window);
    }
    void ctrlBBringsTheWindowFromEveryWindow() {
        QFETCH(QString, window);
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        f.TypeDesign("2", "4", "50", "12.5");
        d.Calculate();
        QWidget* active = window == "absorption" ? static_cast<QWidget*>(w.Absorption())
                          : window == "response" ? static_cast<QWidget*>(w.Response())
                          : window == "build"    ? static_cast<QWidget*>(w.Build())
                                                 : &w;
        QVERIFY(Activate(active));
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        QTest::keyClick(target, Qt::Key_B, Qt::ControlModifier);
        QTRY_VERIFY(w.HasBuild() && w.Build()->isVisible());
        BuildWindow* b = w.Build();
        const QRect screen = b->screen()->availableGeometry();
        QVERIFY(screen.contains(b->geometry()));
        QVERIFY(b->width() >= b->minimumWidth() && b->height() >= b->minimumHeight());
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(b));

        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : b, Qt::Key_R, Qt::ControlModifier);
        QTRY_VERIFY(w.HasResponse() && w.Response()->isVisible());
    }
};

QTEST_MAIN(BuildWindowTest)
#include "build_window_test.moc"
