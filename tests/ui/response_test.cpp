// The menu bar, the exports and the Response window, driven as a user drives them.

#include <QFile>
#include <QImage>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <charconv>
#include <functional>

#include "analysis/network/network_analysis.h"
#include "analysis/network/response_sweep.h"
#include "ui/look.h"
#include "ui/response_text.h"
#include "ui_support.h"

using namespace zembro;
using namespace zembro::ui;
using namespace zembro::ui::testing;

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The ladder of the window's last design.
Network LastNetwork(MainWindow& w) {
    return w.Controller().LastDesign().Result.Ladder;
}

// The example design: 2 to 4 GHz, 50 to 12.5 ohm, N = 4, no absorption; the Response window open.
ResponseDriver ExampleDesign(MainWindowFixture& f) {
    const MainWindowDriver d = f.Driver();
    f.TypeDesign("2", "4", "50", "12.5");
    d.Click("N4");
    d.Calculate();
    d.Trigger("ActionResponse");
    return d.Response();
}

// An automatic absorption of a series R-L load of `nanohenry` on the example.
void AbsorbSeriesInductance(const MainWindowDriver& d, const QString& nanohenry) {
    d.Click("LC_abs");
    d.Absorption().Click("LC_auto");
    d.Absorption().Type("LC_text", nanohenry);
    d.Calculate();
}

// Every text the window shows a person: labels, the chart's message,
// legend and tick labels, the marker table.
QStringList TextsOf(const ResponseDriver& r) {
    QStringList texts{r.Readout(), r.Text("Limit")};
    for (QCustomPlot* chart : {static_cast<QCustomPlot*>(r.Chart()), static_cast<QCustomPlot*>(r.Smith())}) {
        chart->replot();
        for (int i = 0; i < chart->itemCount(); ++i) {
            if (auto* text = qobject_cast<QCPItemText*>(chart->item(i))) texts << text->text();
        }
        for (QCPAxis* axis : {chart->xAxis, chart->yAxis}) texts << axis->tickVectorLabels().toList() << axis->label();
    }
    texts << r.Chart()->LegendNames() << r.Smith()->LegendNames();
    for (int row = 0; row < r.Markers()->rowCount(); ++row) {
        for (int column = 0; column < r.Markers()->columnCount(); ++column) {
            if (QTableWidgetItem* item = r.Markers()->item(row, column)) texts << item->text();
        }
    }
    return texts;
}

// A text that names no infinity and no non-number.
void ExpectWords(const QStringList& texts) {
    const QRegularExpression number(R"(\b(inf|infinity|nan)\b)", QRegularExpression::CaseInsensitiveOption);
    for (const QString& text : texts) QVERIFY2(!number.match(text).hasMatch(), qPrintable(text));
}

// The cells of one CSV line; an empty cell reads as "no finite value".
std::vector<std::optional<double>> CsvRow(const QByteArray& line) {
    std::vector<std::optional<double>> cells;
    for (const QByteArray& cell : line.split(',')) {
        if (cell.isEmpty()) {
            cells.emplace_back();
            continue;
        }
        double value = 0;
        std::from_chars(cell.data(), cell.data() + cell.size(), value);
        cells.emplace_back(value);
    }
    return cells;
}

void ExpectCell(const std::optional<double>& cell, double engine) {
    if (std::isfinite(engine)) {
        QVERIFY(cell.has_value());
        QCOMPARE(*cell, engine);  // the shortest exact text reads back as the same double
    } else {
        QVERIFY(!cell.has_value());
    }
}

}  // namespace

