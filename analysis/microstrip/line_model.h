#pragma once

// A microstrip line on a substrate by the standard closed forms:
// - Hammerstad and Jensen (1980) for the quasi-static impedance and effective
//   permittivity of a strip of width W, with the strip's thickness taken as a
//   wider strip;
// - Kirschning and Jansen (1982) for the effective permittivity's dispersion,
//   Jansen and Kirschning (1983) for the impedance's;
// - the conductor loss of a smooth strip (skin effect, Hammerstad and
//   Jensen's current-crowding factor) and the dielectric loss of the part of
//   the field in the substrate;
// - Kirschning, Jansen and Koster (1981) for the open end's length extension;
// - a step in width as the wider line's open end in part: the wider line
//   lengthened by its open end's extension times (1 - w2/w1), the form the
//   same authors give for the step.
// Widths and lengths in mm, frequencies in Hz, impedances in ohm.

#include <complex>
#include <optional>

#include "analysis/microstrip/substrate.h"

namespace zembro {

struct LineProperties {
    double Z0Static = 0;       // ohm, quasi-static, thickness included
    double EpsEffStatic = 0;   // quasi-static effective permittivity
    double Z0 = 0;             // ohm at the frequency
    double EpsEff = 0;         // at the frequency
    double ConductorLoss = 0;  // alpha_c, Np/m
    double DielectricLoss = 0; // alpha_d, Np/m
    // gamma = alpha + j beta, 1/m, beta = 2 pi f sqrt(eeff) / c.
    std::complex<double> Propagation;
};

// The line of width widthMm (above 0) at frequencyHz (0 or more).
LineProperties MicrostripLine(const Substrate& substrate, double widthMm, double frequencyHz);

// Hammerstad and Jensen's impedance of a zero-thickness strip in air of
// width ratio u = W/h, and its effective permittivity on er, the two parts
// of the quasi-static model (ohm; ratio).
double AirImpedance(double u);
double StaticEffectivePermittivity(double u, double er);

// The width (mm) whose line has impedance z0Ohm at frequencyHz, found by
// bisection on the width to the last digit a double resolves; nothing when
// no width between 1e-4 h and 1e3 h gives it.
std::optional<double> WidthForImpedance(const Substrate& substrate, double z0Ohm, double frequencyHz);

// The open end's fringing field as a length extension, mm: the line behaves
// as if it were this much longer.
double OpenEndExtensionMm(const Substrate& substrate, double widthMm, double frequencyHz);

// A step from the wider width w1 to w2 (mm): the wider line's length
// extension at the step, mm; 0 for equal widths.
double StepExtensionMm(const Substrate& substrate, double w1Mm, double w2Mm, double frequencyHz);

}  // namespace zembro
