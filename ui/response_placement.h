#pragma once

#include <QList>
#include <QRect>
#include <QSize>

namespace zembro::ui {

class MainWindow;
class ResponseWindow;

// The window frame around a client area that the desktop has not yet drawn:
// its title bar above and a border on the other sides.
QRect WithFrameAllowance(const QRect& client);

// The frames of the main, Absorption, Manual placement and About windows
// where they stand (their layout positions unless the user moved them).
QList<QRect> LayoutFrames(MainWindow& main);

// Where a window that may be resized between minimum and preferred (frame
// included) goes on the screen's available area so as to cover none of the
// occupied frames: in the free rectangle that holds the largest part of the
// preferred size, at its top left. Where no free rectangle holds the minimum,
// the minimum size at the right edge of the screen.
QRect PlaceClearOf(const QRect& screen, const QList<QRect>& occupied, QSize minimum, QSize preferred);

// Puts the Response window where PlaceClearOf says on the main window's screen.
void PlaceResponseWindow(ResponseWindow& response, MainWindow& main);

}  // namespace zembro::ui