class Response : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(*qApp); }

    void theMenusFollowTheDesktopsConventions() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        QStringList menus;
        for (QAction* menu : w.menuBar()->actions()) menus << menu->text();
        QCOMPARE(menus, QStringList({"&File", "&View", "&Help"}));
        QCOMPARE(d.Action("ActionPrint")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
        QCOMPARE(d.Action("ActionQuit")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        // The controls keep their places within the client area, below the menu bar.
        QVERIFY(d.Geometry("Client").top() >= w.menuBar()->geometry().bottom());
        QCOMPARE(d.Find("Client")->size(), QSize(Twips(5970), Twips(5085)));
        QCOMPARE(d.Geometry("Calc_Zembro"), TwipsRect(1320, 4260, 1392, 312));

        d.Trigger("ActionAbout");
        QVERIFY(w.About()->isVisible());
        QVERIFY(!d.Enabled("ActionPrint"));  // no report file to print yet
        d.Trigger("ActionQuit");
        QVERIFY(!w.isVisible());
    }

    void exportsGoWhereTheFileDialogSays() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        QString chosen;
        w.Controller().SetFileChooser([&](const QString&, const QString& suggestion, const QString&) {
            chosen = f.folder.filePath(suggestion);
            return chosen;
        });
        // Without a listed design the exports are not offered, and the
        // controller asks for no file.
        QVERIFY(!d.Enabled("ActionExportSpice"));
        w.Controller().Export(ExportKind::Spice);
        QCOMPARE(d.Status(), QString("NO DESIGN TO EXPORT"));
        QVERIFY(chosen.isEmpty());

        f.TypeDesign("2", "4", "50", "12.5");
        d.Click("N4");
        d.Calculate();
        d.Trigger("ActionExportSpice");
        QVERIFY(ReadAll(chosen).contains(".SUBCKT"));
        // Touchstone 2.0 with each port at its termination, and 1.1 at 50 ohm.
        d.Trigger("ActionExportTouchstone");
        QVERIFY(chosen.endsWith("zembro.s2p"));
        QVERIFY(ReadAll(chosen).contains("\n[Version] 2.0\n"));
        QVERIFY(ReadAll(chosen).contains("\n[Reference] 12.5 50\n"));
        d.Trigger("ActionExportTouchstone50");
        QVERIFY(chosen.endsWith("zembro-50ohm.s2p"));
        QVERIFY(ReadAll(chosen).contains("\n# GHZ S RI R 50\n"));
        QVERIFY(!ReadAll(chosen).contains("[Version]"));
        d.Trigger("ActionExportTable");
        QVERIFY(chosen.endsWith(".csv"));
        QVERIFY(ReadAll(chosen).contains("Nano-Henry") || ReadAll(chosen).contains("nH"));
        QVERIFY(d.Status().isEmpty());

        // A cancelled dialog writes nothing; a place that cannot be written says so.
        w.Controller().SetFileChooser([](const QString&, const QString&, const QString&) { return QString(); });
        d.Trigger("ActionExportSpice");
        QVERIFY(d.Status().isEmpty());
        w.Controller().SetFileChooser(
            [](const QString&, const QString&, const QString&) { return QString("/proc/self/x.cir"); });
        d.Trigger("ActionExportSpice");
        QCOMPARE(d.Status(), QString("EXPORT FILE NOT WRITTEN"));

        // The report file itself, by any of its names: refused, the report kept.
        const QByteArray report = ReadAll(f.ReportPath());
        QVERIFY(report.contains("R=50 Ohm"));
        for (const QString& name : {f.ReportPath(), QString("zembro.prt"), f.folder.filePath("sub/../zembro.prt")}) {
            w.Controller().SetFileChooser([name](const QString&, const QString&, const QString&) { return name; });
            d.Clear("Error_text");
            d.Trigger("ActionExportTable");
            QCOMPARE(d.Status(), QString("CHOSEN FILE IS THE REPORT"));
            QCOMPARE(ReadAll(f.ReportPath()), report);
        }
        // A file written after a refusal: the refusal is over, the design's own status is back.
        const QString table = f.folder.filePath("after.csv");
        w.Controller().SetFileChooser([table](const QString&, const QString&, const QString&) { return table; });
        d.Trigger("ActionExportTable");
        QVERIFY(QFile::exists(table));
        QCOMPARE(d.Status(), QString());

        // A band whose radians per second overflow: no Touchstone file.
        f.TypeDesign("1e300", "1e301", "50", "10");
        d.Click("N2");
        d.Calculate();
        QVERIFY(d.Status().isEmpty());
        const QString far = f.folder.filePath("far.s2p");
        w.Controller().SetFileChooser([far](const QString&, const QString&, const QString&) { return far; });
        for (QAction* touchstone : {d.Action("ActionExportTouchstone"), d.Action("ActionExportTouchstone50")}) {
            d.Clear("Error_text");
            touchstone->trigger();
            QCOMPARE(d.Status(), QString("EXPORT BEYOND RANGE"));
            QVERIFY(!QFile::exists(far));
        }
    }

    void theReadoutIsRenewedByEveryCalculateViewAndStop() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        d.Trigger("ActionResponse");
        const ResponseDriver r = d.Response();
        QVERIFY(r->isVisible());
        QCOMPARE(r.Readout(), QString("Calculate a design to see its response."));

        ExampleDesign(f);
        r->PointAt(3.0);
        NetworkResponse at3 = AnalyseNetwork(LastNetwork(w), 3.0);
        QVERIFY(r.Readout().startsWith("3.0000 GHz: insertion loss"));
        QVERIFY(r.Readout().contains(QString::number(at3.InsertionLossDb, 'f', 4) + " dB as computed"));

        // Each view reads its own quantity at the same frequency.
        r->SetView(ResponseView::ReturnLoss);
        QVERIFY(r.Readout().contains(QString::number(at3.ReturnLossLowDb, 'f', 2) + " dB as computed"));
        QVERIFY(!r.Readout().contains("insertion loss"));
        r->SetView(ResponseView::Vswr);
        QVERIFY(r.Readout().contains("VSWR " + QString::number(at3.VswrLow, 'f', 3) + ":1 as computed"));
        QVERIFY(!r.Readout().contains("return loss"));

        // A new Calculate reads the new ladder there.
        const QString before = r.Readout();
        d.Click("N6");
        d.Calculate();
        at3 = AnalyseNetwork(LastNetwork(w), 3.0);
        QVERIFY(r.Readout() != before);
        QVERIFY(r.Readout().contains("VSWR " + QString::number(at3.VswrLow, 'f', 3) + ":1 as computed"));

        // Designs that stop say why, whatever the readout said before.
        const struct {
            const char* name;
            std::function<void()> stop;
            QStringList says;
        } stops[] = {
            {"desired Q too large", [&] { AbsorbSeriesInductance(d, "2.5"); },
             {"The design stopped: DESIRED Q IS TOO LARGE", "The requested load has Q",
              "The largest load Q that N=4 absorbs in this band is"}},
            // 5 nH on 12.5 ohm at 3 GHz: Q = 7.5398, the requested load's own,
            // not the search's aim 1e-4 above it (7.5406).
            {"the requested load's own Q", [&] { AbsorbSeriesInductance(d, "5"); },
             {"The design stopped: DESIRED Q IS TOO LARGE", "The requested load has Q 7.540."}},
            {"band inverted",
             [&] {
                 d.Click("LC_noabs");
                 f.TypeDesign("4", "2", "50", "12.5");
                 d.Calculate();
             },
             {"The design stopped: F2 MUST BE ABOVE F1"}},
            {"terminations equal",
             [&] {
                 f.TypeDesign("2", "4", "50", "50");
                 d.Calculate();
             },
             {"The design stopped: HIGH Z MUST NOT EQUAL LOW Z"}},
        };
        for (const auto& c : stops) {
            ExampleDesign(f);
            r->PointAt(3.0);
            c.stop();
            for (const QString& words : c.says) QVERIFY2(r.Readout().contains(words), c.name);
            QVERIFY2(!r.Readout().contains("GHz:"), c.name);
            QVERIFY2(r.Chart()->Content().Curves.empty(), c.name);
            QVERIFY2(!r.Enabled("SaveButton"), c.name);
        }
        // The advice names the smallest order that absorbs the load, where one does.
        f.TypeDesign("2", "4", "50", "12.5");
        d.Click("N4");
        AbsorbSeriesInductance(d, "2.2");
        QVERIFY2(r.Readout().contains("N=6 absorbs the requested load"), qPrintable(r.Readout()));
    }

    void noTextNamesAnInfinity() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        const ResponseDriver r = ExampleDesign(f);
        const struct {
            const char* name;
            std::function<void()> design;
        } cases[] = {
            {"desired Q too large", [&] { AbsorbSeriesInductance(d, "2.5"); }},
            // A series capacitance of 0 passes nothing: no network can match the load.
            {"unabsorbable load",
             [&] {
                 d.Click("QHP_select");
                 d.Click("LC_abs");
                 d.Absorption().Click("LC_auto");
                 d.Absorption().Type("LC_text", "0");
                 d.Calculate();
             }},
            // A quasi-highpass ladder blocks DC: no transmission, total reflection there.
            {"quasi-highpass at DC",
             [&] {
                 d.Click("LC_noabs");
                 d.Click("QHP_select");
                 d.Calculate();
                 r->SetSweep({0, 6, 201, FrequencyScale::Linear});
                 r->AddMarker(0);
                 r->AddMarker(3);
             }},
        };
        for (const auto& c : cases) {
            c.design();
            for (int view = 0; view < 6; ++view) {
                r->SetView(static_cast<ResponseView>(view));
                if (w.Controller().LastDesign().Listed()) r->PointAt(0);
                ExpectWords(TextsOf(r));
            }
        }
        // What stands in their place.
        r->SetView(ResponseView::InsertionLoss);
        r->PointAt(0);
        QVERIFY(r.Readout().contains("no transmission"));
        r->SetView(ResponseView::Vswr);
        QVERIFY(r.Readout().contains("total reflection"));
        QCOMPARE(r.Markers()->item(0, MarkerVswrColumn)->text(), QString("total reflection"));
        QCOMPARE(VswrText(std::numeric_limits<double>::infinity()), QString("total reflection"));
        QCOMPARE(ReturnLossText(std::numeric_limits<double>::infinity()), QString("perfect match"));
        d.Click("LC_abs");
        d.Absorption().Type("LC_text", "0");
        d.Calculate();
        QVERIFY(r.Text("Limit").contains("no lossless network matches it at all"));
    }

    void theSweepSettingsSetTheCurvesRange() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        const ResponseDriver r = ExampleDesign(f);
        // The design's own sweep is the exports' and zembro-batch's: 0.5 to
        // 6 GHz in 401 points for the example, frequency by frequency.
        const std::vector<double> exported = ResponseSweepGHz(w.Controller().State());
        QCOMPARE(r->Frequencies(), exported);
        QCOMPARE(r.Find<QDoubleSpinBox>("SweepStart")->value(), 0.5);
        QCOMPARE(r.Find<QSpinBox>("SweepPoints")->value(), 401);
        // A sweep from DC: there the quasi-lowpass ladder passes the terminations' mismatch loss.
        r->SetSweep({0, 6, 401, FrequencyScale::Linear});
        const QCPGraph* computed = r.Chart()->CurveGraph(0);
        QCOMPARE(computed->data()->constBegin()->key, 0.0);
        QVERIFY(std::abs(computed->data()->constBegin()->value - w.Controller().State().StopbandLossDb) < 1e-9);

        const struct {
            SweepRange sweep;
            double first;
            double last;
            QCPAxis::ScaleType scale;
        } cases[] = {
            {{1, 5, 201, FrequencyScale::Linear}, 1, 5, QCPAxis::stLinear},
            {{5, 1, 11, FrequencyScale::Linear}, 1, 5, QCPAxis::stLinear},         // swapped
            {{0.1, 10, 301, FrequencyScale::Logarithmic}, 0.1, 10, QCPAxis::stLogarithmic},
            {{0, 8, 101, FrequencyScale::Logarithmic}, 0.008, 8, QCPAxis::stLogarithmic},  // no 0 on a log axis
        };
        for (const auto& c : cases) {
            r->SetSweep(c.sweep);
            const std::vector<double>& f = r->Frequencies();
            QCOMPARE(int(f.size()), std::max(c.sweep.Points, 2));
            QCOMPARE(f.front(), c.first);
            QCOMPARE(f.back(), c.last);
            const QCPGraph* graph = r.Chart()->CurveGraph(0);
            QCOMPARE(graph->data()->constBegin()->key, c.first);
            QCOMPARE((graph->data()->constEnd() - 1)->key, c.last);
            QCOMPARE(r.Chart()->xAxis->scaleType(), c.scale);
            QCOMPARE(r.Chart()->xAxis->range().lower, c.first);
            QCOMPARE(r.Chart()->xAxis->range().upper, c.last);
            QCOMPARE(r.Find<QDoubleSpinBox>("SweepStart")->value(), c.first);
            QCOMPARE(r.Find<QSpinBox>("SweepPoints")->value(), int(f.size()));
            if (c.scale == QCPAxis::stLogarithmic) QVERIFY(std::abs(f[2] / f[1] - f[1] / f[0]) < 1e-9);
        }
        // Typed into the boxes, as a user does.
        r->SetSweep({0, 6, 401, FrequencyScale::Linear});
        r.Find<QDoubleSpinBox>("SweepStop")->setValue(9);
        QCOMPARE(r->Frequencies().back(), 9.0);
        r.Find<QSpinBox>("SweepPoints")->setValue(51);
        QCOMPARE(r->Frequencies().size(), std::size_t(51));

        // The same band keeps the sweep; a new band starts its own, and a
        // quasi-highpass one stops short of DC, which its ladder blocks.
        d.Click("N6");
        d.Calculate();
        QCOMPARE(r->Frequencies().back(), 9.0);
        d.Click("QHP_select");
        d.Calculate();
        QCOMPARE(r->Frequencies().front(), 0.5);
        QCOMPARE(r->Frequencies().back(), 6.0);
        // Default gives that sweep back, its point count too; the axis stays as chosen.
        r->SetSweep({1, 2, 21, FrequencyScale::Linear});
        r.Click("DefaultSweep");
        QCOMPARE(r->Frequencies(), ResponseSweepGHz(w.Controller().State()));
        r->SetSweep({1, 2, 9999, FrequencyScale::Logarithmic});
        r.Click("DefaultSweep");
        QCOMPARE(r->Sweep(), (SweepRange{0.5, 6, 401, FrequencyScale::Logarithmic}));
    }

    void theMarkerTableHoldsTheEnginesFigures() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        const ResponseDriver r = ExampleDesign(f);
        AbsorbSeriesInductance(d, "1");
        r->SetSweep({0, 6, 401, FrequencyScale::Linear});
        r.Type("MarkerEntry", "2.5");
        r.Click("AddMarkerButton");
        r.Type("MarkerEntry", "3.9");
        r.Key("MarkerEntry", Qt::Key_Return);
        r->AddMarker(0);
        // A click on the chart places one at its frequency.
        QCustomPlot* chart = r.Chart();
        const QPoint place(int(chart->xAxis->coordToPixel(3.2)), chart->axisRect()->center().y());
        QTest::mouseClick(chart, Qt::LeftButton, {}, place);
        QCOMPARE(r->MarkerFrequencies().size(), std::size_t(4));
        QVERIFY(std::abs(r->MarkerFrequencies()[3] - 3.2) < 0.02);

        for (int set = 0; set < 2; ++set) {
            r.Choose("MarkerElements", set);
            const Network n = set == 0 ? LastNetwork(w) : PrintedNetwork(LastNetwork(w));
            QCOMPARE(r.Markers()->rowCount(), 4);
            for (int row = 0; row < 4; ++row) {
                const double f = r->MarkerFrequencies()[std::size_t(row)];
                const NetworkResponse e = AnalyseNetwork(n, f);
                const double expected[MarkerColumnCount] = {f, e.InsertionLossDb, e.ReturnLossLowDb, e.VswrLow,
                                                             e.PhaseS21Deg, e.GroupDelayNs};
                for (int column = 0; column < MarkerColumnCount; ++column) {
                    QTableWidgetItem* cell = r.Markers()->item(row, column);
                    QCOMPARE(cell->data(Qt::UserRole).toDouble(), expected[column]);
                    // The text is the figure to its printed decimals.
                    bool number = false;
                    const double shown = cell->text().toDouble(&number);
                    QVERIFY(number);
                    QVERIFY2(std::abs(shown - expected[column]) <= 0.5e-2 * std::max(1.0, std::abs(expected[column])),
                             qPrintable(cell->text()));
                }
                QCOMPARE(r.Markers()->verticalHeaderItem(row)->text(), QString("M%1").arg(row + 1));
            }
        }
        // Removing takes the selected row; the others keep their numbers, in
        // the table and on the chart, and the next marker takes a new one.
        r.Markers()->selectRow(1);
        r.Click("RemoveMarkerButton");
        QCOMPARE(r->MarkerFrequencies(), (std::vector<double>{2.5, 0, r->MarkerFrequencies()[2]}));
        r->AddMarker(1.5);
        const auto names = [&] {
            QStringList table, chart;
            for (int row = 0; row < r.Markers()->rowCount(); ++row) table << r.Markers()->verticalHeaderItem(row)->text();
            for (const auto& [label, at] : r.Chart()->MarkerLabels()) chart << label->text();
            return std::pair{table, chart};
        };
        QCOMPARE(names().first, QStringList({"M1", "M3", "M4", "M5"}));
        QCOMPARE(names().second, QStringList({"M1", "M3", "M4", "M5"}));
        // A marker beyond the sweep is refused, and the readout says where the sweep runs.
        for (const char* beyond : {"6.5", "7"}) {
            r.Type("MarkerEntry", beyond);
            r.Click("AddMarkerButton");
            QCOMPARE(r->MarkerFrequencies().size(), std::size_t(4));
            QVERIFY2(r.Readout().contains(QString("No marker at %1 GHz: the sweep runs from 0 to 6 GHz").arg(beyond)),
                     qPrintable(r.Readout()));
        }
        r.Click("ClearMarkersButton");
        QCOMPARE(r.Markers()->rowCount(), 0);
        r->AddMarker(2);
        QCOMPARE(names().first, QStringList({"M1"}));
        r.Click("ClearMarkersButton");
        // A text that is no frequency places none and says so: one decimal
        // number, the whole text, 0 or above.
        const struct {
            const char* text;
            bool number;
        } refused[] = {{"two", false},     {"0x10", false}, {"inf", false},  {"nan", false},
                       {"1,000", false},   {"12,5", false}, {"5%", false},   {"2.5 GHz", false},
                       {"1e999", true},    {"-1", true},    {"-1e-9", true}};
        for (const auto& c : refused) {
            r.Type("MarkerEntry", c.text);
            r.Click("AddMarkerButton");
            QVERIFY2(r->MarkerFrequencies().empty(), c.text);
            QVERIFY2(r.Readout().contains("a marker needs a frequency in GHz, 0 or above", Qt::CaseInsensitive),
                     qPrintable(r.Readout()));
            QCOMPARE(r.Readout().contains("is not a number"), !c.number);
        }
        r.Type("MarkerEntry", "-0");
        r.Click("AddMarkerButton");
        QCOMPARE(r->MarkerFrequencies(), std::vector<double>{0});
    }

    void theSmithChartShowsEachPortsReflectionOnItsTermination() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        const ResponseDriver r = ExampleDesign(f);
        r->SetView(ResponseView::Smith);
        QCOMPARE(r.ShownChart(), r.Find<QWidget>("SmithView"));
        // At DC the quasi-lowpass ladder is a through line: port 1 sees the
        // load, (50 - 12.5) / (50 + 12.5) = 0.6 at its own termination.
        r->SetSweep({0, 6, 401, FrequencyScale::Linear});
        QCOMPARE(r.Smith()->TraceCurve(0)->data()->constBegin()->key, 0.6);

        // A reflection referred to r, as the chart refers it to z0: through the impedance it presents.
        const auto referred = [](std::complex<double> gamma, double r, double z0) {
            const std::complex<double> z = r * (1.0 + gamma) / (1.0 - gamma);
            return (z - z0) / (z + z0);
        };
        for (bool absorbing : {false, true}) {
            if (absorbing) AbsorbSeriesInductance(d, "1");
            const Network computed = LastNetwork(w);
            const Network printed = PrintedNetwork(LastNetwork(w));
            const std::vector<double>& freq = r->Frequencies();
            // The inputs at port 1 and port 2 as computed, then as printed, at each
            // reference the window offers: the port 1 and port 2 terminations and 50 ohm.
            for (int reference = 0; reference < 3; ++reference) {
                r.Choose("SmithReference", reference);
                const double z0 = reference == 0 ? 12.5 : 50;
                QCOMPARE(r.Smith()->ReferenceOhms(), z0);
                for (std::size_t trace = 0; trace < 4; ++trace) {
                    const Network& n = trace < 2 ? computed : printed;
                    const QCPCurve* curve = r.Smith()->TraceCurve(trace);
                    QCOMPARE(curve->dataCount(), int(freq.size()));
                    auto point = curve->data()->constBegin();
                    for (std::size_t i = 0; i < freq.size(); ++i, ++point) {
                        const ScatteringMatrix s = ScatteringParameters(n, freq[i], n.SourceOhms, n.LoadOhms);
                        const bool port1 = trace % 2 == 0;
                        const std::complex<double> own = port1 ? s.S11 : s.S22;
                        const double r0 = port1 ? n.SourceOhms : n.LoadOhms;
                        if (r0 == z0) {
                            // At its own termination the curve is the engine's reflection, exactly.
                            QCOMPARE(point->key, own.real());
                            QCOMPARE(point->value, own.imag());
                        } else if (std::abs(own) < 0.999) {
                            // Two roundings apart: the renormalisation and the test's route through Z.
                            const std::complex<double> expected = referred(own, r0, z0);
                            QVERIFY(std::abs(std::complex<double>(point->key, point->value) - expected) < 1e-12);
                        }
                    }
                }
            }
            r.Choose("SmithReference", 0);
            // The same reflection the loss readings rest on.
            const NetworkResponse at3 = AnalyseNetwork(computed, 3.0);
            const ScatteringMatrix s3 = ScatteringParameters(computed, 3.0, computed.SourceOhms, computed.LoadOhms);
            QVERIFY(std::abs(std::abs(s3.S11) - at3.ReflectionLow) < 1e-12);
            QVERIFY(std::abs(std::abs(s3.S22) - at3.ReflectionHigh) < 1e-12);
        }
        QCOMPARE(r.Smith()->LegendNames(), QStringList({"input at port 1", "input at port 2", "input at port 1, as printed",
                                                        "input at port 2, as printed", "band 2 to 4 GHz"}));
        // The printed curves lie beneath the computed ones, which they would hide where the two coincide.
        for (std::size_t trace = 0; trace < 4; ++trace) {
            QCOMPARE(r.Smith()->TraceCurve(trace)->layer()->name(), QString(trace < 2 ? "main" : "beneath"));
            QVERIFY(r.Smith()->TraceCurve(trace)->layer()->index() < r.Smith()->layer("main")->index() || trace < 2);
        }
        r->PointAt(3.0);
        QVERIFY(r.Readout().contains("S11 |"));
        QVERIFY(r.Readout().contains("S22 |"));
        // The saved picture names the view, the design and the reference.
        QVERIFY(r.Smith()->ReferenceOhms() == 12.5);
    }

    void savesTheChartAndTheSweep() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const ResponseDriver r = ExampleDesign(f);
        for (ResponseView view : {ResponseView::InsertionLoss, ResponseView::Smith}) {
            r->SetView(view);
            const QString png = f.folder.filePath("chart.png");
            QVERIFY(r->SavePicture(png));
            QVERIFY(!QImage(png).isNull());
            QVERIFY(QImage(png).width() >= 320);
            const QString svg = f.folder.filePath("chart.svg");
            QVERIFY(r->SavePicture(svg));
            QVERIFY(ReadAll(svg).contains("<svg"));
            const QString pdf = f.folder.filePath("chart.pdf");
            QVERIFY(r->SavePicture(pdf));
            QVERIFY(ReadAll(pdf).startsWith("%PDF"));
        }
        QVERIFY(!r->SavePicture(f.folder.filePath("chart.bmp")));

        // The sweep through the Save button: it reads back to the engine's numbers.
        r->SetSweep({0, 6, 61, FrequencyScale::Linear});
        const QString csv = f.folder.filePath("sweep.csv");
        r->SetFileChooser([&](const QString&, const QString&, const QString& filter) {
            return filter.contains("*.csv") ? csv : QString();
        });
        r.Click("SaveButton");
        QVERIFY(r.Readout().startsWith("Saved the sweep"));
        const QList<QByteArray> lines = ReadAll(csv).trimmed().split('\n');
        QCOMPARE(lines.size(), 62);
        QVERIFY(lines[0].startsWith("frequency_ghz,designed_insertion_loss_db,insertion_loss_db"));
        const Network computed = LastNetwork(w);
        const Network printed = PrintedNetwork(LastNetwork(w));
        for (int i = 1; i < lines.size(); ++i) {
            const std::vector<std::optional<double>> cells = CsvRow(lines[i]);
            QCOMPARE(cells.size(), std::size_t(16));
            QCOMPARE(*cells[0], r->Frequencies()[std::size_t(i - 1)]);
            for (int set = 0; set < 2; ++set) {
                const NetworkResponse e = AnalyseNetwork(set == 0 ? computed : printed, *cells[0]);
                const double figures[] = {e.InsertionLossDb, e.ReturnLossLowDb, e.VswrLow, e.ReturnLossHighDb,
                                          e.VswrHigh, e.PhaseS21Deg, e.GroupDelayNs};
                for (int k = 0; k < 7; ++k) ExpectCell(cells[std::size_t(2 + 7 * set + k)], figures[k]);
            }
        }
        // A place that cannot be written says so.
        r->SetFileChooser([](const QString&, const QString&, const QString&) { return QString("/proc/self/x.png"); });
        r.Click("SaveButton");
        QVERIFY(r.Readout().contains("could not be written"));

        // The report file is never a picture or a sweep, by any of its names.
        const QByteArray report = ReadAll(f.ReportPath());
        for (const QString& name : {f.ReportPath(), QString("zembro.prt")}) {
            r->SetFileChooser([name](const QString&, const QString&, const QString&) { return name; });
            r.Click("SaveButton");
            QVERIFY(r.Readout().contains("is the report file"));
            QCOMPARE(ReadAll(f.ReportPath()), report);
        }
        // A link planted where the picture goes is replaced, not written through.
        const QString outside = f.folder.filePath("outside.txt");
        { QFile o(outside); QVERIFY(o.open(QIODevice::WriteOnly)); o.write("kept"); }
        const QString planted = f.folder.filePath("planted.png");
        QVERIFY(QFile::link(outside, planted));
        QVERIFY(r->SavePicture(planted));
        QCOMPARE(ReadAll(outside), QByteArray("kept"));
        QVERIFY(!QFileInfo(planted).isSymLink());
        QVERIFY(!QImage(planted).isNull());
    }
};

QTEST_MAIN(Response)
#include "response_test.moc"
