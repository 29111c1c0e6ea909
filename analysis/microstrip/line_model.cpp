#include "analysis/microstrip/line_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zembro {

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double LightSpeed = 299792458.0;           // c, m/s
constexpr double Mu0 = 1.25663706212e-6;             // H/m
constexpr double FreeSpaceImpedance = 376.730313668; // eta0 = mu0 c, ohm

// Kirschning and Jansen's dispersion of the effective permittivity: eeff(f)
// rises from its static value towards er; fn = f h in GHz mm.
double DispersedPermittivity(double u, double er, double eeff0, double fn) {
    const double p1 = 0.27488 + (0.6315 + 0.525 / std::pow(1 + 0.0157 * fn, 20)) * u - 0.065683 * std::exp(-8.7513 * u);
    const double p2 = 0.33622 * (1 - std::exp(-0.03442 * er));
    const double p3 = 0.0363 * std::exp(-4.6 * u) * (1 - std::exp(-std::pow(fn / 38.7, 4.97)));
    const double p4 = 1 + 2.751 * (1 - std::exp(-std::pow(er / 15.916, 8)));
    const double p = p1 * p2 * std::pow((0.1844 + p3 * p4) * fn, 1.5763);
    return er - (er - eeff0) / (1 + p);
}

// Jansen and Kirschning's dispersion of the impedance, from the static values
// and the dispersed permittivity.
double DispersedImpedance(double u, double er, double z0Static, double eeff0, double eefff, double fn) {
    if (fn <= 0) return z0Static;
    const double r1 = 0.03891 * std::pow(er, 1.4);
    const double r2 = 0.267 * std::pow(u, 7);
    const double r3 = 4.766 * std::exp(-3.228 * std::pow(u, 0.641));
    const double r4 = 0.016 + std::pow(0.0514 * er, 4.524);
    const double r5 = std::pow(fn / 28.843, 12);
    const double r6 = 22.2 * std::pow(u, 1.92);
    const double r7 = 1.206 - 0.3144 * std::exp(-r1) * (1 - std::exp(-r2));
    const double r8 = 1 + 1.275 * (1 - std::exp(-0.004625 * r3 * std::pow(er, 1.674) * std::pow(fn / 18.365, 2.745)));
    const double er6 = std::pow(er - 1, 6);
    const double r9 = 5.086 * r4 * r5 / (0.3838 + 0.386 * r4) * std::exp(-r6) / (1 + 1.2992 * r5) * er6 / (1 + 10 * er6);
    const double r10 = 0.00044 * std::pow(er, 2.136) + 0.0184;
    const double x = std::pow(fn / 19.47, 6);
    const double r11 = x / (1 + 0.0962 * x);
    const double r12 = 1 / (1 + 0.00245 * u * u);
    const double r13 = 0.9408 * std::pow(eefff, r8) - 0.9603;
    const double r14 = (0.9408 - r9) * std::pow(eeff0, r8) - 0.9603;
    const double r15 = 0.707 * r10 * std::pow(fn / 12.3, 1.097);
    const double r16 = 1 + 0.0503 * er * er * r11 * (1 - std::exp(-std::pow(u / 15, 6)));
    const double r17 = r7 * (1 - 1.1241 * r12 / r16 * std::exp(-0.026 * std::pow(fn, 1.15656) - r15));
    return z0Static * std::pow(r13 / r14, r17);
}

// The quasi-static line with the strip's thickness: the strip of normalised
// thickness tn = t/h acts as a wider one, by du1 in air and by dur on the
// dielectric.
void StaticLine(double u, double er, double tn, double& z0, double& eeff) {
    double du1 = 0;
    if (tn > 0) {
        const double coth = 1 / std::tanh(std::sqrt(6.517 * u));
        du1 = tn / Pi * std::log(1 + 4 * std::numbers::e / (tn * coth * coth));
    }
    const double dur = 0.5 * (1 + 1 / std::cosh(std::sqrt(er - 1))) * du1;
    const double u1 = u + du1;
    const double ur = u + dur;
    const double eer = StaticEffectivePermittivity(ur, er);
    z0 = AirImpedance(ur) / std::sqrt(eer);
    const double ratio = AirImpedance(u1) / AirImpedance(ur);
    eeff = eer * ratio * ratio;
}

}  // namespace

