#pragma once

// The ladders a load is matched with: where their transmission zeros lie.
// A quasi-lowpass ladder (series L, shunt C) has every zero at infinite
// frequency, a quasi-highpass one (series C, shunt L) every zero at DC, a
// band-pass one some at each.

namespace zembro {

enum class LadderFamily { Lowpass, Highpass, Bandpass };

inline constexpr LadderFamily AllLadderFamilies[] = {LadderFamily::Lowpass, LadderFamily::Highpass,
                                                     LadderFamily::Bandpass};

// The family's name as zembro-batch and the JSON spell it.
inline const char* LadderFamilyName(LadderFamily family) {
    switch (family) {
        case LadderFamily::Lowpass: return "lowpass";
        case LadderFamily::Highpass: return "highpass";
        case LadderFamily::Bandpass: return "bandpass";
    }
    return "lowpass";
}

}  // namespace zembro
