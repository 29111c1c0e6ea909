#pragma once

// The Microstrip window's driver, apart from the other windows' so that a
// test of another window does not take in the microstrip engine's names.

#include <QPointer>
#include <QTest>

#include "support/windows_driver.h"
#include "ui/microstrip_window.h"

namespace zembro::ui::testing {

class MicrostripDriver : public WindowDriver<MicrostripWindow> {
public:
    using WindowDriver::WindowDriver;

    QTableWidget* Sections() const { return Table("Sections"); }
    CopperDrawing* Copper() const { return Find<CopperDrawing>("Copper"); }
    ResponseChart* Chart() const { return Find<ResponseChart>("StripChart"); }
    // The status line, and whether it tells of a fault.
    QString Message() const { return Text("Message"); }
    bool MessageIsFault() const { return Find<QLabel>("Message")->palette().color(QPalette::WindowText) == Red; }

    // Until the realisation that goes has ended; false when it has not in time.
    bool WaitForRealisation(int milliseconds = 120'000) const {
        const QPointer<MicrostripWindow> window = get();
        return QTest::qWaitFor([window] { return !window || !window->Realising(); }, milliseconds);
    }
};

// The Microstrip window of the main window, made hidden where it is not there yet.
inline MicrostripDriver MicrostripOf(MainWindow& main) { return MicrostripDriver(main.Microstrip()); }

}  // namespace zembro::ui::testing