double AirImpedance(double u) {
    const double f = 6 + (2 * Pi - 6) * std::exp(-std::pow(30.666 / u, 0.7528));
    return FreeSpaceImpedance / (2 * Pi) * std::log(f / u + std::sqrt(1 + 4 / (u * u)));
}

double StaticEffectivePermittivity(double u, double er) {
    const double u4 = u * u * u * u;
    const double a = 1 + std::log((u4 + (u / 52) * (u / 52)) / (u4 + 0.432)) / 49 + std::log(1 + std::pow(u / 18.1, 3)) / 18.7;
    const double b = 0.564 * std::pow((er - 0.9) / (er + 3), 0.053);
    return (er + 1) / 2 + (er - 1) / 2 * std::pow(1 + 10 / u, -a * b);
}

LineProperties MicrostripLine(const Substrate& s, double widthMm, double frequencyHz) {
    const double er = s.RelativePermittivity;
    const double u = widthMm / s.HeightMm;
    const double tn = s.CopperUm / 1000 / s.HeightMm;
    LineProperties line;
    StaticLine(u, er, tn, line.Z0Static, line.EpsEffStatic);
    const double fn = frequencyHz / 1e9 * s.HeightMm;  // GHz mm
    line.EpsEff = fn > 0 ? DispersedPermittivity(u, er, line.EpsEffStatic, fn) : line.EpsEffStatic;
    line.Z0 = DispersedImpedance(u, er, line.Z0Static, line.EpsEffStatic, line.EpsEff, fn);
    if (frequencyHz > 0) {
        // The skin effect's surface resistance on a smooth strip, the current
        // crowding at the strip's edges (K_i) raising it on narrow lines.
        const double rs = std::sqrt(Pi * frequencyHz * Mu0 / s.Conductivity);
        const double ki = std::exp(-1.2 * std::pow(line.Z0 / FreeSpaceImpedance, 0.7));
        line.ConductorLoss = rs / (line.Z0 * widthMm / 1000) * ki;
        // The dielectric's loss weighted by the part of the field it holds.
        const double filling = er > 1 ? (line.EpsEff - 1) / (er - 1) : 1;
        line.DielectricLoss = Pi * frequencyHz / LightSpeed * er * filling / std::sqrt(line.EpsEff) * s.LossTangent;
    }
    const double beta = 2 * Pi * frequencyHz * std::sqrt(line.EpsEff) / LightSpeed;
    line.Propagation = {line.ConductorLoss + line.DielectricLoss, beta};
    return line;
}

std::optional<double> WidthForImpedance(const Substrate& s, double z0Ohm, double frequencyHz) {
    // The impedance falls as the width grows.
    double narrow = 1e-4 * s.HeightMm;
    double wide = 1e3 * s.HeightMm;
    const auto z = [&](double w) { return MicrostripLine(s, w, frequencyHz).Z0; };
    if (!(z(narrow) >= z0Ohm && z(wide) <= z0Ohm)) return std::nullopt;
    for (int k = 0; k < 200; ++k) {
        const double mid = std::sqrt(narrow * wide);
        if (!(mid > narrow && mid < wide)) break;
        (z(mid) > z0Ohm ? narrow : wide) = mid;
    }
    return std::sqrt(narrow * wide);
}

