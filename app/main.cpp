#include <QApplication>

#include "ui/application.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    zembro::ui::PrepareApplication(app);
    zembro::ui::MainWindow window;
    window.show();
    return QApplication::exec();
}
