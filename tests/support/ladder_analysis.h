#pragma once

// An analysis of a lumped LC ladder between two resistive terminations, kept
// apart from the synthesis: each branch is a 2x2 chain (ABCD) matrix, the
// ladder is their product, and the transducer gain follows from the chain
// matrix and the terminations. Nothing here reads the engine's arrays except
// as plain numbers.

#include <cmath>
#include <complex>
#include <numbers>
#include <span>
#include <stdexcept>
#include <vector>

#include "core/design_state.h"
#include "core/design_request.h"
#include "core/network.h"
#include "report/design_report.h"

namespace zembro::testing {

using Complex = std::complex<double>;

// The chain matrix [A B; C D] of a two-port: V1 = A V2 + B I2, I1 = C V2 + D I2,
// with I2 leaving port 2 towards the load.
struct ChainMatrix {
    Complex A{1, 0};
    Complex B{0, 0};
    Complex C{0, 0};
    Complex D{1, 0};

    // This two-port followed by `next` (towards the load).
    ChainMatrix Then(const ChainMatrix& next) const {
        return {A * next.A + B * next.C, A * next.B + B * next.D,
                C * next.A + D * next.C, C * next.B + D * next.D};
    }
};

// A series impedance z in the line: [1 z; 0 1].
inline ChainMatrix SeriesBranch(Complex z) { return {Complex{1, 0}, z, Complex{0, 0}, Complex{1, 0}}; }

// A shunt admittance y across the line: [1 0; y 1].
inline ChainMatrix ShuntBranch(Complex y) { return {Complex{1, 0}, Complex{0, 0}, y, Complex{1, 0}}; }

// What the terminated ladder passes and reflects at one frequency.
struct LadderResponse {
    // |S21|^2 = 4 Rs Rl / |A Rl + B + C Rs Rl + D Rs|^2: the power reaching the
    // load as a fraction of the source's available power.
    double Gain;
    // 1 / Gain - 1, the ratio of reflected to transmitted power. For a lossless
    // ladder (A, D real, B, C imaginary, AD - BC = 1) it equals
    // (|A Rl - D Rs|^2 + |B - C Rs Rl|^2) / (4 Rs Rl), which keeps its relative
    // precision where the gain is within rounding of 1.
    double Loss;
};

// The chain matrix between a source of resistance rs and a load of resistance rl.
inline LadderResponse Terminate(const ChainMatrix& m, double rs, double rl) {
    const Complex denominator = m.A * rl + m.B + m.C * (rs * rl) + m.D * rs;
    const Complex mismatch = m.A * rl - m.D * rs;
    const Complex reactive = m.B - m.C * (rs * rl);
    const double gain = 4 * rs * rl / std::norm(denominator);
    const double loss = (std::norm(mismatch) + std::norm(reactive)) / (4 * rs * rl);
    return {gain, loss};
}

// The normalised quasi-lowpass ladder g[0..N+1] at normalised angular frequency
// w: g[0] the source resistance, odd k a series inductance g[k], even k a shunt
// capacitance g[k], g[N+1] the load resistance.
inline LadderResponse NormalisedLowpassResponse(std::span<const double> g, int order, double w) {
    if (order < 1 || g.size() < static_cast<std::size_t>(order) + 2) {
        throw std::invalid_argument("element values do not hold the order's branches");
    }
    ChainMatrix m;
    for (int k = 1; k <= order; ++k) {
        const Complex jwg{0, w * g[static_cast<std::size_t>(k)]};
        m = m.Then(k % 2 == 1 ? SeriesBranch(jwg) : ShuntBranch(jwg));
    }
    return Terminate(m, g[0], g[static_cast<std::size_t>(order) + 1]);
}

// A listed ladder in nH and pF at frequency fMHz between rLow (at the first
// element) and rHigh ohms. The listing alternates series, shunt, series, ...
// from the low-impedance end; the element kind gives its reactance. fMHz must
// be above 0 when a capacitor is in series or an inductor in shunt.
inline LadderResponse PhysicalLadderResponse(const std::vector<Branch>& elements, double rLow,
                                             double rHigh, double fMHz) {
    const double omega = 2 * std::numbers::pi * fMHz * 1e6;  // rad/s
    ChainMatrix m;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Branch& e = elements[i];
        Complex immittance;
        if (e.Kind == 'L') {
            const double henry = e.Value * 1e-9;
            // Series: impedance j omega L; shunt: admittance 1 / (j omega L).
            immittance = i % 2 == 0 ? Complex{0, omega * henry} : Complex{0, -1 / (omega * henry)};
        } else if (e.Kind == 'C') {
            const double farad = e.Value * 1e-12;
            // Series: impedance 1 / (j omega C); shunt: admittance j omega C.
            immittance = i % 2 == 0 ? Complex{0, -1 / (omega * farad)} : Complex{0, omega * farad};
        } else {
            throw std::invalid_argument("an element is neither L nor C");
        }
        m = m.Then(i % 2 == 0 ? SeriesBranch(immittance) : ShuntBranch(immittance));
    }
    return Terminate(m, rLow, rHigh);
}

// T_n(x) by T0 = 1, T1 = x, T(k+1) = 2x T(k) - T(k-1), for any real x.
inline double ChebyshevT(int n, double x) {
    if (n == 0) return 1;
    double previous = 1;
    double current = x;
    for (int k = 1; k < n; ++k) {
        const double next = 2 * x * current - previous;
        previous = current;
        current = next;
    }
    return current;
}

// The loss function the design promises at normalised frequency w (w = 1 at
// the band centre): offset + EpsilonSq T_n(x)^2 with
// x = (MidNorm^2 - w^2) / HalfSpanSq, which is +1 at the lower and -1 at the
// upper band edge.
inline double DesignedLoss(const DesignState& s, double w, double offset = 0) {
    const double x = (s.MidNorm * s.MidNorm - w * w) / s.HalfSpanSq;
    const double t = ChebyshevT(s.HalfOrder, x);
    return offset + s.EpsilonSq * t * t;
}

// The designed transducer gain 1 / (1 + offset + EpsilonSq T_n(x)^2).
inline double DesignedGain(const DesignState& s, double w, double offset = 0) {
    return 1 / (1 + DesignedLoss(s, w, offset));
}

// The normalised frequency at which the quasi-lowpass response equals the
// quasi-highpass one at w: the band maps onto itself, DC onto infinity.
inline double HighpassImage(const DesignState& s, double w) { return s.LowerEdgeNorm * s.UpperEdgeNorm / w; }

}  // namespace zembro::testing