double OpenEndExtensionMm(const Substrate& s, double widthMm, double frequencyHz) {
    const double er = s.RelativePermittivity;
    const double u = widthMm / s.HeightMm;
    const double eeff = MicrostripLine(s, widthMm, frequencyHz).EpsEff;
    const double e81 = std::pow(eeff, 0.81);
    const double u8544 = std::pow(u, 0.8544);
    const double xi1 = 0.434907 * (e81 + 0.26) / (e81 - 0.189) * (u8544 + 0.236) / (u8544 + 0.87);
    const double xi2 = 1 + std::pow(u, 0.371) / (2.358 * er + 1);
    const double xi3 = 1 + 0.5274 * std::atan(0.084 * std::pow(u, 1.9413 / xi2)) / std::pow(eeff, 0.9236);
    const double xi4 = 1 + 0.0377 * std::atan(0.067 * std::pow(u, 1.456)) * (6 - 5 * std::exp(0.036 * (1 - er)));
    const double xi5 = 1 - 0.218 * std::exp(-7.5 * u);
    return s.HeightMm * xi1 * xi3 * xi5 / xi4;
}

double StepExtensionMm(const Substrate& s, double w1Mm, double w2Mm, double frequencyHz) {
    const double wide = std::max(w1Mm, w2Mm);
    const double narrow = std::min(w1Mm, w2Mm);
    return OpenEndExtensionMm(s, wide, frequencyHz) * (1 - narrow / wide);
}

TeeJunction MicrostripTee(const Substrate& s, double waMm, double wbMm, double stubMm, double frequencyHz) {
    // The lines' figures at the frequency; 0 Hz is taken a little above
    // it, where the same figures hold.
    const double f = std::max(frequencyHz, 1.0);
    const LineProperties a = MicrostripLine(s, waMm, f);
    const LineProperties b = MicrostripLine(s, wbMm, f);
    const LineProperties stub = MicrostripLine(s, stubMm, f);
    const double h = s.HeightMm;
    const auto plateWidth = [&](const LineProperties& l) { return FreeSpaceImpedance / l.Z0 * h / std::sqrt(l.EpsEff); };
    const double plateA = plateWidth(a), plateB = plateWidth(b), plateStub = plateWidth(stub);
    const double fpa = 0.4e9 * a.Z0 / h, fpb = 0.4e9 * b.Z0 / h;  // Hz
    const double lambdaA = LightSpeed / std::sqrt(a.EpsEff) / f * 1000;  // mm
    const double lambdaB = LightSpeed / std::sqrt(b.EpsEff) / f * 1000;
    TeeJunction t;
    const double ra = a.Z0 / stub.Z0, rb = b.Z0 / stub.Z0;
    t.MainShiftAMm = 0.055 * plateStub * ra * (1 - 2 * ra * std::pow(f / fpa, 2));
    t.MainShiftBMm = 0.055 * plateStub * rb * (1 - 2 * rb * std::pow(f / fpb, 2));
    const double r = std::sqrt(a.Z0 * b.Z0) / stub.Z0;
    const double q = f * f / (fpa * fpb);
    t.StubShiftMm = std::sqrt(plateA * plateB) * (0.5 - r * (0.05 + 0.7 * std::exp(-1.6 * r) + 0.25 * r * q - 0.17 * std::log(r)));
    // The ratio squared stays above 0 at any frequency: the form's own
    // high-frequency fall would otherwise turn it over.
    constexpr double LeastTurns2 = 1e-6;
    t.TurnsA2 = std::max(LeastTurns2, 1 - Pi * std::pow(f / fpa, 2) * (ra * ra / 12 + std::pow(0.5 - t.StubShiftMm / plateA, 2)));
    t.TurnsB2 = std::max(LeastTurns2, 1 - Pi * std::pow(f / fpb, 2) * (rb * rb / 12 + std::pow(0.5 - t.StubShiftMm / plateB, 2)));
    const double er = s.RelativePermittivity;
    t.SusceptanceS = 5.5 * (er + 2) / er * 0.5 *
                     (t.MainShiftAMm * plateA / (t.TurnsA2 * lambdaA) + t.MainShiftBMm * plateB / (t.TurnsB2 * lambdaB)) /
                     (plateStub * stub.Z0) *
                     (1 + 0.9 * std::log(r) + 4.5 * r * q - 4.4 * std::exp(-1.3 * r) -
                      20 * std::pow(stub.Z0 / FreeSpaceImpedance, 2));
    return t;
}

}  // namespace zembro
