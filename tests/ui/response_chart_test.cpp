// The Response window's chart as a reader sees it: its ticks, legend, the
// marks of curves beyond the scale, zoom and pan; and where the window opens.

#include <QTest>

#include "ui/response_placement.h"
#include "ui_support.h"

using namespace zembro;
using namespace zembro::ui;
using namespace zembro::ui::testing;

namespace {

ResponseDriver Design(MainWindowFixture& f, const QString& f1, const QString& f2, const QString& order) {
    const MainWindowDriver d = f.Driver();
    f.TypeDesign(f1, f2, "50", "12.5");
    d.Click(order);
    d.Calculate();
    d.Trigger("ActionResponse");
    return d.Response();
}

QStringList TickLabels(QCPAxis* axis) {
    axis->parentPlot()->replot();
    return axis->tickVectorLabels().toList();
}

// A mouse event as the platform sends it, buttons held.
void Send(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers modifiers = {}) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

void Drag(QWidget* widget, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {}) {
    Send(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
    Send(widget, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton, modifiers);
    Send(widget, QEvent::MouseMove, to, Qt::LeftButton, modifiers);
    Send(widget, QEvent::MouseButtonRelease, to, Qt::NoButton, modifiers);
}

}  // namespace

class ResponseChartTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(*qApp); }

    void theAxesAreTickedAtBothEndsAndAtZero() {
        const struct {
            const char* f1;
            const char* f2;
            ResponseView view;
            QString firstX, lastX, firstY;
        } cases[] = {
            {"2.4", "2.5", ResponseView::InsertionLoss, "2.3", "2.6", "0"},
            {"2", "4", ResponseView::InsertionLoss, "0.5", "6", "0"},
            {"2", "4", ResponseView::Vswr, "0.5", "6", "1"},
            {"2", "4", ResponseView::Phase, "0.5", "6", "-180"},
        };
        for (const auto& c : cases) {
            MainWindowFixture f;
            const ResponseDriver r = Design(f, c.f1, c.f2, "N4");
            r->SetView(c.view);
            const QStringList x = TickLabels(r.Chart()->xAxis);
            QCOMPARE(x.front(), c.firstX);
            QCOMPARE(x.back(), c.lastX);
            QCOMPARE(TickLabels(r.Chart()->yAxis).front(), c.firstY);
            if (c.view == ResponseView::Phase) {
                QCOMPARE(TickLabels(r.Chart()->yAxis), QStringList({"-180", "-135", "-90", "-45", "0", "45", "90",
                                                                   "135", "180"}));
            }
        }
        // A zoom that crosses 0 keeps a tick there, and ends where a zoom left
        // them are ticked too, read to the decimals of a tenth of the step.
        MainWindowFixture f;
        const ResponseDriver r = Design(f, "2", "4", "N4");
        r->SetView(ResponseView::Phase);
        const struct {
            double low, high;
            QString first, last;
        } zooms[] = {
            {-33.3, 71.7, "-33", "72"},                // steps of 50
            {-0.121212, 0.283, "-0.12", "0.28"},       // steps of 0.1
            {2.0000001, 16.4863, "2", "16.5"},         // steps of 5
            {-1e-7, 0.5, "0", "0.5"},
        };
        for (const auto& z : zooms) {
            r.Chart()->yAxis->setRange(z.low, z.high);
            const QStringList y = TickLabels(r.Chart()->yAxis);
            QCOMPARE(y.front(), z.first);
            QCOMPARE(y.back(), z.last);
        }
        r.Chart()->yAxis->setRange(-33.3, 71.7);
        QVERIFY(TickLabels(r.Chart()->yAxis).contains("0"));
        // A logarithmic axis too.
        r->SetSweep({0.01, 20, 201, FrequencyScale::Logarithmic});
        const QStringList x = TickLabels(r.Chart()->xAxis);
        QCOMPARE(x.front(), QString("0.01"));
        QCOMPARE(x.back(), QString("20"));
        QVERIFY(x.contains("1"));
    }

    void theLegendDrawsLineSamplesBelowTheCurves() {
        MainWindowFixture f;
        const MainWindowDriver d = f.Driver();
        const ResponseDriver r = Design(f, "2", "4", "N4");
        r->resize(ResponseWindow::PreferredSize());
        d.Click("LC_abs");
        d.Absorption().KeyClicks("LC_text", "1");
        d.Calculate();
        r.Chart()->replot();
        QCOMPARE(r.Chart()->LegendNames(), QStringList({"as computed", "as printed", "designed maximum loss",
                                                       "designed offset", "band edges"}));
        const QRect legend = r.Chart()->legend->outerRect();
        QVERIFY(!legend.intersects(r.Chart()->axisRect()->rect()));
        QVERIFY(legend.top() >= r.Chart()->xAxis->axisRect()->bottom());
        // Every entry shows within the chart's width.
        QVERIFY(legend.right() <= r.Chart()->width());
        for (int i = 0; i < r.Chart()->legend->itemCount(); ++i) {
            QCPAbstractLegendItem* item = r.Chart()->legend->item(i);
            if (item == nullptr) continue;  // an empty cell of the legend's grid
            QVERIFY(item->outerRect().right() <= r.Chart()->width());
            QVERIFY(item->minimumOuterSizeHint().width() <= item->outerRect().width() + 1);
        }
    }

    void curvesBeyondTheScaleAreMarkedAtItsEdge() {
        MainWindowFixture f;
        const ResponseDriver r = Design(f, "2", "4", "N4");
        r->SetView(ResponseView::ReturnLoss);
        // Near a reflection zero the return loss climbs past the scale's 60 dB.
        ResponseChart* chart = r.Chart();
        QCOMPARE(chart->yAxis->range().upper, 60.0);
        const auto check = [&] {
            const QCPRange x = chart->xAxis->range();
            const QCPRange y = chart->yAxis->range();
            const std::vector<double>& freq = chart->Content().FrequenciesGHz;
            for (const auto& [mark, above] : chart->BeyondScaleMarks()) {
                QVERIFY(mark >= x.lower && mark <= x.upper);
                const std::size_t i = std::size_t(std::find(freq.begin(), freq.end(), mark) - freq.begin());
                QVERIFY(i < freq.size());
                const double v = std::max(chart->Content().Curves[0].Values[i], chart->Content().Curves[1].Values[i]);
                const double low = std::min(chart->Content().Curves[0].Values[i], chart->Content().Curves[1].Values[i]);
                QVERIFY(above ? v > y.upper : low < y.lower);
            }
            // Every point beyond the scale lies in a run that carries a mark.
            for (std::size_t c = 0; c < 2; ++c) {
                const std::vector<double>& v = chart->Content().Curves[c].Values;
                for (std::size_t i = 0; i < freq.size(); ++i) {
                    if (freq[i] < x.lower || freq[i] > x.upper || !(v[i] > y.upper)) continue;
                    std::size_t a = i, b = i;
                    while (a > 0 && v[a - 1] > y.upper && freq[a - 1] >= x.lower) --a;
                    while (b + 1 < freq.size() && v[b + 1] > y.upper && freq[b + 1] <= x.upper) ++b;
                    bool marked = false;
                    for (const auto& [mark, above] : chart->BeyondScaleMarks()) {
                        marked |= above && mark >= freq[a] && mark <= freq[b];
                    }
                    QVERIFY(marked);
                }
            }
        };
        QVERIFY(!chart->BeyondScaleMarks().empty());
        check();
        QVERIFY(chart->LegendNames().contains("beyond the scale"));
        // A zoom moves the marks to the new edges.
        chart->yAxis->setRange(10, 20);
        check();
        QVERIFY(chart->BeyondScaleMarks().size() >= 2);
        chart->yAxis->setRange(0, 400);
        QVERIFY(chart->BeyondScaleMarks().empty());
        QVERIFY(!chart->LegendNames().contains("beyond the scale"));
    }

    void zoomPanAndTheBand() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        const ResponseDriver r = Design(f, "2", "4", "N4");
        r->resize(ResponseWindow::PreferredSize());
        QCoreApplication::processEvents();
        ResponseChart* chart = r.Chart();
        chart->replot();
        // The band: the ripple of 0.116 dB fills the scale.
        // Its ends round numbers, a fifth of a tick step beyond the band.
        r.Click("BandZoom");
        QVERIFY(std::abs(chart->xAxis->range().lower - 1.9) < 1e-12);
        QVERIFY(std::abs(chart->xAxis->range().upper - 4.1) < 1e-12);
        QCOMPARE(TickLabels(chart->xAxis).front(), QString("1.9"));
        QCOMPARE(TickLabels(chart->xAxis).back(), QString("4.1"));
        const double ripple = 10 * std::log10(1 + w.Controller().State().EpsilonSq);
        QVERIFY(chart->yAxis->range().upper >= ripple);
        QVERIFY(chart->yAxis->range().size() < 2 * ripple);
        r.Click("WholeSweep");
        QCOMPARE(chart->xAxis->range().lower, 0.5);
        QCOMPARE(chart->xAxis->range().upper, 6.0);

        // The wheel zooms in about the pointer.
        const QPoint centre = chart->axisRect()->center();
        QWheelEvent wheel(centre, chart->mapToGlobal(centre), {}, QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(chart, &wheel);
        QVERIFY(chart->xAxis->range().size() < 5.5);
        r.Click("WholeSweep");
        // A dragged box zooms into it.
        const auto px = [&](double ghz) { return int(chart->xAxis->coordToPixel(ghz)); };
        const auto py = [&](double db) { return int(chart->yAxis->coordToPixel(db)); };
        Drag(chart, QPoint(px(2), py(1)), QPoint(px(3), py(0.2)));
        QVERIFY(std::abs(chart->xAxis->range().lower - 2) < 0.05);
        QVERIFY(std::abs(chart->xAxis->range().upper - 3) < 0.05);
        QVERIFY(std::abs(chart->yAxis->range().upper - 1) < 0.1);
        QVERIFY(r->MarkerFrequencies().empty());  // a drag places no marker
        // Shift and a drag pans, keeping the span.
        const QCPRange before = chart->xAxis->range();
        Drag(chart, QPoint(px(2.8), centre.y()), QPoint(px(2.3), centre.y()), Qt::ShiftModifier);
        QVERIFY(std::abs(chart->xAxis->range().size() - before.size()) < 1e-9);
        QVERIFY(std::abs(chart->xAxis->range().lower - (before.lower + 0.5)) < 0.05);
        // A new design of the same band keeps the frequencies zoomed to.
        const QCPRange zoomed = chart->xAxis->range();
        d.Click("N6");
        d.Calculate();
        QCOMPARE(chart->xAxis->range().lower, zoomed.lower);
        QCOMPARE(chart->xAxis->range().upper, zoomed.upper);
    }

    void opensBesideTheOtherWindowsOnASmallScreen() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const ResponseDriver r = Design(f, "2", "4", "N4");
        const QList<QRect> frames = LayoutFrames(w);
        QCOMPARE(frames.size(), 4);
        const QSize minimum = WithFrameAllowance(QRect(QPoint(), r->minimumSizeHint())).size();
        const QSize preferred = WithFrameAllowance(QRect(QPoint(), ResponseWindow::PreferredSize())).size();
        const struct {
            QRect screen;
            QSize expected;  // the size it opens with
        } screens[] = {
            {QRect(0, 0, 1366, 768), QSize()},
            {QRect(0, 0, 1366, 738), QSize()},  // less a panel
            {QRect(0, 0, 1920, 1080), preferred},
        };
        for (const auto& s : screens) {
            const QRect placed = PlaceClearOf(s.screen, frames, minimum, preferred);
            QVERIFY(s.screen.contains(placed));
            for (const QRect& frame : frames) QVERIFY(!placed.intersects(frame));
            QVERIFY(placed.width() >= minimum.width() && placed.height() >= minimum.height());
            if (s.expected.isValid()) QCOMPARE(placed.size(), s.expected);
        }
        // Beside the main window on the small screen, as tall as the screen allows.
        const QRect small = PlaceClearOf(QRect(0, 0, 1366, 768), frames, minimum, preferred);
        QVERIFY(small.left() >= frames[0].right());
        QCOMPARE(small.height(), preferred.height());
        // Too small a screen for both: the window keeps its minimum at the screen's edge.
        const QRect tiny = PlaceClearOf(QRect(0, 0, 800, 600), frames, minimum, preferred);
        QCOMPARE(tiny.size(), minimum);
        QVERIFY(QRect(0, 0, 800, 600).contains(tiny));
        // The window is resizable.
        QVERIFY(r->minimumSize().width() < r->maximumSize().width());
    }
};

QTEST_MAIN(ResponseChartTest)
#include "response_chart_test.moc"
