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

class FirstShowProbe : public QObject {
public:
    explicit FirstShowProbe(QWidget& window) : QObject(&window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !armed_) {
            armed_ = true;
            watched->removeEventFilter(this);
            QTimer::singleShot(0, [] {
                std::printf("%s %lld\n", ShownMarker, MonotonicNs());
                std::fflush(stdout);
                QApplication::quit();
            });
        }
        return false;
    }

private:
    bool armed_ = false;
};

}  // namespace zembro::bench
