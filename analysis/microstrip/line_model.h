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

// The T-junction of a stub of width W2 on a main line of widths Wa and Wb
// either side, by Hammerstad's closed form (E. Hammerstad, "Equations for
// microstrip circuit design", Proc. 5th European Microwave Conference, 1975;
// as given by Gupta, Garg, Bahl and Bhartia, "Microstrip Lines and
// Slotlines", 2nd ed., 1996): each line's field taken as a parallel-plate
// line of the width D = eta0 h / (Z0 sqrt(eeff)), its first higher mode
// setting off at fp = 0.4 Z0 / h (GHz, h in mm). Seen from reference planes
// on the stub's centre line (the main arms) and on the main line's centre
// line (the stub), the junction is
// - each main arm's line shorter by its displacement da (db): 0.055 D2
//   Za/Z2 (1 - 2 Za/Z2 (f/fpa)^2);
// - the stub shorter by d2 = sqrt(Da Db) (0.5 - r (0.05 + 0.7 exp(-1.6 r)
//   + 0.25 r q - 0.17 ln r)), r = sqrt(Za Zb) / Z2, q = f^2 / (fpa fpb);
// - an ideal transformer on each main arm of turns ratio squared
//   Ta^2 = 1 - pi (f/fpa)^2 ((Za/Z2)^2 / 12 + (0.5 - d2/Da)^2), and
// - a shunt susceptance Bt at the node, 5.5 (er + 2)/er (da Da / (Ta^2 lambda_a)
//   + db Db / (Tb^2 lambda_b)) / (2 D2 Z2) (1 + 0.9 ln r + 4.5 r q
//   - 4.4 exp(-1.3 r) - 20 (Z2/eta0)^2).
// The form was fitted to junctions of comparable impedances; a stub far
// wider than its main line lies beyond its fits.
struct TeeJunction {
    double MainShiftAMm = 0;  // da
    double MainShiftBMm = 0;  // db
    double StubShiftMm = 0;   // d2
    double TurnsA2 = 1;       // Ta^2, above 0
    double TurnsB2 = 1;       // Tb^2, above 0
    double SusceptanceS = 0;  // Bt
};
TeeJunction MicrostripTee(const Substrate& substrate, double waMm, double wbMm, double stubMm, double frequencyHz);

}  // namespace zembro
