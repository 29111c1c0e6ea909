#pragma once

#include <array>
#include <string>

namespace zembro {

enum class Topology { QuasiLowpass, QuasiHighpass };

// The absorbed load: series or shunt (parallel) R-L or R-C.
enum class LoadType { SRL, SRC, PRL, PRC };

enum class OffsetUnit { Decibel, Vswr };

enum class DesignMode { NoAbsorption, AutomaticAbsorption, ManualPlacement };

// The largest half order n = N / 2 a design can have (N = 10). The capacities
// of the zero rows, the zero sides and the synthesis arrays derive from it.
inline constexpr int MaximumHalfOrder = 5;

// The user's inputs as they stand in the windows when a Calculate starts.
// Numeric inputs stay the raw texts typed: the report prints them verbatim.
struct DesignRequest {
    std::string LowerFreqText;    // F1, GHz
    std::string UpperFreqText;    // F2, GHz
    std::string HighZText;        // high-impedance termination, ohms
    std::string LowZText;         // low-impedance termination, ohms
    int Order = 2;                // N: 2, 4, 6, 8 or 10
    zembro::Topology Topology = zembro::Topology::QuasiLowpass;
    bool Absorb = false;          // a load is absorbed or zeros placed by hand
    bool AbsorbAutomatic = true;  // the load absorbed by the automatic search
    zembro::LoadType LoadType = zembro::LoadType::SRL;
    std::string LoadElementText;  // nH for SRL/PRL, pF for SRC/PRC
    std::string OffsetText = "0.0";
    zembro::OffsetUnit OffsetUnit = zembro::OffsetUnit::Decibel;
    std::array<bool, MaximumHalfOrder + 1> ZeroRight{};  // index 1..n: reflection zero pair k in the right half plane

    bool operator==(const DesignRequest&) const = default;
};

// The mode follows from the two flags, always tested in this order.
inline DesignMode DecideMode(const DesignRequest& request) {
    if (!request.Absorb) return DesignMode::NoAbsorption;
    if (request.AbsorbAutomatic) return DesignMode::AutomaticAbsorption;
    return DesignMode::ManualPlacement;
}

inline bool IsInductiveLoad(LoadType type) { return type == LoadType::SRL || type == LoadType::PRL; }

// A series load lies in the first branch, on the low-impedance termination; a
// shunt load across the high-impedance termination.
inline bool IsSeriesLoad(LoadType type) { return type == LoadType::SRL || type == LoadType::SRC; }

// The ladder family that absorbs a load: a series L or a shunt C the
// quasi-lowpass ladder, a series C or a shunt L the quasi-highpass one.
inline Topology FamilyOfLoad(LoadType type) {
    return type == LoadType::SRC || type == LoadType::PRL ? Topology::QuasiHighpass : Topology::QuasiLowpass;
}

}  // namespace zembro
