#pragma once

// Load data as a vector network analyser writes it: Touchstone files of
// version 1 (the classic layout, its kind of network named by the file's
// extension .sNp) and of version 2.0 (keywords in brackets). The load is one
// port of the file's network, every other port terminated in its reference
// resistance. The reader is strict: whatever the format does not allow, or a
// file too large to be a load's data, is refused with the line it is on.

#include <complex>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembro {

// Why load data cannot be used, and where: Line counts from 1, and is 0 when
// the fault is the file's as a whole (its size, its name, the band it misses).
struct LoadDataError {
    int Line = 0;
    std::string Message;

    // "line 12: " and the message, or the message alone for the whole file.
    std::string Text() const;
};

enum class FrequencyUnit { Hz, KHz, MHz, GHz };
enum class NetworkParameter { S, Y, Z };
enum class DataFormat { MagnitudeAngle, DecibelAngle, RealImaginary };

// The option line and the keywords that say how the numbers are meant.
struct TouchstoneOptions {
    int Version = 1;  // 1 (no [Version] keyword) or 2 ([Version] 2.0)
    int Ports = 0;
    FrequencyUnit Unit = FrequencyUnit::GHz;
    NetworkParameter Parameter = NetworkParameter::S;
    DataFormat Format = DataFormat::MagnitudeAngle;
    std::vector<double> ReferenceOhms;  // one per port
};

// The load at one frequency of the file: the impedance the chosen port
// presents, ohms (infinite for an open circuit), and the line the frequency
// stands on.
struct LoadSample {
    double FrequencyGHz = 0;
    std::complex<double> ImpedanceOhms;
    int Line = 0;
};

// A file's load: its options, the port read and every frequency, increasing.
struct MeasuredLoad {
    TouchstoneOptions Options;
    int Port = 1;
    std::vector<LoadSample> Samples;
};

// A reading: the load, or why there is none.
struct LoadReading {
    MeasuredLoad Load;
    std::optional<LoadDataError> Error;
    bool Ok() const { return !Error; }
};

// The largest load data read: a file of 64 MiB, 100001 frequencies (the most
// points an analyser sweeps) and 64 ports.
inline constexpr std::size_t MaximumLoadFileBytes = std::size_t{64} << 20;
inline constexpr std::size_t MaximumLoadFrequencies = 100001;
inline constexpr int MaximumLoadPorts = 64;

// Reads the text of a Touchstone file as the load at port (1 for the first).
// fileName gives the number of ports of a version 1 file by its extension
// (".s1p", ".s2p", ".s4p": the letter before the digits may be any, the
// digits are the ports); a version 2.0 file says it with [Number of Ports],
// and an extension of that form must then agree.
LoadReading ReadTouchstone(std::string_view text, std::string_view fileName, int port);

// Reads a file from disk the same way: a plain file of at most
// MaximumLoadFileBytes, opened without waiting and asked what it is and how
// large before it is read (FileBlocks), so that a pipe or a device at the
// path is refused at once. It is read a block at a time as its lines are
// parsed: a file refused part way is read no further than a block beyond
// the line at fault. A file that cannot be read says why in the
// system's words ("the file cannot be opened (Permission denied)").
LoadReading ReadTouchstoneFile(const std::filesystem::path& file, int port);

// The fewest frequencies of the file a band must hold.
inline constexpr std::size_t MinimumPointsInBand = 5;

// The samples inside F1 to F2, or why the file cannot serve that band: its
// frequencies do not reach from F1 to F2, fewer than MinimumPointsInBand lie
// inside, or the load has no finite impedance at one of them. A frequency
// within 1e-12 of F2 outside an edge, what a unit's conversion rounds, counts
// as on it.
struct BandSamples {
    std::vector<LoadSample> Samples;
    std::optional<LoadDataError> Error;
    bool Ok() const { return !Error; }
};
BandSamples SamplesInBand(const MeasuredLoad& load, double f1GHz, double f2GHz);

}  // namespace zembro
