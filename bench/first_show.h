#pragma once

// The moment a window is first shown: its first paint has been delivered and
// the event loop has come round once more, so the backing store holds the
// whole window. The probe then prints a marker line with the time since the
// process started (CLOCK_MONOTONIC, the clock the harness also reads) and
// quits, so that the harness can read the time and the peak memory of a
// program that did nothing but come up.

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace zembro::bench {

inline constexpr const char* ShownMarker = "FIRST-SHOW";

inline long long MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// The window's own paint event may never come when its children cover it
// wholly (the main window's client area does), so the first paint of any
// widget of the window counts.
class FirstShowProbe : public QObject {
public:
    explicit FirstShowProbe(QWidget& window) : QObject(&window), window_(window) {
        QApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || armed_ || !watched->isWidgetType()) return false;
        if (static_cast<QWidget*>(watched)->window() != &window_) return false;
        armed_ = true;
        QApplication::instance()->removeEventFilter(this);
        QTimer::singleShot(0, [] {
            std::printf("%s %lld\n", ShownMarker, MonotonicNs());
            std::fflush(stdout);
            QApplication::quit();
        });
        return false;
    }

private:
    QWidget& window_;
    bool armed_ = false;
};

}  // namespace zembro::bench
