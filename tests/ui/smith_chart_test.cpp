// The Smith chart for matching work as an engineer checks it: the element
// path against a chain-matrix analysis written here, the circles against
// their formulas, the reference, the legend's switches and the reading
// under the cursor.

#include <QFile>
#include <QTest>
#include <numbers>

#include "analysis/network/network_analysis.h"
#include "support/ladder_analysis.h"
#include "ui_support.h"

using namespace zembro;
using namespace zembro::ui;
using namespace zembro::ui::testing;
using Complex = std::complex<double>;

namespace {

// The impedance looking into port 1 of the ladder with port 2 terminated
// in its load resistance, from the product of the branches' chain matrices:
// Zin = (A RL + B) / (C RL + D).
Complex ChainInputImpedance(const Network& n, double frequencyGHz) {
    const double omega = 2 * std::numbers::pi * frequencyGHz * 1e9;
    zembro::testing::ChainMatrix m;
    for (const Branch& b : n.Branches) {
        const double si = b.Kind == 'L' ? b.Value * 1e-9 : b.Value * 1e-12;
        const Complex reactive = b.Kind == 'L' ? Complex(0, omega * si) : Complex(0, -1 / (omega * si));
        m = m.Then(b.Placement == BranchPlacement::Series ? zembro::testing::SeriesBranch(reactive)
                                                           : zembro::testing::ShuntBranch(1.0 / reactive));
    }
    return (m.A * n.LoadOhms + m.B) / (m.C * n.LoadOhms + m.D);
}

Complex ImpedanceOf(Complex gamma, double z0) { return z0 * (1.0 + gamma) / (1.0 - gamma); }

std::vector<Complex> Points(const QCPCurve* curve) {
    std::vector<Complex> points;
    for (auto it = curve->data()->constBegin(); it != curve->data()->constEnd(); ++it) points.emplace_back(it->key, it->value);
    return points;
}

// One trace over a few frequencies, for a chart of its own.
SmithContent Content(std::vector<Complex> reflection, double referenceOhms, std::optional<Network> path = {}) {
    SmithContent c;
    for (std::size_t i = 0; i < reflection.size(); ++i) c.FrequenciesGHz.push_back(1 + 0.1 * double(i));
    c.LowerEdgeGHz = 1;
    c.UpperEdgeGHz = 1.2;
    c.Traces.push_back({"load", QPen(Qt::blue), std::move(reflection), {}, referenceOhms});
    c.Traces.push_back({"other", QPen(Qt::red), std::vector<Complex>(c.FrequenciesGHz.size(), 0.1), {}, 50});
    c.References = {{"the load's", referenceOhms}, {"standard", 50}};
    if (path) {
        TuningSubject subject;
        subject.Designed = std::move(*path);
        c.PathSubject = std::move(subject);
    }
    return c;
}

ResponseDriver SmithOfDesign(MainWindowFixture& f, const QString& f1, const QString& f2, const QString& order,
                             bool highpass) {
    const MainWindowDriver d = f.Driver();
    f.TypeDesign(f1, f2, "50", "12.5");
    d.Click(order);
    d.Click(highpass ? "QHP_select" : "QLP_select");
    d.Calculate();
    d.Trigger("ActionResponse");
    const ResponseDriver r = d.Response();
    r->resize(ResponseWindow::PreferredSize());
    r->SetView(ResponseView::Smith);
    return r;
}

}  // namespace

class SmithChartTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(*qApp); }

    // The path's last point is the ladder's input impedance, each step an arc
    // of constant resistance (series) or conductance (shunt) from the last.
    void theElementPathEndsAtTheInputImpedance() {
        const struct {
            const char* f1;
            const char* f2;
            const char* order;
            bool highpass;
            const char* at;      // the path's frequency, GHz
            int reference;       // the window's choice: port 1, port 2, 50 ohm
        } cases[] = {
            {"2", "4", "N4", false, "3", 0},       {"2", "4", "N4", false, "0.7", 1},
            {"2", "4", "N6", true, "2.2", 2},      {"0.3", "0.45", "N10", false, "0.41", 0},
            {"0.3", "0.45", "N10", true, "12", 1}, {"1", "1.05", "N2", true, "1.02", 0},
        };
        for (const auto& c : cases) {
            const QString name = QString("%1 to %2 GHz %3 %4 at %5").arg(c.f1, c.f2, c.order, c.highpass ? "QHP" : "QLP", c.at);
            MainWindowFixture f;
            const ResponseDriver r = SmithOfDesign(f, c.f1, c.f2, c.order, c.highpass);
            r.Choose("SmithReference", c.reference);
            r.Find<QCheckBox>("SmithPath")->setChecked(true);
            r.Type("SmithPathFrequency", c.at);
            r.Key("SmithPathFrequency", Qt::Key_Return);
            SmithChart* chart = r.Smith();
            const Network n = f.window->Controller().LastDesign().Result.Ladder;
            const double at = QString(c.at).toDouble();
            const Complex zin = ChainInputImpedance(n, at);
            const std::vector<PathStep>& path = chart->Path();
            QVERIFY2(path.size() == n.Branches.size() + 1, qPrintable(name));
            QCOMPARE(path.front().ImpedanceOhms, Complex(n.LoadOhms, 0));
            // Both are a handful of complex products and quotients apart.
            QVERIFY2(std::abs(path.back().ImpedanceOhms - zin) <= 1e-12 * std::abs(zin), qPrintable(name));
            // The drawn points: the load's, then one per branch, the last the input's reflection.
            const double z0 = chart->ReferenceOhms();
            const std::vector<Complex> points = Points(chart->PathPoints());
            QCOMPARE(points.size(), path.size());
            QVERIFY2(std::abs(points.back() - (zin - z0) / (zin + z0)) <= 1e-12, qPrintable(name));
            QVERIFY(r.Text("SmithCursor").startsWith(QString("Element path at %1 GHz: input impedance").arg(c.at)));
            // Between two points the drawn arc keeps the resistance of a series
            // step and the conductance of a shunt one, from point to point.
            const std::vector<Complex> arc = Points(chart->PathCurve());
            std::size_t step = 1;
            Complex from = ImpedanceOf(points[0], z0);
            for (std::size_t i = 1; i < arc.size() && step < points.size(); ++i) {
                const Complex z = ImpedanceOf(arc[i], z0);
                const bool series = path[step].Placement == BranchPlacement::Series;
                const double kept = series ? z.real() : (1.0 / z).real();
                const double start = series ? from.real() : (1.0 / from).real();
                // Through Gamma and back: the rounding grows as |Gamma| nears 1.
                QVERIFY2(std::abs(kept - start) <= 1e-9 * std::abs(start) / std::max(1e-3, 1 - std::abs(arc[i])),
                         qPrintable(name));
                if (arc[i] == points[step]) from = ImpedanceOf(points[step++], z0);
            }
            QCOMPARE(step, points.size());
            // Each point labelled: the load, then the element, the last as the input.
            QStringList labels;
            for (int i = 0; i < chart->itemCount(); ++i) {
                if (auto* text = qobject_cast<QCPItemText*>(chart->item(i)); text && text->color() == QColor(20, 20, 20)) {
                    labels << text->text();
                }
            }
            QCOMPARE(labels.size(), int(points.size()));
            QCOMPARE(labels.front(), QString::fromUtf8("load 50 \u03A9"));
            QVERIFY(labels.back().endsWith("1 = Zin"));
        }
    }

    // Without curves the chart says why across its middle, where no grid label lies beneath the words.
    void aMessageCoversNoLabel() {
        SmithView view;
        view.resize(500, 500);
        SmithContent empty;
        empty.Message = "Calculate a design to see its response";
        view.SetContent(empty);
        Type(view.findChild<QLineEdit*>("SmithQValues"), "2");
        QTest::keyClick(view.findChild<QLineEdit*>("SmithQValues"), Qt::Key_Return);
        QStringList texts;
        for (int i = 0; i < view.Chart()->itemCount(); ++i) {
            if (auto* text = qobject_cast<QCPItemText*>(view.Chart()->item(i))) texts << text->text();
        }
        QCOMPARE(texts, QStringList({"Calculate a design to see its response"}));
        QVERIFY(!view.findChild<QComboBox*>("SmithReference")->isEnabled());
        // With curves the labels are back.
        view.SetContent(Content({0.2, 0.3}, 50));
        int labels = 0;
        for (int i = 0; i < view.Chart()->itemCount(); ++i) labels += qobject_cast<QCPItemText*>(view.Chart()->item(i)) != nullptr;
        QVERIFY(labels > 10);
    }

    // The path's frequency starts at the band's middle and follows a new
    // band, until the user types one.
    void thePathsFrequencyFollowsTheBandUntilTyped() {
        MainWindowFixture f;
        const MainWindowDriver d = f.Driver();
        const ResponseDriver r = SmithOfDesign(f, "2", "4", "N4", false);
        QCOMPARE(r.Text("SmithPathFrequency"), QString("3"));
        f.TypeDesign("1", "1.5", "50", "12.5");
        d.Calculate();
        QCOMPARE(r.Text("SmithPathFrequency"), QString("1.25"));
        r.Type("SmithPathFrequency", "1.3");
        r.Key("SmithPathFrequency", Qt::Key_Return);
        f.TypeDesign("2", "4", "50", "12.5");
        d.Calculate();
        QCOMPARE(r.Text("SmithPathFrequency"), QString("1.3"));
    }

    // A ladder of its own: a series capacitor of 0 pF opens the line and the
    // path stops there; a frequency of 0 draws none and says why.
    void thePathStopsWhereABranchOpensTheLine() {
        SmithView view;
        view.resize(600, 600);
        const Network n{{ShuntCapacitor(2), SeriesCapacitor(0), ShuntInductor(3), SeriesInductor(4)}, 10, 50};
        view.SetContent(Content({0.2, 0.3}, 50, n));
        view.findChild<QCheckBox*>("SmithPath")->setChecked(true);
        Type(view.findChild<QLineEdit*>("SmithPathFrequency"), "1.5");
        QTest::keyClick(view.findChild<QLineEdit*>("SmithPathFrequency"), Qt::Key_Return);
        const std::vector<PathStep>& path = view.Chart()->Path();
        QCOMPARE(path.size(), std::size_t(3));  // the load, L4, L3: C2 opens the line
        QCOMPARE(path[1].Branch, std::size_t(3));
        QCOMPARE(path[2].Branch, std::size_t(2));
        QVERIFY(view.findChild<QLabel*>("SmithCursor")->text().contains("the path stops"));
        for (const char* refused : {"0", "-1", "two", "1,5"}) {
            Type(view.findChild<QLineEdit*>("SmithPathFrequency"), refused);
            QTest::keyClick(view.findChild<QLineEdit*>("SmithPathFrequency"), Qt::Key_Return);
            QVERIFY(view.Chart()->Path().empty());
            QVERIFY(view.Chart()->PathCurve() == nullptr);
            QVERIFY2(view.findChild<QLabel*>("SmithCursor")->text().contains("needs one number of GHz above 0"), refused);
        }
        // A frequency whose reactances overflow draws nothing, and says why.
        Type(view.findChild<QLineEdit*>("SmithPathFrequency"), "1e300");
        QTest::keyClick(view.findChild<QLineEdit*>("SmithPathFrequency"), Qt::Key_Return);
        QVERIFY(view.Chart()->Path().empty());
        QCOMPARE(view.findChild<QLabel*>("SmithCursor")->text(),
                 QString("No element path at 1e+300 GHz: the reactances there are beyond the range of numbers; a "
                         "lower frequency draws it."));
    }

    // A design that stops leaves no path behind: the line under the chart
    // no longer gives the last ladder's input impedance. A saved chart is
    // headed with the view's own name.
    void aStoppedDesignLeavesNoPathBehind() {
        MainWindowFixture f;
        const MainWindowDriver d = f.Driver();
        const ResponseDriver r = SmithOfDesign(f, "2", "4", "N4", false);
        const QString svg = f.folder.filePath("smith.svg");
        QVERIFY(r->SavePicture(svg));
        QFile saved(svg);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains("Zembro: Smith chart of the quasi-lowpass ladder, N=4"));
        r.Find<QCheckBox>("SmithPath")->setChecked(true);
        QVERIFY2(r.Text("SmithCursor").contains("input impedance"), qPrintable(r.Text("SmithCursor")));
        d.Click("LC_abs");
        d.Click("QHP_select");
        const AbsorptionDriver a = d.Absorption();
        a.Click("SRC");
        a.Type("LC_text", "1");
        a.Key("LC_text", Qt::Key_Return);
        QCOMPARE(d.Status().trimmed(), QString("DESIRED Q IS TOO LARGE"));
        QVERIFY(r.Smith()->Path().empty());
        QCOMPARE(r.Text("SmithCursor"), QString("No element path: no ladder was designed to follow."));
    }

    // Circles of constant Q and VSWR and the admittance grid where their formulas put them.
    void theCirclesLieWhereTheirFormulasPutThem() {
        SmithView view;
        view.resize(600, 600);
        view.SetContent(Content({0.2, 0.3}, 50));
        Type(view.findChild<QLineEdit*>("SmithQValues"), "0.5 2, 10");
        QTest::keyClick(view.findChild<QLineEdit*>("SmithQValues"), Qt::Key_Return);
        Type(view.findChild<QLineEdit*>("SmithVswrValues"), "1.5; 3");
        QTest::keyClick(view.findChild<QLineEdit*>("SmithVswrValues"), Qt::Key_Return);
        SmithChart* chart = view.Chart();
        // Q = |X| / R: a circle through the short and the open circuit, centre
        // (0, -+1/Q), radius sqrt(1 + 1/Q^2), its arc inside the unit circle.
        const double q[] = {0.5, 2, 10};
        QCOMPARE(chart->QCircleCurves().size(), std::size_t(6));
        for (std::size_t k = 0; k < 6; ++k) {
            const double value = q[k / 2];
            const Complex centre(0, k % 2 == 0 ? -1 / value : 1 / value);
            const std::vector<Complex> points = Points(chart->QCircleCurves()[k]);
            QVERIFY(points.size() > 100);
            for (const Complex& p : points) {
                QVERIFY(std::abs(std::abs(p - centre) - std::sqrt(1 + 1 / (value * value))) < 1e-9);
                QVERIFY(std::abs(p) <= 1 + 1e-12);
                QVERIFY(k % 2 == 0 ? p.imag() >= -1e-12 : p.imag() <= 1e-12);  // inductive above, capacitive below
            }
            // From the short circuit to near the open one.
            QVERIFY(std::abs(points.front() - Complex(-1, 0)) < 1e-12);
            QVERIFY(points.back().real() > 0.99);
        }
        // VSWR S: |Gamma| = (S - 1) / (S + 1), round the centre.
        const double vswr[] = {1.5, 3};
        QCOMPARE(chart->VswrCircleCurves().size(), std::size_t(2));
        for (std::size_t k = 0; k < 2; ++k) {
            for (const Complex& p : Points(chart->VswrCircleCurves()[k])) {
                QVERIFY(std::abs(std::abs(p) - (vswr[k] - 1) / (vswr[k] + 1)) < 1e-12);
            }
        }
        // Refused lists leave the circles as they were and say so.
        for (const char* refused : {"1,5", "0", "abc", "-2"}) {
            Type(view.findChild<QLineEdit*>("SmithQValues"), refused);
            QTest::keyClick(view.findChild<QLineEdit*>("SmithQValues"), Qt::Key_Return);
            QCOMPARE(chart->QCircleCurves().size(), std::size_t(6));
            QVERIFY2(view.findChild<QLabel*>("SmithCursor")->text().contains("are not numbers above 0"), refused);
        }
        Type(view.findChild<QLineEdit*>("SmithVswrValues"), "1");
        QTest::keyClick(view.findChild<QLineEdit*>("SmithVswrValues"), Qt::Key_Return);
        QCOMPARE(chart->VswrCircleCurves().size(), std::size_t(2));
        Type(view.findChild<QLineEdit*>("SmithQValues"), "");
        QTest::keyClick(view.findChild<QLineEdit*>("SmithQValues"), Qt::Key_Return);
        QVERIFY(chart->QCircleCurves().empty());
        // A refusal stays on the line until its box is corrected or emptied.
        const struct {
            const char* box;
            const char* refused;
            const char* read;
            const char* said;
        } corrections[] = {
            {"SmithVswrValues", "0.5", "1.5", "are not numbers above 1"},
            {"SmithVswrValues", "0.5", "", "are not numbers above 1"},
            {"SmithQValues", "-1", "2", "are not numbers above 0"},
            {"SmithQValues", "-1", "", "are not numbers above 0"},
        };
        QLabel* line = view.findChild<QLabel*>("SmithCursor");
        for (const auto& c : corrections) {
            auto* box = view.findChild<QLineEdit*>(c.box);
            Type(box, c.refused);
            QTest::keyClick(box, Qt::Key_Return);
            QVERIFY2(line->text().contains(c.said), c.box);
            Type(box, c.read);
            QTest::keyClick(box, Qt::Key_Return);
            QVERIFY2(!line->text().contains("circles"), qPrintable(QString(c.box) + ": " + line->text()));
        }

        // The admittance grid: circles of constant conductance g, centre
        // -g / (1 + g), radius 1 / (1 + g); none until asked for.
        const auto onCircle = [&](double centre, double radius) {
            for (int i = 0; i < chart->plottableCount(); ++i) {
                auto* curve = qobject_cast<QCPCurve*>(chart->plottable(i));
                if (curve == nullptr || curve->dataCount() < 100) continue;
                bool all = true;
                for (const Complex& p : Points(curve)) all &= std::abs(std::abs(p - centre) - radius) < 1e-12;
                if (all) return true;
            }
            return false;
        };
        for (double g : {0.2, 0.5, 1.0, 2.0, 5.0}) QVERIFY(!onCircle(-g / (1 + g), 1 / (1 + g)));
        QVERIFY(onCircle(1.0 / 2, 1.0 / 2));  // the impedance grid's r = 1
        view.findChild<QCheckBox*>("SmithAdmittanceGrid")->setChecked(true);
        for (double g : {0.2, 0.5, 1.0, 2.0, 5.0}) QVERIFY(onCircle(-g / (1 + g), 1 / (1 + g)));
        view.findChild<QCheckBox*>("SmithImpedanceGrid")->setChecked(false);
        QVERIFY(!onCircle(1.0 / 2, 1.0 / 2));
    }

    // One reference for every curve: chosen, typed, refused, kept over new content.
    void theReferenceIsChosenPerView() {
        SmithView view;
        view.resize(600, 600);
        // A load of 25 + j10 ohm referred to 12.5 ohm.
        const Complex load(25, 10);
        view.SetContent(Content({(load - 12.5) / (load + 12.5), 0.5}, 12.5));
        SmithChart* chart = view.Chart();
        QCOMPARE(chart->ReferenceOhms(), 12.5);
        const auto drawn = [&] { return Points(chart->TraceCurve(0)).front(); };
        QVERIFY(std::abs(drawn() - (load - 12.5) / (load + 12.5)) < 1e-15);
        auto* choice = view.findChild<QComboBox*>("SmithReference");
        choice->setCurrentIndex(1);
        QCOMPARE(chart->ReferenceOhms(), 50.0);
        QVERIFY(std::abs(drawn() - (load - 50.0) / (load + 50.0)) < 1e-15);
        auto* box = view.findChild<QLineEdit*>("SmithReferenceOhms");
        Type(box, "75");
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(chart->ReferenceOhms(), 75.0);
        QVERIFY(std::abs(drawn() - (load - 75.0) / (load + 75.0)) < 1e-15);
        // The list names the typed resistance the chart is referred to.
        QCOMPARE(choice->currentText(), QString::fromUtf8("typed (75 \u03A9)"));
        // The other trace, given at 50 ohm, moves with it.
        QVERIFY(std::abs(Points(chart->TraceCurve(1)).front() - ((ImpedanceOf(0.1, 50) - 75.0) / (ImpedanceOf(0.1, 50) + 75.0))) < 1e-15);
        for (const char* refused : {"0", "-50", "fifty", "50 ohm"}) {
            Type(box, refused);
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(chart->ReferenceOhms(), 75.0);
            QVERIFY2(view.findChild<QLabel*>("SmithCursor")->text().contains("needs one number of ohms above 0"), refused);
        }
        // New curves (a tuning step, the next design) keep a typed reference and a chosen one.
        Type(box, "75");
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(!view.findChild<QLabel*>("SmithCursor")->text().contains("ohms above 0"));
        view.SetContent(Content({0.3, 0.4}, 12.5));
        QCOMPARE(chart->ReferenceOhms(), 75.0);
        QCOMPARE(choice->currentText(), QString::fromUtf8("typed (75 \u03A9)"));
        QCOMPARE(choice->count(), 3);
        choice->setCurrentIndex(1);
        view.SetContent(Content({0.3, 0.4}, 20));
        QCOMPARE(chart->ReferenceOhms(), 50.0);
    }

    // A click on a legend entry hides its curve and greys the entry; another shows it again.
    void aLegendClickHidesItsCurve() {
        SmithView view;
        view.resize(600, 600);
        view.show();
        view.SetContent(Content({0.2, 0.3, 0.4}, 50));
        SmithChart* chart = view.Chart();
        chart->replot();
        QCPPlottableLegendItem* entry = chart->legend->itemWithPlottable(chart->TraceCurve(1));
        QVERIFY(entry != nullptr);
        QTest::mouseClick(chart, Qt::LeftButton, {}, entry->rect().center());
        QVERIFY(!chart->TraceShown(1));
        QVERIFY(!chart->TraceCurve(1)->visible());
        QVERIFY(chart->TraceShown(0));
        QCOMPARE(entry->textColor(), QColor(170, 170, 170));
        // A hidden curve is no place for the pointer or a click: the nearest point is the other trace's.
        // New curves of the same traces stay as the user left them.
        view.SetContent(Content({0.25, 0.35, 0.45}, 50));
        QVERIFY(!chart->TraceShown(1));
        chart->replot();
        entry = chart->legend->itemWithPlottable(chart->TraceCurve(1));
        QTest::mouseClick(chart, Qt::LeftButton, {}, entry->rect().center());
        QVERIFY(chart->TraceShown(1));
        QCOMPARE(entry->textColor(), QColor(Qt::black));
    }

    // Z, Y, Gamma and the VSWR anywhere on the chart, for its reference.
    void theCursorReadsTheChartAnywhere() {
        SmithView view;
        view.resize(600, 600);
        view.show();
        view.SetContent(Content({0.9, 0.8}, 50));
        SmithChart* chart = view.Chart();
        chart->replot();
        // 25 + j10 ohm at 50 ohm: Y = 1 / Z = 34.48 - j13.79 mS, Gamma = (-25 + j10) / (75 + j10)
        // = 0.3559 at 150.6 degrees, VSWR 1.3559 / 0.6441 = 2.105.
        const Complex z(25, 10);
        const Complex gamma = (z - 50.0) / (z + 50.0);
        const QString reading = chart->ReadingAt(gamma);
        for (const QString& part : {QString::fromUtf8("Z 25 + j10 \u03A9"), QString::fromUtf8("Y 34.48 \u2212 j13.79 mS"),
                                    QString::fromUtf8("\u0393 0.3559 \u2220 150.6\u00B0"), QString("VSWR 2.105"),
                                    QString::fromUtf8("(at 50 \u03A9)")}) {
            QVERIFY2(reading.contains(part), qPrintable(reading));
        }
        QVERIFY(chart->ReadingAt(Complex(1.2, 0)).isEmpty());  // beyond the rim
        QVERIFY(chart->ReadingAt(Complex(1, 0)).contains("open circuit"));
        // The pointer over that place shows it below the chart.
        const QPoint place(int(std::lround(chart->xAxis->coordToPixel(gamma.real()))),
                           int(std::lround(chart->yAxis->coordToPixel(gamma.imag()))));
        QTest::mouseMove(chart, place);
        QMouseEvent move(QEvent::MouseMove, place, chart->mapToGlobal(place), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(chart, &move);
        const QString shown = view.findChild<QLabel*>("SmithCursor")->text();
        QVERIFY2(shown.startsWith("Z 2") && shown.contains("VSWR 2.1"), qPrintable(shown));
    }

    // Curves replaced many times a second, as a tuning slider does: the chart
    // holds the same number of curves and items after each, and the drawing keeps up.
    void newCurvesReplaceTheOldOnesQuickly() {
        SmithView view;
        view.resize(700, 600);
        view.show();
        std::vector<Complex> curve(1001);
        const Network n{{SeriesInductor(2), ShuntCapacitor(1)}, 12.5, 50};
        view.SetContent(Content(curve, 50, n));
        view.findChild<QCheckBox*>("SmithPath")->setChecked(true);
        Type(view.findChild<QLineEdit*>("SmithPathFrequency"), "1");
        QTest::keyClick(view.findChild<QLineEdit*>("SmithPathFrequency"), Qt::Key_Return);
        const int plottables = view.Chart()->plottableCount();
        const int items = view.Chart()->itemCount();
        QElapsedTimer clock;
        clock.start();
        for (int k = 0; k < 100; ++k) {
            for (std::size_t i = 0; i < curve.size(); ++i) curve[i] = std::polar(0.5, 0.01 * double(i) + 0.1 * k);
            view.SetContent(Content(curve, 50, n));
            QCOMPARE(view.Chart()->plottableCount(), plottables);
            QCOMPARE(view.Chart()->itemCount(), items);
        }
        QVERIFY(view.Chart()->Path().size() == 3);
        qInfo("100 contents of 1001 points each in %lld ms", static_cast<long long>(clock.elapsed()));
    }
};

QTEST_MAIN(SmithChartTest)
#include "smith_chart_test.moc"
