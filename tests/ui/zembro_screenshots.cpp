// Pictures of each window for review, not a test: the windows driven through
// the example design and each mode, and grabbed into PNG files.
//
//   zembro_screenshots [FOLDER]    (build/screenshots unless given)
//
// scripts/screenshots.sh builds it and runs it on an X server with a window
// manager, where each picture is the window on the screen with its frame;
// on the offscreen platform each is the window's own drawing, without one.
// Exit status 1 when a picture could not be written.

#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <cstdio>

#include "support/load_data.h"
#include "ui/response_placement.h"
#include "ui_support.h"

#include <QPainter>

using namespace zembro::ui;
using namespace zembro::ui::testing;

namespace {

bool Save(QWidget* window, const QString& folder, const char* name) {
    const QString path = QDir(folder).filePath(QString(name) + ".png");
    // The layouts that changed texts asked for, as the event loop would lay them out.
    QCoreApplication::processEvents();
    QPixmap picture;
    if (QGuiApplication::platformName() == "xcb") {
        // In front and drawn, then read back from the screen, frame and all.
        Activate(window);
        QTest::qWait(300);
        const QRect frame = window->frameGeometry();
        picture = window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    } else {
        picture = window->grab();
    }
    if (!picture.save(path)) {
        std::fprintf(stderr, "zembro_screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// Each view of the Response window, one picture each.
bool SaveViews(ResponseWindow* r, const QString& folder, const QString& prefix) {
    bool saved = true;
    const char* names[] = {"insertion_loss", "return_loss", "vswr", "phase", "group_delay", "smith"};
    for (int view = 0; view < 6; ++view) {
        r->SetView(static_cast<ResponseView>(view));
        saved &= Save(r, folder, qPrintable(prefix + "_" + names[view]));
    }
    r->SetView(ResponseView::InsertionLoss);
    return saved;
}

// The windows as a 1366 by 768 desktop would hold them, the Response window
// where it opens on such a screen, each frame drawn as a grey border.
bool SaveDesktop(MainWindow& w, const QString& folder, const char* name) {
    const QRect screen(0, 0, 1366, 768);
    ResponseWindow* r = w.Response();
    const QRect placed = PlaceClearOf(screen, LayoutFrames(w), r->minimumSizeHint(), ResponseWindow::PreferredSize());
    r->setGeometry(placed.marginsRemoved(QMargins(6, 32, 6, 6)));
    w.Absorption()->show();
    w.Manual()->show();
    w.About()->show();
    QPixmap desktop(screen.size());
    desktop.fill(QColor(40, 90, 120));
    QPainter painter(&desktop);
    for (QWidget* window : std::initializer_list<QWidget*>{&w, w.Absorption(), w.Manual(), w.About(), r}) {
        const QRect frame = window->geometry().marginsAdded(QMargins(6, 32, 6, 6));
        painter.fillRect(frame, QColor(200, 200, 200));
        painter.setPen(Qt::black);
        painter.drawText(frame.adjusted(8, 8, 0, 0), window->windowTitle());
        QCoreApplication::processEvents();
        painter.drawPixmap(window->geometry().topLeft(), window->grab());
    }
    painter.end();
    w.Absorption()->hide();
    w.Manual()->hide();
    w.About()->hide();
    const QString path = QDir(folder).filePath(QString(name) + ".png");
    std::printf("%s\n", qPrintable(path));
    return desktop.save(path);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    PrepareApplication(app);
    const QString given = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(ZEMBRO_SCREENSHOTS);
    const QString folder = QDir(given).absolutePath();  // before the fixture moves into its own folder
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "zembro_screenshots: cannot make the folder %s\n", qPrintable(folder));
        return 1;
    }
    bool saved = true;
    MainWindowFixture f;  // its report file goes into a temporary folder
    MainWindow& w = *f.window;
    const MainWindowDriver d = f.Driver();

    // The example design: 2 to 4 GHz, 50 to 12.5 ohm, N = 4.
    f.TypeDesign("2", "4", "50", "12.5");
    d.Click("N4");
    d.Calculate();
    saved &= Save(&w, folder, "main_window");

    d.Click("LC_abs");
    d.Absorption().KeyClicks("LC_text", "1");
    d.Calculate();
    saved &= Save(&w, folder, "main_window_automatic");
    saved &= Save(w.Absorption(), folder, "absorption_window");

    d.Absorption().Click("LC_man");
    d.Click("N10");
    d.Manual().Click(ZeroRight(4));
    d.Calculate();
    saved &= Save(w.Manual(), folder, "manual_window");
    saved &= Save(&w, folder, "main_window_manual");

    d.Click("LC_noabs");
    d.Click("N4");
    d.Calculate();
    d.Trigger("ActionResponse");
    ResponseWindow* r = w.Response();
    const ResponseDriver response(r);
    saved &= SaveDesktop(w, folder, "desktop_1366x768");
    PlaceResponseWindow(*r, w);  // back where it opens on this screen
    saved &= SaveViews(r, folder, "response");
    // The Smith chart for matching work at the window's own size: both grids,
    // circles of Q 1 and VSWR 2, the element path at the band's middle.
    {
        const QRect placed = r->geometry();
        r->resize(ResponseWindow::PreferredSize());
        r->SetView(ResponseView::Smith);
        response.Find<QCheckBox>("SmithAdmittanceGrid")->setChecked(true);
        response.Type("SmithQValues", "1");
        response.Key("SmithQValues", Qt::Key_Return);
        response.Type("SmithVswrValues", "2");
        response.Key("SmithVswrValues", Qt::Key_Return);
        response.Find<QCheckBox>("SmithPath")->setChecked(true);
        r->AddMarker(2.4);
        r->AddMarker(2.5);
        saved &= Save(r, folder, "response_smith_matching");
        response.Choose("SmithReference", 1);
        saved &= Save(r, folder, "response_smith_port2");
        response.Choose("SmithReference", 0);
        response.Find<QCheckBox>("SmithAdmittanceGrid")->setChecked(false);
        response.Type("SmithQValues", "");
        response.Key("SmithQValues", Qt::Key_Return);
        response.Type("SmithVswrValues", "");
        response.Key("SmithVswrValues", Qt::Key_Return);
        response.Find<QCheckBox>("SmithPath")->setChecked(false);
        r->ClearMarkers();
        r->SetView(ResponseView::InsertionLoss);
        r->setGeometry(placed);
    }

    // Live tuning of the example: two elements moved, the tuned curve beside the design's.
    {
        TuningPanel* tuning = r->Tuning();
        response.Click("TuneButton");
        tuning->SetValue(1, tuning->Values()[0] * 1.12);
        tuning->SetValue(3, tuning->Values()[2] * 0.9);
        saved &= Save(tuning, folder, "tuning_window");
        r->SetView(ResponseView::ReturnLoss);
        saved &= Save(r, folder, "response_tuned_return_loss");
        r->SetView(ResponseView::Smith);
        saved &= Save(r, folder, "response_tuned_smith");
        r->SetView(ResponseView::InsertionLoss);
        tuning->close();
    }

    // The example built from E12 inductors and E24 capacitors with their Q's,
    // the best combination, and 20 000 samples of 5 % parts against 13 dB.
    d.Trigger("ActionBuild");
    BuildWindow* b = w.Build();
    const BuildDriver build(b);
    build.Check("BestCombination");
    build.Type("Samples", "20000");
    build.Type("ReturnLossLimit", "13");
    build.Click("RunButton");
    if (!QTest::qWaitFor([b] { return !b->Running(); }, 120'000)) {
        std::fprintf(stderr, "zembro_screenshots: the Build run did not finish\n");
    }
    saved &= Save(b, folder, "build_window");
    // Each window's schematic tab, shown and put back.
    const auto saveTab = [&](QWidget* window, const ControlsDriver& controls, const char* tabs, const char* name) {
        auto* tab = controls.Find<QTabWidget>(tabs);
        tab->setCurrentIndex(1);
        saved &= Save(window, folder, name);
        tab->setCurrentIndex(0);
    };
    saveTab(b, build, "BuildTabs", "build_schematic");
    // A run of a million samples cancelled part way: the yield of the samples done.
    build.Type("Samples", "1000000");
    build.Click("RunButton");
    saved &= QTest::qWaitFor([&build] { return build.Progress()->value() > 100'000; }, 60'000);
    saved &= Save(b, folder, "build_window_running");
    build.Click("CancelButton");
    saved &= QTest::qWaitFor([b] { return !b->Running(); }, 60'000);
    saved &= Save(b, folder, "build_window_cancelled");
    build.Type("Samples", "20000");
    // The same with 0402 parts and their parasitics, re-centred: the
    // re-centred parts beside the snapped ones, and their Monte Carlo analysis.
    b->SetPartsTableFile(ZEMBRO_PARTS_TABLE);
    build.Choose("PartsCase", 2);
    build.Click("RecentreButton");
    if (!QTest::qWaitFor([b] { return !b->Running(); }, 120'000)) {
        std::fprintf(stderr, "zembro_screenshots: the re-centring run did not finish\n");
    }
    saved &= Save(b, folder, "build_window_parasitics");
    r->SetView(ResponseView::InsertionLoss);
    saved &= Save(r, folder, "response_built_parasitics");
    build.Choose("PartsCase", 0);
    build.Click("RunButton");
    saved &= QTest::qWaitFor([b] { return !b->Running(); }, 120'000);
    // The Response window at its own size with the built ladder's curves.
    const QRect placedResponse = r->geometry();
    r->resize(ResponseWindow::PreferredSize());
    r->SetView(ResponseView::InsertionLoss);
    saved &= Save(r, folder, "response_built_insertion_loss");
    r->SetView(ResponseView::ReturnLoss);
    saved &= Save(r, folder, "response_built_return_loss");
    r->SetView(ResponseView::InsertionLoss);
    r->setGeometry(placedResponse);
    b->hide();

    d.Click("LC_abs");
    d.Absorption().Click("LC_auto");
    d.Absorption().Type("LC_text", "1");
    d.Calculate();
    saved &= SaveViews(r, folder, "response_absorbing");
    r->SetView(ResponseView::InsertionLoss);
    response.Click("BandZoom");
    r->AddMarker(2.5);
    r->AddMarker(3.5);
    saved &= Save(r, folder, "response_absorbing_band_markers");
    saveTab(r, response, "ResponseTabs", "response_schematic");
    r->SetView(ResponseView::Smith);
    saved &= Save(r, folder, "response_absorbing_smith_markers");
    r->resize(ResponseWindow::PreferredSize());
    r->SetView(ResponseView::ReturnLoss);
    saved &= Save(r, folder, "response_absorbing_large");
    r->SetView(ResponseView::Smith);
    saved &= Save(r, folder, "response_absorbing_smith_large");
    r->SetView(ResponseView::ReturnLoss);
    r->ClearMarkers();

    d.Absorption().Type("LC_text", "2.5");
    d.Calculate();
    saved &= Save(r, folder, "response_stopped");

    d.Click("GetAboutZembro");
    saved &= Save(w.About(), folder, "about_window");
    d.Trigger("ActionManual");
    saved &= Save(w.Help(), folder, "manual_window");
    w.Help()->close();

    // Texts read only in part: "2,5" reads as 2, the load "1 nH" as 1.
    d.Click("LC_noabs");
    d.Type("F1_text", "2,5");
    d.Calculate();
    saved &= Save(&w, folder, "main_window_read_in_part");

    // A measured load: a short antenna below its resonance (series R-L-C, a
    // radiation resistance rising as f^2, the feed's capacitance across),
    // matched at N = 6 over 0.95 to 1 GHz.
    const QString antenna = f.folder.filePath("antenna.s1p");
    {
        const std::string text = zembro::testing::OnePortFile(zembro::testing::ShortAntenna(0.5, 4, 0.975, 10, 2, 0.3),
                                                              zembro::testing::Frequencies(0.9, 1.05, 151));
        QFile file(antenna);
        saved &= file.open(QIODevice::WriteOnly) && file.write(text.data(), qint64(text.size())) == qint64(text.size());
    }
    // Opened before the band is typed: the window says what is missing.
    d.Type("F1_text", "");
    d.Type("F2_text", "");
    d.Click("N6");
    w.SetLoadFileChooser([antenna](const QString&, const QString&, const QString&) { return antenna; });
    d.Trigger("ActionOpenLoad");
    LoadWindow* measured = w.Load();
    const LoadDriver measuredLoad(measured);
    saved &= Save(measured, folder, "load_window_no_band");
    d.Type("F1_text", "0.95");
    d.Type("F2_text", "1");
    saved &= Save(measured, folder, "measured_load_fits");
    // The whole column in view, clear of the main window.
    measured->setGeometry(QRect(QPoint(w.frameGeometry().right() + 12, 0), LoadWindow::PreferredSize()));
    measuredLoad.Design();
    saved &= Save(measured, folder, "load_window");
    r->SetView(ResponseView::Smith);
    saved &= Save(r, folder, "response_measured_smith");
    r->SetView(ResponseView::ReturnLoss);
    response.Click("BandZoom");
    saved &= Save(r, folder, "response_measured_return_loss");
    r->SetView(ResponseView::Vswr);
    response.Click("BandZoom");
    saved &= Save(r, folder, "response_measured_vswr");
    saved &= Save(&w, folder, "main_window_measured");
    // The antenna's network built from 2 % parts, on the measured load.
    d.Trigger("ActionBuild");
    build.Type("InductorTolerance", "2");
    build.Type("CapacitorTolerance", "2");
    build.Type("Samples", "5000");
    build.Type("ReturnLossLimit", "8");
    build.Click("RunButton");
    if (!QTest::qWaitFor([b] { return !b->Running(); }, 120'000)) {
        std::fprintf(stderr, "zembro_screenshots: the Build run did not finish\n");
    }
    saved &= Save(b, folder, "build_window_measured");
    saveTab(b, build, "BuildTabs", "build_schematic_measured");
    r->SetView(ResponseView::ReturnLoss);
    response.Click("BandZoom");
    saved &= Save(r, folder, "response_measured_built_return_loss");
    b->hide();
    // The most rows a network has, N = 10, in the smallest window the layout allows.
    d.Click("N10");
    measuredLoad.Design();
    measured->resize(measured->minimumSizeHint());
    saved &= Save(measured, folder, "load_window_n10_smallest");
    // A typed load: 40 ohm in series with 120 nH, matched to 50 ohm over 295
    // to 405 MHz at N = 10, its routes searched up to ten elements.
    d.Type("F1_text", "0.295");
    d.Type("F2_text", "0.405");
    measuredLoad.Click("LoadTyped");
    measuredLoad.Type("TypedR", "40");
    measuredLoad.Type("TypedL", "120");
    measuredLoad.Type("TypedC", "");
    measuredLoad.TypeLargestOrder(10);
    measured->setGeometry(QRect(QPoint(w.frameGeometry().right() + 12, 0), LoadWindow::PreferredSize()));
    measuredLoad.Design();
    saved &= Save(measured, folder, "load_window_typed_example");
    saveTab(measured, measuredLoad, "NetworkTabs", "load_schematic");

    // The screen as it holds every window, each analysis window in front in
    // turn, where each opens (on the X server's screen, 1366 x 768 unless set).
    if (QGuiApplication::platformName() == "xcb") {
        PlaceResponseWindow(*r, w);
        PlaceLoadWindow(*measured, w);
        PlaceBuildWindow(*b, w);
        d.Click("LC_abs");
        d.Absorption().Click("LC_man");
        d.Calculate();
        const std::pair<QWidget*, const char*> fronts[] = {
            {r, "screen_response_in_front"}, {measured, "screen_load_in_front"}, {b, "screen_build_in_front"}};
        for (const auto& [window, name] : fronts) {
            ShowInFront(*window);
            QTest::qWait(400);
            const QPixmap screen = window->screen()->grabWindow(0);
            const QString path = QDir(folder).filePath(QString(name) + ".png");
            saved &= screen.save(path);
            std::printf("%s\n", qPrintable(path));
        }
    }
    // A value typed in nH, then a load whose element is a capacitance: the
    // box keeps the number and says what it stands for now.
    d.Click("LC_abs");
    d.Absorption().Click("LC_auto");
    d.Click("QLP_select");
    d.Absorption().Type("LC_text", "1");
    d.Click("QHP_select");
    saved &= Save(w.Absorption(), folder, "absorption_window_unit_caution");
    // The inputs changed after a design: the panel is marked until Calculate.
    d.Click("LC_noabs");
    d.Calculate();
    d.Type("F2_text", "0.5");
    saved &= Save(&w, folder, "main_window_stale_panel");
    return saved ? 0 : 1;
}
