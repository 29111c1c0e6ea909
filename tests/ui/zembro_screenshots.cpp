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
#include <QScreen>
#include <QTest>
#include <cstdio>

#include "ui_support.h"

using namespace zembro::ui;
using namespace zembro::ui::testing;

namespace {

bool Save(QWidget* window, const QString& folder, const char* name) {
    const QString path = QDir(folder).filePath(QString(name) + ".png");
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

    // The example design: 2 to 4 GHz, 50 to 12.5 ohm, N = 4.
    f.TypeDesign("2", "4", "50", "12.5");
    Click(w.N4);
    Click(w.Calc_Zembro);
    saved &= Save(&w, folder, "main_window");

    Click(w.LC_abs);
    QTest::keyClicks(w.Absorption()->LC_text, "1");
    Click(w.Calc_Zembro);
    saved &= Save(&w, folder, "main_window_automatic");
    saved &= Save(w.Absorption(), folder, "absorption_window");

    Click(w.Absorption()->LC_man);
    Click(w.N10);
    Click(w.Manual()->Zero_R[4]);
    Click(w.Calc_Zembro);
    saved &= Save(w.Manual(), folder, "manual_window");
    saved &= Save(&w, folder, "main_window_manual");

    Click(w.LC_noabs);
    Click(w.N4);
    Click(w.Calc_Zembro);
    w.ActionResponse->trigger();
    saved &= Save(w.Response(), folder, "response_window");
    Click(w.LC_abs);
    Click(w.Absorption()->LC_auto);
    QTest::keyClicks(w.Absorption()->LC_text, "1");
    Click(w.Calc_Zembro);
    saved &= Save(w.Response(), folder, "response_window_absorbing");

    Click(w.GetAboutZembro);
    saved &= Save(w.About(), folder, "about_window");

    // Texts read only in part: "2,5" reads as 2, the load "1 nH" as 1.
    Click(w.LC_noabs);
    Type(w.F1_text, "2,5");
    Click(w.Calc_Zembro);
    saved &= Save(&w, folder, "main_window_read_in_part");
    return saved ? 0 : 1;
}
