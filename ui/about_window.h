#pragma once

#include <QLabel>

#include "ui/secondary_window.h"

namespace zembro::ui {

// The product caption with its version, the maker's credit line and where to
// read more: the README that `cmake --install` puts beside the documentation.
// Escape closes it.
class AboutWindow : public LayoutWindow {
public:
    explicit AboutWindow(QWidget* owner);

    // The installed README.md, in the documentation folder of the configured prefix.
    static QString InstalledReadme();

private:
    QLabel* Label1;
    QLabel* email;
};

}  // namespace zembro::ui
