// The Response window's chart as a reader sees it: its ticks, legend, the
// marks of curves beyond the scale, zoom and pan; and where the window opens.

#include <QTest>

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include "support/load_data.h"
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

void Wheel(QWidget* chart, QPoint at) {
    QWheelEvent wheel(at, chart->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart, &wheel);
}

// The whole sweep in view: the frequency axis from the sweep's first to its last frequency.
bool ShowsWholeSweep(const ResponseDriver& r) {
    const QCPRange x = r.Chart()->xAxis->range();
    return !r->Frequencies().empty() && x.lower == r->Frequencies().front() && x.upper == r->Frequencies().back();
}

// The labels' rectangles as drawn, in pixels.
QList<QRectF> LabelRects(QCustomPlot* chart, const QList<QCPItemText*>& labels) {
    chart->replot();
    QList<QRectF> rects;
    for (QCPItemText* label : labels) {
        const QPointF at = label->position->pixelPosition();
        const QFontMetrics metrics(label->font());
        rects << QRectF(at, QSizeF(metrics.horizontalAdvance(label->text()), metrics.height()));
    }
    return rects;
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

    // After each kind of new design the axes show the new design's whole
    // sweep, whatever view or zoom the chart had and whatever it showed before.
    void theAxesFollowEveryNewDesign() {
        MainWindowFixture f;
        const MainWindowDriver d = f.Driver();
        const ResponseDriver r = Design(f, "2", "4", "N4");
        r->resize(ResponseWindow::PreferredSize());
        QCoreApplication::processEvents();
        r.Chart()->replot();
        const auto zoom = [&] {
            Wheel(r.Chart(), r.Chart()->axisRect()->center());
            QVERIFY(!ShowsWholeSweep(r));
        };
        // A new band designed while the Smith chart shows.
        zoom();
        r->SetView(ResponseView::Smith);
        f.TypeDesign("1", "1.5", "50", "12.5");
        d.Calculate();
        r->SetView(ResponseView::InsertionLoss);
        QCOMPARE(r->Frequencies().front(), 0.5);
        QCOMPARE(r->Frequencies().back(), 2.0);
        QVERIFY(ShowsWholeSweep(r));
        // A new band in the same view.
        zoom();
        f.TypeDesign("2", "4", "50", "12.5");
        d.Calculate();
        QVERIFY(ShowsWholeSweep(r));
        // A design after "DESIRED Q IS TOO LARGE": the chart showed a message in between.
        d.Click("LC_abs");
        d.Absorption().Click("LC_auto");
        d.Absorption().Type("LC_text", "1");
        d.Calculate();
        zoom();
        d.Absorption().Type("LC_text", "2.5");
        d.Calculate();
        QVERIFY(r.Chart()->Content().Curves.empty());
        d.Absorption().Type("LC_text", "1");
        d.Calculate();
        QVERIFY(ShowsWholeSweep(r));
        // The value scale is fitted to the curves again: it holds them up to the ceiling.
        QCOMPARE(r.Chart()->yAxis->range().lower, 0.0);
        QVERIFY(r.Chart()->yAxis->range().upper > 1);
        // A measured design: a short antenna matched over 0.95 to 1 GHz.
        zoom();
        d.Click("LC_noabs");
        d.Type("F1_text", "0.95");
        d.Type("F2_text", "1");
        d.Click("N4");
        QVERIFY(DesignMeasuredLoad(f, zembro::testing::OnePortFile(zembro::testing::ShortAntenna(0.5, 4, 0.975, 10, 2, 0.3),
                                                                   zembro::testing::Frequencies(0.9, 1.05, 151)),
                                   "antenna.s1p"));
        QVERIFY(f.window->Controller().LastDesign().Measured);
        QVERIFY(r->Frequencies().back() < 1.1);
        QVERIFY(ShowsWholeSweep(r));
        // The same band again keeps a zoom: designs of one band compare.
        r.Click("BandZoom");
        const QCPRange band = r.Chart()->xAxis->range();
        d.Click("N6");
        d.Calculate();
        QCOMPARE(r.Chart()->xAxis->range().lower, band.lower);
        QCOMPARE(r.Chart()->xAxis->range().upper, band.upper);
    }

    // Marker labels that would overlap stack; on the Smith chart too.
    void markerLabelsNeverOverlap() {
        MainWindowFixture f;
        const ResponseDriver r = Design(f, "2", "4", "N4");
        r->resize(ResponseWindow::PreferredSize());
        QCoreApplication::processEvents();
        for (double at : {2.5, 2.51, 2.52, 3.0, 3.01}) r->AddMarker(at);
        for (ResponseView view : {ResponseView::InsertionLoss, ResponseView::Smith}) {
            r->SetView(view);
            QCustomPlot* chart = view == ResponseView::Smith ? static_cast<QCustomPlot*>(r.Smith()) : r.Chart();
            QList<QCPItemText*> labels;
            for (int i = 0; i < chart->itemCount(); ++i) {
                auto* text = qobject_cast<QCPItemText*>(chart->item(i));
                if (text && QRegularExpression("^M\\d+$").match(text->text()).hasMatch()) labels << text;
            }
            QCOMPARE(labels.size(), view == ResponseView::Smith ? 10 : 5);
            const QList<QRectF> rects = LabelRects(chart, labels);
            for (int a = 0; a < rects.size(); ++a) {
                for (int b = a + 1; b < rects.size(); ++b) {
                    QVERIFY2(!rects[a].intersects(rects[b]),
                             qPrintable(labels[a]->text() + " and " + labels[b]->text()));
                }
            }
            // Each chart label stays over its own marker's line.
            if (view == ResponseView::InsertionLoss) {
                for (const auto& [label, at] : r.Chart()->MarkerLabels()) {
                    QVERIFY(std::abs(label->position->pixelPosition().x() - r.Chart()->xAxis->coordToPixel(at)) < 1);
                }
            }
        }
    }

    // Labels of a logarithmic axis keep apart, and every legend entry shows
    // whole: in the window at the size it opens with on a small screen, and in
    // PNG, SVG and PDF pictures, which carry a heading with the design's data.
    void labelsAndLegendsShowWhole() {
        MainWindowFixture f;
        const MainWindowDriver d = f.Driver();
        const ResponseDriver r = Design(f, "2", "4", "N4");
        d.Click("LC_abs");
        d.Absorption().Type("LC_text", "1");
        d.Calculate();
        ResponseChart* chart = r.Chart();
        for (SweepRange sweep : {SweepRange{0.006, 6, 401, FrequencyScale::Logarithmic},
                                 SweepRange{0.5, 6, 401, FrequencyScale::Logarithmic},
                                 SweepRange{2, 6, 401, FrequencyScale::Logarithmic},
                                 SweepRange{0.01, 20, 401, FrequencyScale::Logarithmic}}) {
            r->SetSweep(sweep);
            for (int width : {440, 800}) {
                r->resize(width, 720);
                QCoreApplication::processEvents();
                chart->replot();
                const QVector<double> ticks = chart->xAxis->tickVector();
                const QVector<QString> labels = chart->xAxis->tickVectorLabels();
                const QFontMetrics metrics(chart->xAxis->tickLabelFont());
                for (int i = 1; i < ticks.size(); ++i) {
                    const double gap = chart->xAxis->coordToPixel(ticks[i]) - chart->xAxis->coordToPixel(ticks[i - 1]);
                    const double room = (metrics.horizontalAdvance(labels[i]) + metrics.horizontalAdvance(labels[i - 1])) / 2.0;
                    QVERIFY2(gap > room, qPrintable(labels[i - 1] + " and " + labels[i]));
                }
            }
        }
        r->SetSweep({0.5, 6, 401, FrequencyScale::Linear});
        const auto legendInside = [](QCustomPlot* plot, int height) {
            for (int i = 0; i < plot->legend->itemCount(); ++i) {
                QCPAbstractLegendItem* item = plot->legend->item(i);
                if (item == nullptr) continue;
                if (item->outerRect().bottom() >= height) return false;
                if (item->outerRect().height() < item->minimumOuterSizeHint().height()) return false;
            }
            return true;
        };
        // At the size the window opens with on a small screen, and at its own.
        for (bool placed : {true, false}) {
            if (placed) {
                PlaceResponseWindow(*f.window->Response(), *f.window);
            } else {
                r->resize(ResponseWindow::PreferredSize());
            }
            for (ResponseView view : {ResponseView::InsertionLoss, ResponseView::Smith}) {
                r->SetView(view);
                QCoreApplication::processEvents();
                QCustomPlot* plot = view == ResponseView::Smith ? static_cast<QCustomPlot*>(r.Smith()) : chart;
                plot->replot();
                QVERIFY(legendInside(plot, plot->height()));
                // The chart's widget stands clear of the settings below it.
                const int bottom = plot->mapTo(r.operator->(), QPoint(0, plot->height())).y();
                for (const char* below : {"SmithReference", "SweepStart"}) {
                    QWidget* control = r.Find(below);
                    if (!control->isVisible()) continue;
                    QVERIFY2(bottom <= control->mapTo(r.operator->(), QPoint()).y(), below);
                }
            }
        }
        for (ResponseView view : {ResponseView::InsertionLoss, ResponseView::Smith}) {
            r->SetView(view);
            QCustomPlot* plot = view == ResponseView::Smith ? static_cast<QCustomPlot*>(r.Smith()) : chart;
            for (const char* format : {"png", "svg", "pdf"}) {
                const QString path = f.folder.filePath(QString("chart.") + format);
                QVERIFY(r->SavePicture(path));
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QByteArray bytes = file.readAll();
                if (QString(format) == "svg") {
                    QVERIFY(bytes.contains("Zembro: "));
                    QVERIFY(bytes.contains("quasi-lowpass ladder, N=4, 2 to 4 GHz, 12.5 to 50 ohm"));
                }
            }
            // The layout the pictures were drawn with, again at a picture's size.
            FitLegendColumns(*plot, 640);
            plot->toPixmap(640, 420);
            QVERIFY(legendInside(plot, 420));
            FitLegendColumns(*plot);
        }
        // The picture's heading is the chart's row above the axes only while it is drawn.
        QCOMPARE(r.Smith()->plotLayout()->rowCount(), 2);
    }

    // In the SVG picture each legend entry's line sample stops at its icon:
    // the gap before the entry's text stays blank. The printed curve lies beneath the computed one.
    void theSvgLegendKeepsItsTextClearOfTheLineSamples() {
        MainWindowFixture f;
        const ResponseDriver r = Design(f, "2", "4", "N4");
        r->resize(ResponseWindow::PreferredSize());
        QCoreApplication::processEvents();
        ResponseChart* chart = r.Chart();
        QCOMPARE(chart->CurveGraph(1)->layer()->name(), QString("beneath"));
        const QSize size = chart->size();
        const QByteArray svg = ChartPicture(*chart, "svg", size);
        QSvgRenderer renderer(svg);
        QVERIFY(renderer.isValid());
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
        }
        // The layout the picture was drawn with, again at its size.
        FitLegendColumns(*chart, size.width());
        chart->toPixmap(size.width(), size.height());
        QCPLegend* legend = chart->legend;
        int checked = 0;
        for (int i = 0; i < legend->itemCount(); ++i) {
            QCPAbstractLegendItem* entry = legend->item(i);
            if (entry == nullptr) continue;
            const QRect rect = entry->rect();
            const int lineY = rect.top() + legend->iconSize().height() / 2;
            // Beyond the half pen width a line's square cap reaches past its end.
            for (int x = rect.left() + legend->iconSize().width() + 3;
                 x < rect.left() + legend->iconSize().width() + legend->iconTextPadding() - 1; ++x) {
                for (int y = lineY - 1; y <= lineY + 1; ++y) {
                    QVERIFY2(QColor(image.pixel(x, y)).lightness() > 240, qPrintable(QString("entry %1 at %2, %3").arg(i).arg(x).arg(y)));
                }
            }
            ++checked;
        }
        QVERIFY(checked >= 4);
    }

    // On a 1366 x 768 screen under a window manager, opened by its command
    // beside the layout, the window holds every row whole and apart: the
    // chart's legend above the sweep row, each wrapped text as tall as its
    // lines, for a measured load's design (the longest texts and legend) in
    // every kind of view.
    void theRowsStayApartOnASmallScreen() {
        if (QGuiApplication::platformName() != "xcb") QSKIP("the placement is the window manager's: run as _x11");
        MainWindowFixture f;
        const MainWindowDriver d = f.Driver();
        f.TypeDesign("2", "4", "50", "12.5");
        d.Click("N4");
        // A series R-L of 12.5 ohm and 1.5 nH measured from 1.5 to 4.5 GHz.
        QVERIFY(DesignMeasuredLoad(f, zembro::testing::OnePortFile(zembro::testing::ModelLoad(LoadType::SRL, 12.5, 1.5),
                                                                   zembro::testing::Frequencies(1.5, 4.5, 121))));
        QVERIFY(f.window->Controller().LastDesign().Measured != nullptr);
        f.window->Load()->hide();
        d.Trigger("ActionResponse");
        const ResponseDriver r = d.Response();
        QVERIFY(QTest::qWaitForWindowExposed(r.get()));
        QTRY_VERIFY(r->screen()->availableGeometry().contains(r->frameGeometry()));
        QWidget* window = r.get();
        // What is out of place in the window as it is laid out now; empty when nothing is.
        const auto misplaced = [&](QCustomPlot* plot) -> QString {
            plot->replot();
            const QString at = QString("%1x%2, ").arg(window->width()).arg(window->height());
            if (!plot->legend->visible()) return at + "no legend";
            // The legend's last row inside the chart, above the sweep row.
            const int legendBottom = plot->mapTo(window, plot->legend->outerRect().bottomLeft()).y();
            const int chartBottom = plot->mapTo(window, QPoint(0, plot->height())).y();
            const int sweepTop = r.Find("SweepStart")->mapTo(window, QPoint()).y();
            if (legendBottom >= chartBottom || legendBottom >= sweepTop) {
                return at + QString("the legend ends at %1, the chart at %2, the sweep row starts at %3")
                                .arg(legendBottom).arg(chartBottom).arg(sweepTop);
            }
            // Each row of the window below the one above it, as tall as it needs.
            QLayout* rows = window->layout();
            int above = rows->contentsRect().top();
            for (int i = 0; i < rows->count(); ++i) {
                QLayoutItem* row = rows->itemAt(i);
                if (row->isEmpty()) continue;
                const QRect place = row->geometry();
                const int needs = row->hasHeightForWidth() ? row->heightForWidth(place.width()) : row->minimumSize().height();
                if (place.top() < above || place.height() < needs) {
                    return at + QString("row %1 at %2, %3 tall, needs %4 below %5").arg(i).arg(place.top()).arg(place.height()).arg(needs).arg(above);
                }
                above = place.bottom() + 1;
            }
            return above <= window->height() ? QString() : at + "the last row below the window";
        };
        // As placed, and made as low as the window lets the user make it.
        const QString shots = qEnvironmentVariable("ZEMBRO_LAYOUT_SHOTS");
        const int placedHeight = window->height();
        for (const bool lowest : {false, true}) {
            if (lowest) {
                window->resize(window->width(), 1);
                QTRY_VERIFY(window->height() < placedHeight);
            }
            for (ResponseView view : {ResponseView::InsertionLoss, ResponseView::ReturnLoss, ResponseView::Smith}) {
                r->SetView(view);
                QCustomPlot* plot = view == ResponseView::Smith ? static_cast<QCustomPlot*>(r.Smith()) : r.Chart();
                // The window manager takes a new least height in its own time.
                QTRY_VERIFY2(misplaced(plot).isEmpty(), qPrintable(QString("view %1 at ").arg(int(view)) + misplaced(plot)));
                if (!shots.isEmpty()) {
                    window->grab().save(QDir(shots).filePath(
                        QString("response_%1_view%2.png").arg(lowest ? "lowest" : "placed").arg(int(view))));
                }
            }
        }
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
