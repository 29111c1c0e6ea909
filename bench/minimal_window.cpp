// The nearest Qt Widgets program to the main window's start: one empty window
// of the main window's size, 398 x 339 device-independent pixels. With
// --quit-after-show it quits right after the window is first shown.

#include <QApplication>
#include <QWidget>
#include <cstring>

#include "first_show.h"

int main(int argc, char** argv) {
    bool quitAfterShow = false;
    for (int i = 1; i < argc; ++i) quitAfterShow = quitAfterShow || std::strcmp(argv[i], "--quit-after-show") == 0;
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(398, 339);
    if (quitAfterShow) new zembro::bench::FirstShowProbe(window);
    window.show();
    return QApplication::exec();
}
