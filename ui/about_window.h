#pragma once

#include <QLabel>

#include "ui/secondary_window.h"

namespace zembro::ui {

// The product caption with its version, the maker's credit line and where to
// read more.
class AboutWindow : public LayoutWindow {
public:
    explicit AboutWindow(QWidget* owner);

    QLabel* Label1;
    QLabel* email;
};

}  // namespace zembro::ui
