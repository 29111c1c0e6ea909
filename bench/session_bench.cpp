// A long session through the main window, as the soak test drives it: the
// inputs changed, the options and Calculate clicked, the event loop run, the
// secondary windows closed and opened again every 50 designs. The resident
// memory and the heap in use are taken after the first Calculate, after the
// warm-up and at the end, and the growth printed.
//
//   session_bench [CALCULATES]    (10000 unless given)

#include <malloc.h>

#include <QFile>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ui_support.h"

using namespace zembro::ui;
using namespace zembro::ui::testing;

namespace {

// Bytes the allocator has handed out and not had back.
long HeapInUseKiB() { return static_cast<long>(mallinfo2().uordblks / 1024); }

struct Memory {
    long Resident = 0;
    long Heap = 0;
};

Memory Now() { return {ResidentKiB(), HeapInUseKiB()}; }

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10000;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PrepareApplication(app);
    MainWindowFixture f;
    MainWindow& w = *f.window;
    const int warmUp = std::min(300, runs / 4);
    Memory afterFirst, afterWarmUp;
    for (int i = 0; i < runs; ++i) {
        CalculateVariedDesign(w, i);
        if (i == 0) afterFirst = Now();
        if (i == warmUp - 1) afterWarmUp = Now();
    }
    const Memory atEnd = Now();
    std::printf("session, %d Calculates through the main window\n", runs);
    std::printf("  %-28s %12s %12s\n", "", "resident KiB", "heap KiB");
    std::printf("  %-28s %12ld %12ld\n", "after the first Calculate", afterFirst.Resident, afterFirst.Heap);
    std::printf("  %-28s %12ld %12ld\n", ("after " + std::to_string(warmUp) + " (warm-up)").c_str(),
                afterWarmUp.Resident, afterWarmUp.Heap);
    std::printf("  %-28s %12ld %12ld\n", ("after " + std::to_string(runs)).c_str(), atEnd.Resident, atEnd.Heap);
    std::printf("  %-28s %12ld %12ld\n", "growth since the first", atEnd.Resident - afterFirst.Resident,
                atEnd.Heap - afterFirst.Heap);
    std::printf("  %-28s %12ld %12ld\n", "growth since the warm-up", atEnd.Resident - afterWarmUp.Resident,
                atEnd.Heap - afterWarmUp.Heap);
    std::printf("RESULT session_calculates %d\n", runs);
    std::printf("RESULT session_resident_first_kib %ld\n", afterFirst.Resident);
    std::printf("RESULT session_resident_end_kib %ld\n", atEnd.Resident);
    std::printf("RESULT session_resident_growth_kib %ld\n", atEnd.Resident - afterFirst.Resident);
    std::printf("RESULT session_resident_growth_after_warmup_kib %ld\n", atEnd.Resident - afterWarmUp.Resident);
    std::printf("RESULT session_heap_growth_kib %ld\n", atEnd.Heap - afterFirst.Heap);
    std::printf("RESULT session_heap_growth_after_warmup_kib %ld\n", atEnd.Heap - afterWarmUp.Heap);
    return 0;
}
