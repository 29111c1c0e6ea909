#include <QApplication>

#include "io/temporary_files.h"
#include "ui/application.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
    // Ctrl+C or a request to end in mid-write leaves no part-written file.
    zembro::InstallTemporaryFileCleanup();
    QApplication app(argc, argv);
    zembro::ui::PrepareApplication(app);
    zembro::ui::MainWindow window;
    window.show();
    return QApplication::exec();
}
