#include "ui/application.h"

#include <QApplication>
#include <QIcon>
#include <QStyleFactory>

#include "ui/look.h"

namespace zembro::ui {

void PrepareApplication(QApplication& app) {
    app.setStyle(QStyleFactory::create("Fusion"));
    app.setApplicationName("Zembro");
    app.setWindowIcon(QIcon(ZembroPicture()));
    InstallFontSubstitutions();
    app.setFont(LayoutFont("Arial", 7.5, true));
}

}  // namespace zembro::ui
