#pragma once

#include <QWidget>

namespace zembro::ui {

// A fixed-size top-level window laid out in twips, with no maximise button.
// Closed with its close box it is destroyed, so that the next use creates it
// again in its initial state; hidden by the program it keeps its settings.
class LayoutWindow : public QWidget {
public:
    LayoutWindow(const QString& caption, int left, int top, int width, int height, Qt::WindowFlags kind);
};

}  // namespace zembro::ui
