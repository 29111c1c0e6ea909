#pragma once

#include <QTextBrowser>
#include <QWidget>

namespace zembro::ui {

// The manual inside the program: the README, compiled into the program with
// its pictures, shown as formatted text, so that it is found wherever the
// program runs from and whatever is installed beside it.
class HelpWindow : public QWidget {
public:
    HelpWindow();

    // The README as the program holds it; empty if it were missing.
    static QString ManualText();

    static QSize PreferredSize() { return {760, 680}; }

private:
    QTextBrowser* Text;
};

}  // namespace zembro::ui
