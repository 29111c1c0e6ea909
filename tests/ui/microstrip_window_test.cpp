// The Microstrip window driven as a user drives it: what it lists and draws
// is the engine's realisation for the settings its boxes say, a setting that
// is no number or makes no board is refused in its own words, the exports
// are the engine's files written whole with their extensions, and the
// Response window shows the sections beside the lumped ladder while the
// realisation belongs to the design shown.

#include <QFile>
#include <QTest>
#include <cmath>

#include "analysis/microstrip/layout_writers.h"
#include "analysis/network/network_analysis.h"
#include "support/file_dialog_answer.h"
#include "support/microstrip_driver.h"
#include "ui/microstrip_curves.h"
#include "ui_support.h"

using namespace zembro;
using namespace zembro::ui;
using namespace zembro::ui::testing;

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// A design of 2 to 4 GHz between 50 and 12.5 ohm of the order, lowpass
// unless asked; the Microstrip window opened by its command.
MicrostripDriver Design(MainWindowFixture& f, const QString& order, bool highpass = false) {
    const MainWindowDriver d = f.Driver();
    f.TypeDesign("2", "4", "50", "12.5");
    d.Click(order);
    d.Click(highpass ? "QHP_select" : "QLP_select");
    d.Calculate();
    d.Trigger("ActionMicrostrip");
    return MicrostripOf(*f.window);
}

const ChartCurve* CurveNamed(const ChartContent& content, const QString& name) {
    for (const ChartCurve& c : content.Curves) {
        if (c.Name == name) return &c;
    }
    return nullptr;
}

}  // namespace

class MicrostripWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(*qApp); }

    // Every section the window lists is the engine's for the design and the
    // settings its boxes say, to the last bit, and the copper it draws is
    // the footprint's layout of those sections, fitted to the view.
    void theSectionsAreTheEnginesForTheSettings() {
        const struct {
            const char* Order;
            const char* Laminate;  // chosen from the list, or empty: typed below
            const char* Er;
            const char* H;
            const char* ZMin;
        } cases[] = {
            {"N4", "RO4350B-0.508", nullptr, nullptr, nullptr},  // lines only
            {"N6", "RT5880-0.787", nullptr, nullptr, nullptr},   // an open stub
            {"N8", "", "3.5", "0.3", "30"},                      // typed, two stubs
        };
        for (const auto& c : cases) {
            MainWindowFixture f;
            QCOMPARE(f.Driver().Action("ActionMicrostrip")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
            const MicrostripDriver m = Design(f, c.Order);
            QVERIFY(m->isVisible());
            QVERIFY(m.WaitForRealisation());
            if (*c.Laminate) {
                auto* laminate = m.Find<QComboBox>("Laminate");
                laminate->setCurrentIndex(laminate->findText(c.Laminate));
                emit laminate->activated(laminate->currentIndex());
            } else {
                m.Type("Permittivity", c.Er);
                m.Type("HeightMm", c.H);
                m.Type("ZMin", c.ZMin);
                QCOMPARE(m.Text("Laminate"), QString("typed substrate"));
                m.Click("RealiseButton");
            }
            QVERIFY(m.WaitForRealisation());
            QVERIFY2(m->Shown() != nullptr, qPrintable(m.Message()));

            const DesignSnapshot& design = f.window->Controller().LastDesign();
            MicrostripSettings settings;
            if (*c.Laminate) {
                settings.Board = *ShippedLaminate(c.Laminate);
            } else {
                settings.Board.RelativePermittivity = std::stod(c.Er);
                settings.Board.HeightMm = std::stod(c.H);
                settings.Limits.ZMinOhm = std::stod(c.ZMin);
            }
            const MicrostripRealisation engine =
                RealiseInMicrostrip(design.Result.Ladder, settings.Board, settings.Limits, 2, 4);
            QVERIFY(engine.Made());
            const MicrostripRealisation& shown = m->Shown()->Realisation;
            QCOMPARE(shown.GammaMax, engine.GammaMax);
            QCOMPARE(shown.LumpedGammaMax, engine.LumpedGammaMax);
            QTableWidget* table = m.Sections();
            QCOMPARE(table->rowCount(), static_cast<int>(engine.Network.Sections.size()));
            bool stub = false;
            for (int row = 0; row < table->rowCount(); ++row) {
                const MicrostripSection& s = engine.Network.Sections[static_cast<std::size_t>(row)];
                stub |= s.Kind == SectionKind::OpenStub;
                const auto value = [&](int column) { return table->item(row, column)->data(Qt::UserRole).toDouble(); };
                QCOMPARE(value(SectionPositionColumn), row + 1.0);
                QCOMPARE(table->item(row, SectionKindColumn)->text(),
                         QString(s.Kind == SectionKind::Line ? "line" : "open stub"));
                QCOMPARE(table->item(row, SectionConnectionColumn)->text(),
                         QString(SectionConnectionName(s.Connection)));
                QCOMPARE(table->item(row, SectionElementColumn)->text(), QString(QChar(s.Element)));
                QCOMPARE(value(SectionZ0Column), s.Z0Ohm);
                QCOMPARE(value(SectionEpsEffColumn), s.EpsEff);
                QCOMPARE(value(SectionWidthColumn), s.WidthMm);
                QCOMPARE(value(SectionLengthColumn), s.LengthMm);
                QCOMPARE(table->item(row, SectionLengthColumn)->text(), QString::number(s.LengthMm, 'f', 4));
            }
            QCOMPARE(stub, std::string(c.Order) != "N4");
            QVERIFY(m.Text("Figures").contains(QString::number(engine.GammaMax, 'f', 4) + " in microstrip"));
            QVERIFY(m.Text("Figures").contains(QString::number(engine.LumpedGammaMax, 'f', 4) + " lumped"));

            // The response over the band: its worst points are the figures beside it.
            const ChartContent& chart = m.Chart()->Content();
            QCOMPARE(chart.Curves.size(), std::size_t{2});
            const auto largest = [](const ChartCurve& curve) {
                return *std::max_element(curve.Values.begin(), curve.Values.end());
            };
            // The band's samples are the ones the figures are taken at; the
            // curve evaluates the chain matrix where the figure took the
            // engine's walk, which agree to rounding.
            QVERIFY(std::abs(largest(chart.Curves[1]) - engine.GammaMax) < 1e-12);
            QCOMPARE(largest(chart.Curves[0]), engine.LumpedGammaMax);

            // The copper is the footprint's, all of it inside the view while fitted.
            CopperDrawing* copper = m.Copper();
            QVERIFY(copper->Layout().has_value());
            const CopperLayout layout = LayoutCopper(engine.Network);
            QCOMPARE(copper->Layout()->Sections.size(), layout.Sections.size());
            for (QSize size : {QSize(300, 150), QSize(900, 300), QSize(400, 600)}) {
                copper->resize(size);
                for (const CopperRectangle& r : layout.Sections) {
                    for (QPointF corner : {copper->ToView(r.X1, r.Y1), copper->ToView(r.X2, r.Y2)}) {
                        QVERIFY2(QRectF(copper->rect()).contains(corner), qPrintable(QString("%1 x %2")
                                                                                        .arg(size.width())
                                                                                        .arg(size.height())));
                    }
                }
            }
            copper->ZoomAbout(copper->rect().center(), 3);
            QVERIFY(!copper->Fitted());
            QTest::mouseDClick(copper, Qt::LeftButton);
            QVERIFY(copper->Fitted());
        }
    }

    // A box that holds no number, and settings that make no board or no
    // limits, are refused in their own words, and nothing is realised; a
    // design the view cannot build in lines says why, without a run.
    void badSettingsAreRefusedInTheirOwnWords() {
        MainWindowFixture f;
        const MicrostripDriver m = Design(f, "N4");
        QVERIFY(m.WaitForRealisation());
        const std::shared_ptr<const DesignMicrostrip> before = m->Shown();
        QVERIFY(before != nullptr);
        const struct {
            const char* Box;
            const char* Text;
            const char* Message;
        } cases[] = {
            {"Permittivity", "3,66", "the relative permittivity: \"3,66\" is not a number"},
            {"HeightMm", "0.5mm", "the substrate's height: \"0.5mm\" is not a number"},
            {"WidthMin", "", "the least width: \"\" is not a number"},
            {"Permittivity", "0.9", "the relative permittivity must be a finite number of 1 or more"},
            {"CopperUm", "600", "the copper thickness must be a finite number of um, 0 or more and below the height"},
            {"LossTangent", "1", "the loss tangent must be at least 0 and below 1"},
            {"ZMin", "150", "the least impedance must be below the largest"},
            {"ZMax", "1e999", "the impedance limits must be finite numbers of ohms above 0"},
        };
        for (const auto& c : cases) {
            const QString kept = m.Text(c.Box);
            m.Type(c.Box, c.Text);
            m.Key(c.Box, Qt::Key_Return);
            QCOMPARE(m.Message(), QString("Not realised: %1.").arg(c.Message));
            QVERIFY(m.MessageIsFault());
            QVERIFY(!m->Realising());
            QCOMPARE(m->Shown(), before);
            m.Type(c.Box, kept);
        }
        // A realisation that the board cannot hold: the engine's words.
        m.Type("WidthMin", "50");
        m.Click("RealiseButton");
        QVERIFY(m.WaitForRealisation());
        QCOMPARE(m.Message(),
                 QString("Not realised: the least width leaves no line of low impedance wider than the "
                         "high-impedance line."));
        QVERIFY(m->Shown() == nullptr);
        QVERIFY(!m.Enabled("ExportFootprintButton"));
        QVERIFY(f.window->Controller().LastMicrostrip() == nullptr);

        // A quasi-highpass design has series capacitors: no run, and why.
        const MainWindowDriver d = f.Driver();
        d.Click("QHP_select");
        d.Calculate();
        QVERIFY(!m->Realising());
        QVERIFY(m.Message().startsWith("A quasi-highpass ladder has series capacitors"));
        QVERIFY(!m.Enabled("RealiseButton"));
        QCOMPARE(m.Copper()->Note(), m.Message());
    }

    // Each export through the program's own dialog: a name typed without an
    // extension takes the filter's, the file holds the engine's whole text
    // for the sections shown, and the status line says so. A file that
    // cannot be written whole keeps what it held; the report file is never
    // written over.
    void exportsWriteTheEnginesFilesWholeWithTheirExtensions() {
        MainWindowFixture f;
        const MicrostripDriver m = Design(f, "N6");
        QVERIFY(m.WaitForRealisation());
        const MicrostripNetwork& n = m->Shown()->Realisation.Network;
        const struct {
            const char* Button;
            const char* File;
            std::string Text;
            const char* Said;
        } cases[] = {
            {"ExportFootprintButton", "ladder.kicad_mod", MicrostripFootprint(n, "ladder"), "Footprint saved"},
            {"ExportDxfButton", "ladder.dxf", MicrostripDxf(n), "DXF drawing saved"},
            {"ExportCsvButton", "ladder.csv", MicrostripSectionsCsv(n), "Sections table saved"},
            {"ExportSpiceButton", "ladder.cir", MicrostripSpiceNetlist(n, 2, 4), "SPICE subcircuit saved"},
        };
        for (const auto& c : cases) {
            DialogAnswer answer{"ladder"};
            AnswerNextDialog(answer);
            m.Click(c.Button);
            QVERIFY(answer.Answered);
            QVERIFY(answer.Offered.contains("All files (*)"));
            QCOMPARE(ReadAll(f.folder.filePath(c.File)), QByteArray::fromStdString(c.Text));
            QCOMPARE(m.Message(), QString("%1: %2").arg(c.Said, c.File));
            QVERIFY(!m.MessageIsFault());
        }
        QVERIFY(!QFile::exists(f.folder.filePath("ladder")));

        // Another design: the footprint is written anew, or not at all.
        f.Driver().Click("N4");
        f.Driver().Calculate();
        QVERIFY(m.WaitForRealisation());
        const QString footprint = f.folder.filePath("ladder.kicad_mod");
        const QByteArray held = ReadAll(footprint);
        m->SetFileChooser([&](const QString&, const QString&, const QString&) { return footprint; });
        {
            const FileSizeLimit limit(512);  // less than the footprint takes
            m.Click("ExportFootprintButton");
        }
        QVERIFY(m.Message().startsWith("EXPORT FILE NOT WRITTEN: "));
        QVERIFY(m.MessageIsFault());
        QCOMPARE(ReadAll(footprint), held);
        m.Click("ExportFootprintButton");
        QCOMPARE(ReadAll(footprint), QByteArray::fromStdString(MicrostripFootprint(m->Shown()->Realisation.Network,
                                                                                   "ladder")));

        const QByteArray report = ReadAll(f.ReportPath());
        m->SetFileChooser([&](const QString&, const QString&, const QString&) { return f.ReportPath(); });
        m.Click("ExportDxfButton");
        QCOMPARE(m.Message(), QString("CHOSEN FILE IS THE REPORT: nothing written."));
        QCOMPARE(ReadAll(f.ReportPath()), report);
    }

    // The Response window draws the sections beside the lumped ladder in the
    // insertion loss, return loss, VSWR and on the Smith chart while the realisation is of the
    // design shown; a click on its legend entry hides it, and it stays
    // hidden over the next design's. Closed, the window leaves its last
    // realisation to the Response window; the next design has none.
    void theResponseWindowFollowsTheRealisation() {
        MainWindowFixture f;
        const MainWindowDriver d = f.Driver();
        const MicrostripDriver m = Design(f, "N4");
        QVERIFY(m.WaitForRealisation());
        const ResponseDriver r = d.Response();
        const MicrostripNetwork& n = m->Shown()->Realisation.Network;
        const std::vector<double>& f0 = r->Frequencies();
        for (ResponseView view : {ResponseView::InsertionLoss, ResponseView::ReturnLoss, ResponseView::Vswr}) {
            r->SetView(view);
            const ChartCurve* strip = CurveNamed(r.Chart()->Content(), "in microstrip");
            QVERIFY(strip != nullptr);
            QCOMPARE(strip->Values.size(), f0.size());
            for (std::size_t i = 0; i < f0.size(); i += 37) {
                const double gamma = MicrostripReflection(n, f0[i] * 1e9);
                if (view == ResponseView::ReturnLoss) QCOMPARE(strip->Values[i], -20 * std::log10(gamma));
                if (view == ResponseView::Vswr) QCOMPARE(strip->Values[i], (1 + gamma) / (1 - gamma));
                // The lines' losses take power that the reflection does not send back.
                if (view == ResponseView::InsertionLoss) {
                    QVERIFY(strip->Values[i] >= -10 * std::log10(1 - gamma * gamma) - 1e-12);
                }
            }
        }
        r->SetView(ResponseView::Phase);
        QVERIFY(CurveNamed(r.Chart()->Content(), "in microstrip") == nullptr);
        // On the Smith chart S11, referred to the termination at port 1.
        r->SetView(ResponseView::Smith);
        const std::vector<SmithTrace>& traces = r.Smith()->Content().Traces;
        const auto trace = std::find_if(traces.begin(), traces.end(),
                                        [](const SmithTrace& t) { return t.Name == "S11 in microstrip"; });
        QVERIFY(trace != traces.end());
        QCOMPARE(trace->ReferenceOhms, n.SourceOhms);
        QCOMPARE(trace->Reflection.size(), f0.size());
        for (std::size_t i = 0; i < f0.size(); i += 37) {
            QCOMPARE(std::abs(trace->Reflection[i]), MicrostripReflection(n, f0[i] * 1e9));
        }

        // Hidden from the legend, and so over the next design.
        r->SetView(ResponseView::ReturnLoss);
        ResponseChart* chart = r.Chart();
        const auto index = [chart] {
            const std::vector<ChartCurve>& curves = chart->Content().Curves;
            for (std::size_t i = 0; i < curves.size(); ++i) {
                if (curves[i].Name == "in microstrip") return i;
            }
            return curves.size();
        };
        QVERIFY(Activate(r.get()));
        chart->replot();
        QCPPlottableLegendItem* entry = chart->legend->itemWithPlottable(chart->CurveGraph(index()));
        QVERIFY(entry != nullptr);
        QTest::mouseClick(chart, Qt::LeftButton, {}, entry->rect().center());
        QVERIFY(!chart->CurveShown(index()));
        d.Click("N6");
        d.Calculate();
        QVERIFY(index() == chart->Content().Curves.size());  // not yet realised
        QVERIFY(m.WaitForRealisation());
        QVERIFY(index() < chart->Content().Curves.size());
        QVERIFY(!chart->CurveShown(index()));
        chart->SetCurveShown(index(), true);
        QVERIFY(chart->CurveShown(index()));

        m->close();
        QTRY_VERIFY(!f.window->HasMicrostrip());
        QVERIFY(index() < chart->Content().Curves.size());
        d.Trigger("ActionMicrostrip");
        QCOMPARE(MicrostripOf(*f.window)->Shown(), f.window->Controller().LastMicrostrip());
        QVERIFY(!MicrostripOf(*f.window)->Realising());
        MicrostripOf(*f.window)->close();
        QTRY_VERIFY(!f.window->HasMicrostrip());
        d.Click("N4");
        d.Calculate();
        QVERIFY(index() == chart->Content().Curves.size());
    }

    // The windows go while a realisation runs: the window waits for it and
    // tells no one of its end, and nothing is left behind (the sanitized
    // build's leak check).
    void theWindowsGoWhileARealisationRuns() {
        auto f = std::make_unique<MainWindowFixture>();
        const MicrostripDriver m = Design(*f, "N10");
        QVERIFY(m->Realising());
        f.reset();
        QVERIFY(!m);
    }

    // The copper that is not the network modelled is said: two sections
    // over each other beyond a stub's junction, a section past a port. A
    // path of lines (x along the path, y across it, mm) and stubs on it.
    void overlappingCopperIsSaid() {
        const CopperRectangle line1{0, -0.1, 1, 0.1}, line3{1, -0.1, 2, 0.1}, line5{2, -0.1, 3, 0.1};
        const struct {
            const char* Name;
            std::vector<CopperRectangle> Sections;
            const char* Caution;  // what follows "Caution: "
        } cases[] = {
            {"lines", {line1, {1, -2, 3, 2}, {3, -0.1, 4, 0.1}}, nullptr},
            {"a stub on its junction", {line1, {0.8, -3, 1.2, 0}, line3}, nullptr},
            {"a stub over the next line", {line1, {0.5, -3, 1.5, 0}, {1, -0.1, 1.2, 0.1}, {1.2, -1, 4, 1}},
             "sections 2 and 4 overlap"},
            {"two stubs over each other", {line1, {0.6, -3, 1.4, 0}, line3, {1.3, -2, 2.7, 0}, line5}, "sections 2 and 4 overlap"},
            {"a stub past port 1", {line1, {-0.5, -3, 1.8, 0}, line3}, "section 2 reaches past port 1"},
            {"and over the wide line after", {line1, {-0.5, -3, 2.5, 0}, {1, -0.1, 2, 0.1}, {2, -1, 4, 1}},
             "sections 2 and 4 overlap; section 2 reaches past port 1"},
            {"a stub past port 2", {line1, {0.9, -2, 1.1, 0}, line3, {1.5, -2, 2.5, 0}}, "section 4 reaches past port 2"},
        };
        for (const auto& c : cases) {
            CopperLayout layout;
            layout.Sections = c.Sections;
            const QString said = CopperCaution(layout);
            if (c.Caution == nullptr) {
                QVERIFY2(said.isEmpty(), c.Name);
            } else {
                QCOMPARE(said, QString("Caution: %1. The board joins copper that the line model keeps apart.").arg(c.Caution));
            }
        }
        // The example at N = 6: the lines either side of its 3.9 mm stub reach
        // past the junction's reference planes, so the stub stands over no
        // other section and not before port 1.
        MainWindowFixture f;
        const MicrostripDriver m = Design(f, "N6");
        QVERIFY(m.WaitForRealisation());
        QCOMPARE(m.Text("Caution"), CopperCaution(LayoutCopper(m->Shown()->Realisation.Network)));
        QCOMPARE(m.Text("Caution"), QString());
        f.Driver().Click("N4");
        f.Driver().Calculate();
        QVERIFY(m.WaitForRealisation());
        QCOMPARE(m.Text("Caution"), QString());
    }

    // On a board without losses (no dielectric loss, copper of unbounded
    // conductivity) the sections pass what they do not reflect: |S21|^2 +
    // |S11|^2 = 1, which ties the transmission to the reflection.
    void aLosslessBoardPassesWhatItDoesNotReflect() {
        MainWindowFixture f;
        const MainWindowDriver d = f.Driver();
        f.TypeDesign("2", "4", "50", "12.5");
        d.Click("N6");
        d.Calculate();
        MicrostripSettings lossless;
        lossless.Board.LossTangent = 0;
        lossless.Board.Conductivity = 1e300;
        const DesignMicrostrip strip =
            RealiseSubject(MicrostripSubjectOf(f.window->Controller().LastDesign()), lossless);
        QVERIFY(strip.Realisation.Made());
        for (double ghz : {0.5, 2.0, 3.1, 4.0, 7.5}) {
            const DistributedResponse r = MicrostripResponseAt(strip.Realisation.Network, ghz);
            // Rounding of the chain product of six sections.
            QVERIFY2(std::abs(r.TransducerGain + r.Reflection * r.Reflection - 1) < 1e-12, qPrintable(QString::number(ghz)));
        }
    }
};

QTEST_MAIN(MicrostripWindowTest)
#include "microstrip_window_test.moc"
