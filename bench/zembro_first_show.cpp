// The program zembro as app/main.cpp builds it, linked the same way, with the
// first-show probe on its main window: the start-up benchmark times this
// against the minimal window program.

#include <QApplication>

#include "first_show.h"
#include "ui/application.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    zembro::ui::PrepareApplication(app);
    zembro::ui::MainWindow window;
    new zembro::bench::FirstShowProbe(window);
    window.show();
    return QApplication::exec();
}
