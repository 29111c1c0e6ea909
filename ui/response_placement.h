#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace zembro::ui {

class MainWindow;
class ResponseWindow;

// The window frame around a client area that the desktop has not yet drawn:
// its title bar above and a border on the other sides.
QRect WithFrameAllowance(const QRect& client);

// The frames of the main, Absorption, Manual placement and About windows
// where they stand (their layout positions unless the user moved them); a
// window not made yet is taken at its layout position, and not made.
QList<QRect> LayoutFrames(MainWindow& main);

// Where a window that may be resized between minimum and preferred (frame
// included) goes on the screen's available area so as to cover none of the
// occupied frames: in the free rectangle that holds the largest part of the
// preferred size, at its top left. Where no free rectangle holds the minimum,
// the minimum size at the right edge of the screen.
QRect PlaceClearOf(const QRect& screen, const QList<QRect>& occupied, QSize minimum, QSize preferred);

// Puts an analysis window (Response, Load, Build), resizable from its
// minimum to preferred (client sizes), on the main window's screen: clear of
// the main, Absorption, Manual placement and About windows, and of the other
// analysis windows that show where the screen has room for that too; where
// it has not (a 1366 x 768 screen has one strip right of the layout), in the
// same room as they, over them, raised by its shortcut. Never over the main
// window, whose inputs and panel every analysis follows, while the screen
// holds the window's minimum beside it.
void PlaceAnalysisWindow(QWidget& window, MainWindow& main, QSize preferred);

// Puts the Response window where PlaceAnalysisWindow says.
void PlaceResponseWindow(ResponseWindow& response, MainWindow& main);

// Shows a window in front and active, also one minimised: what each
// window's shortcut does.
void ShowInFront(QWidget& window);

}  // namespace zembro::ui
