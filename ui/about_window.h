#pragma once

#include <QLabel>

#include "ui/secondary_window.h"

namespace zembro::ui {

// The product caption with its version, the maker's credit line, and the
// build's own version with where to read more: the manual the program holds
// (Help > Manual). Escape closes it.
class AboutWindow : public LayoutWindow {
public:
    explicit AboutWindow(QWidget* owner);

    // The version of this build, as its CMake project gives it ("0.1.0").
    static QString BuildVersion();
    // The contact line: the build's version and the way to the manual.
    static QString ContactLine();

private:
    QLabel* Label1;
    QLabel* email;
};

}  // namespace zembro::ui
