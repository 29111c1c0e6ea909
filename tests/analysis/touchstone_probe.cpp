// Prints the load a Touchstone file gives at one port, for the test against
// scikit-rf: one line per frequency, "GHz re im" in the digits that read
// back exactly, or "error: " and the reader's message (exit status 1).
//
// Usage: touchstone_probe FILE PORT

#include <cstdio>
#include <cstdlib>

#include "io/touchstone_reader.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: touchstone_probe FILE PORT\n");
        return 2;
    }
    const zembro::LoadReading reading = zembro::ReadTouchstoneFile(argv[1], std::atoi(argv[2]));
    if (!reading.Ok()) {
        std::printf("error: %s\n", reading.Error->Text().c_str());
        return 1;
    }
    for (const zembro::LoadSample& s : reading.Load.Samples) {
        std::printf("%.17g %.17g %.17g\n", s.FrequencyGHz, s.ImpedanceOhms.real(), s.ImpedanceOhms.imag());
    }
    return 0;
}
