#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "support/windows_driver.h"
#include "ui/application.h"
#include "ui/main_window.h"

namespace zembro::ui::testing {

// Brings a window to the front and waits until it is the active window, as
// a window manager makes it (at once on the offscreen platform). A window
// manager may still be giving the focus to a window mapped just before, so
// the window must stay active a moment; it is asked again when it does not.
inline bool Activate(QWidget* window) {
    window->show();
    for (int attempt = 0; attempt < 5; ++attempt) {
        window->raise();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window)) continue;
        QTest::qWait(20);
        if (QApplication::activeWindow() == window) return true;
    }
    return false;
}

// While it lives, no file this process writes grows beyond bytes: a write
// past the limit fails (EFBIG) as one on a full disk does, rather than
// ending the process. RLIM_INFINITY leaves the limit as it is.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previousSignal_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        if (bytes != RLIM_INFINITY) limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        ::signal(SIGXFSZ, previousSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    sighandler_t previousSignal_ = SIG_DFL;
};

// The main window in a temporary working folder, so that its report file
// stays out of the way.
struct MainWindowFixture {
    QTemporaryDir folder;
    QString previous = QDir::currentPath();
    std::unique_ptr<MainWindow> window;

    explicit MainWindowFixture(MainWindow::PrinterFactory printer = {}) {
        QDir::setCurrent(folder.path());
        window = std::make_unique<MainWindow>(std::move(printer));
        window->show();
        // Under a window manager the window is taken on and given the focus
        // before the test goes on; at once on the offscreen platform.
        (void)QTest::qWaitForWindowActive(window.get());
    }
    ~MainWindowFixture() {
        window.reset();
        QDir::setCurrent(previous);
    }
    QString ReportPath() const { return folder.filePath("zembro.prt"); }
    // The window's controls.
    MainWindowDriver Driver() const { return MainWindowDriver(*window); }

    void TypeDesign(const QString& f1, const QString& f2, const QString& high, const QString& low) {
        Driver().TypeDesign(f1, f2, high, low);
    }
    QStringList Panel() const { return Driver().PanelLines(); }
};

// A measured load's design through the windows, as a user makes it: the
// Touchstone text written into the fixture's folder as name, opened with
// File > Open load data and designed in the Load window, the route search
// trying at most largestOrder elements (0: as the window offers). The Load
// window's driver; check the design the controller kept.
inline LoadDriver DesignMeasuredLoad(MainWindowFixture& f, const std::string& touchstone,
                                     const QString& name = "load.s1p", int largestOrder = 2) {
    const QString path = f.folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(touchstone.data(), qint64(touchstone.size())) != qint64(touchstone.size())) {
        return LoadDriver(nullptr);
    }
    file.close();
    f.window->SetLoadFileChooser([path](const QString&, const QString&, const QString&) { return path; });
    f.Driver().Trigger("ActionOpenLoad");
    const LoadDriver load(f.window->HasLoad() ? f.window->Load() : nullptr);
    if (!load) return load;
    if (largestOrder > 0) load.TypeLargestOrder(largestOrder);
    load.Design();
    return load;
}

// The resident memory of this process, KiB.
inline long ResidentKiB() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Design number i of a long session: the band, terminations, order, family
// and mode all change from one to the next, and every 50th design closes the
// secondary windows with their close boxes. The event loop runs between the
// clicks, as in the program.
inline void CalculateVariedDesign(MainWindow& w, int i) {
    const MainWindowDriver d(w);
    d.SetText("F1_text", QString::number(1 + (i % 7) * 0.3));
    d.SetText("F2_text", QString::number((1 + (i % 7) * 0.3) * (1.4 + (i % 5) * 0.45)));
    d.SetText("Zhigh_text", QString::number(50 + (i % 3) * 25));
    d.SetText("Zlow_text", i % 97 == 0 ? "" : QString::number(5 + (i % 11) * 2.5));
    d.Click(OrderOption(2 * (1 + i % 5)));
    d.Click(i % 2 ? "QHP_select" : "QLP_select");
    switch (i % 3) {
    case 0: d.Click("LC_noabs"); break;
    case 1:
        d.Click("LC_abs");
        d.Absorption().Click("LC_auto");
        d.Absorption().SetText("LC_text", QString::number(0.1 + (i % 13) * 0.4));
        break;
    case 2:
        d.Click("LC_abs");
        d.Absorption().Click("LC_man");
        d.Manual().Click(ZeroRight(1 + i % 5));
        d.Manual().SetText("Offset_text", QString::number((i % 9) * 0.05));
        break;
    }
    d.Calculate();
    QCoreApplication::processEvents();
    if (i % 50 == 49) {
        w.Absorption()->close();
        w.Manual()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

}  // namespace zembro::ui::testing
