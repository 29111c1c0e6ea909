// The minimal window with one line of text: the empty window of the main
// window's size, 398 x 339 device-independent pixels, with one label in
// Liberation Sans, the face of the main window's text, asked for by its own
// name. Beside the minimal window it shows what the first text of any window
// costs its start: the font system's configuration read and its list of the
// installed fonts built, one font file opened and its glyphs drawn. It quits
// right after the window is first shown, as zembro_first_show does.

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

#include "first_show.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(398, 339);
    QLabel label("Zembro Matching Network", &window);
    label.setFont(QFont("Liberation Sans", 8));
    label.setGeometry(8, 8, 382, 20);
    new zembro::bench::FirstShowProbe(window);
    window.show();
    return QApplication::exec();
}
