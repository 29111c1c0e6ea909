#include "ui/secondary_window.h"

#include "ui/look.h"

namespace zembro::ui {

LayoutWindow::LayoutWindow(const QString& caption, int left, int top, int width, int height,
                           Qt::WindowFlags kind)
    : QWidget(nullptr, FixedWindowFlags(kind)) {
    setWindowTitle(caption);
    setWindowIcon(QIcon(ZembroPicture()));
    setAttribute(Qt::WA_DeleteOnClose);
    // The size is the client area, so that no control is clipped by a frame.
    setFixedSize(Twips(width), Twips(height));
    move(Twips(left), Twips(top));
}

}  // namespace zembro::ui
