#include "ui/response_placement.h"

#include <QScreen>
#include <algorithm>
#include <vector>

#include "ui/look.h"
#include "ui/main_window.h"
#include "ui/microstrip_window.h"
#include "ui/response_window.h"

namespace zembro::ui {

namespace {

// A title bar and a border as most desktops draw them; more where the desktop
// has told the main window's real frame.
QMargins FrameAllowance(const QWidget* shown = nullptr) {
    QMargins margins(6, 32, 6, 6);
    if (shown != nullptr && shown->isVisible()) {
        const QRect frame = shown->frameGeometry();
        const QRect client = shown->geometry();
        margins.setLeft(std::max(margins.left(), client.left() - frame.left()));
        margins.setTop(std::max(margins.top(), client.top() - frame.top()));
        margins.setRight(std::max(margins.right(), frame.right() - client.right()));
        margins.setBottom(std::max(margins.bottom(), frame.bottom() - client.bottom()));
    }
    return margins;
}

}  // namespace

QRect WithFrameAllowance(const QRect& client) { return client.marginsAdded(FrameAllowance()); }

QList<QRect> LayoutFrames(MainWindow& main) {
    const QMargins frame = FrameAllowance(&main);
    QList<QRect> frames;
    frames << main.geometry().marginsAdded(frame);
    // Where the layout puts each (left, top, width, height in twips).
    const struct {
        QWidget* Window;
        QRect Layout;
    } helpers[] = {
        {main.HasAbsorption() ? main.Absorption() : nullptr, TwipsRect(10275, 7425, 3090, 2430)},
        {main.HasManual() ? main.Manual() : nullptr, TwipsRect(10275, 3210, 3090, 3690)},
        {main.HasAbout() ? main.About() : nullptr, TwipsRect(4185, 8820, 5970, 900)},
    };
    for (const auto& h : helpers) frames << (h.Window ? h.Window->geometry() : h.Layout).marginsAdded(frame);
    return frames;
}

QRect PlaceClearOf(const QRect& screen, const QList<QRect>& occupied, QSize minimum, QSize preferred) {
    // The free rectangles have their sides on the screen's edges or on the
    // occupied frames' edges: try every pair of such lines across and down.
    std::vector<int> xs{screen.left(), screen.right() + 1};
    std::vector<int> ys{screen.top(), screen.bottom() + 1};
    for (const QRect& r : occupied) {
        xs.insert(xs.end(), {r.left(), r.right() + 1});
        ys.insert(ys.end(), {r.top(), r.bottom() + 1});
    }
    auto inside = [](std::vector<int>& v, int low, int high) {
        std::erase_if(v, [&](int c) { return c < low || c > high; });
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    inside(xs, screen.left(), screen.right() + 1);
    inside(ys, screen.top(), screen.bottom() + 1);

    QRect best;
    long long bestArea = -1;
    for (std::size_t a = 0; a < xs.size(); ++a) {
        for (std::size_t b = a + 1; b < xs.size(); ++b) {
            for (std::size_t c = 0; c < ys.size(); ++c) {
                for (std::size_t d = c + 1; d < ys.size(); ++d) {
                    const QRect free(QPoint(xs[a], ys[c]), QPoint(xs[b] - 1, ys[d] - 1));
                    if (free.width() < minimum.width() || free.height() < minimum.height()) continue;
                    const bool clear = std::none_of(occupied.begin(), occupied.end(),
                                                    [&](const QRect& r) { return r.intersects(free); });
                    if (!clear) continue;
                    const QSize size = preferred.boundedTo(free.size()).expandedTo(minimum);
                    const long long area = static_cast<long long>(size.width()) * size.height();
                    if (area > bestArea) {
                        bestArea = area;
                        best = QRect(free.topLeft(), size);
                    }
                }
            }
        }
    }
    if (bestArea >= 0) return best;
    const QSize size = minimum.boundedTo(screen.size());
    return QRect(QPoint(screen.right() + 1 - size.width(), screen.top()), size);
}

void PlaceAnalysisWindow(QWidget& window, MainWindow& main, QSize preferred) {
    const QScreen* screen = main.screen();
    if (screen == nullptr) return;
    const QRect available = screen->availableGeometry();
    const QMargins frame = FrameAllowance(&main);
    const QSize border(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize minimum = window.minimumSizeHint().expandedTo(window.minimumSize()) + border;
    const QSize wanted = preferred.expandedTo(window.minimumSize()) + border;
    const auto clearOf = [](const QRect& placed, const QList<QRect>& occupied) {
        return std::none_of(occupied.begin(), occupied.end(), [&](const QRect& r) { return r.intersects(placed); });
    };
    const QList<QRect> layout = LayoutFrames(main);
    QList<QRect> shown = layout;
    QWidget* analyses[] = {main.HasResponse() ? static_cast<QWidget*>(main.Response()) : nullptr,
                           main.HasLoad() ? static_cast<QWidget*>(main.Load()) : nullptr,
                           main.HasBuild() ? static_cast<QWidget*>(main.Build()) : nullptr,
                           main.HasMicrostrip() ? static_cast<QWidget*>(main.Microstrip()) : nullptr};
    for (QWidget* other : analyses) {
        if (other != nullptr && other != &window && other->isVisible()) shown << other->frameGeometry();
    }
    QRect placed = PlaceClearOf(available, shown, minimum, wanted);
    if (!clearOf(placed, shown)) placed = PlaceClearOf(available, layout, minimum, wanted);
    if (!clearOf(placed, layout)) placed = PlaceClearOf(available, {layout.front()}, minimum, wanted);
    window.setGeometry(placed.marginsRemoved(frame));
}

void PlaceResponseWindow(ResponseWindow& response, MainWindow& main) {
    PlaceAnalysisWindow(response, main, ResponseWindow::PreferredSize());
}

void ShowInFront(QWidget& window) {
    if (window.isMinimized()) window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace zembro::ui
