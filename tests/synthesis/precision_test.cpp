// The element values of every mode against a reference synthesis in binary128
// (__float128, a 113-bit significand), written here apart from the engine:
// its own root placement, polynomial products and continued fraction, from
// the scalars of the design state the engine was handed (HalfOrder,
// PoleParam, ZeroParam, MidNorm, HalfSpanSq, ZeroSide). Every value must
// agree to 1e-10 relative, the precision the ten printed digits of a large
// element need.

#include <gtest/gtest.h>
#include <quadmath.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/designs.h"
#include "support/test_doubles.h"

namespace zembro {
namespace {

using testing::Band;
using testing::Terminations;

using testing::Request;
using testing::TempDir;

using Quad = __float128;

// ---------------------------------------------------------------------------
// The reference.

// A real polynomial, coefficient i of s^i at [i].
using Polynomial = std::vector<Quad>;

Polynomial TimesQuadratic(const Polynomial& p, Quad linear, Quad constant) {
    Polynomial product(p.size() + 2, 0);
    for (std::size_t i = 0; i < p.size(); ++i) {
        product[i] += constant * p[i];
        product[i + 1] += linear * p[i];
        product[i + 2] += p[i];
    }
    return product;
}

// The loss function offset + EpsilonSq T_n(x)^2 with x = (MidNorm^2 + s^2) /
// HalfSpanSq (x = 1 at the lower band edge, -1 at the upper). The poles are
// the roots of 1 + offset + EpsilonSq T_n(x)^2 = 0 and the reflection zeros
// those of offset + EpsilonSq T_n(x)^2 = 0; with sinh(n t)^2 the constant
// term over EpsilonSq (t = PoleParam and ZeroParam), each is x = cos(theta +
// j t) for an angle theta = (2m - 1) pi / (2n), since T_n(cos u) = cos(n u).
//
// The angle of pair k as the report numbers the zero pairs: for even n, pairs
// 1 .. n/2 lie above the band centre at pi/2 + (2k - 1) pi / (2n) and pairs
// n/2 + 1 .. n below it at the mirrored angles; for odd n pair 1 lies at the
// centre, pi/2, pairs 2 .. (n + 1)/2 above it at pi/2 + (k - 1) pi / n and the
// rest below it. The poles take the same angles.
Quad PairAngle(int n, int k) {
    const Quad pi = 4 * atanq(1);  // pi itself: the design's Pi is its nearest double
    const int h = n / 2;
    if (n % 2 == 0) {
        if (k <= h) return pi / 2 + (2 * k - 1) * pi / (2 * n);
        return pi / 2 - (2 * (k - h) - 1) * pi / (2 * n);
    }
    if (k == 1) return pi / 2;
    if (k <= h + 1) return pi / 2 + (k - 1) * pi / n;
    return pi / 2 - (k - 1 - h) * pi / n;
}

// The principal square root of re + j im.
struct QuadComplex {
    Quad Re;
    Quad Im;
};

QuadComplex SquareRoot(Quad re, Quad im) {
    const Quad modulus = hypotq(re, im);
    if (re >= 0) {
        const Quad r = sqrtq((modulus + re) / 2);
        return {r, im / (2 * r)};
    }
    const Quad i = copysignq(sqrtq((modulus - re) / 2), im);
    return {im / (2 * i), i};
}

// The quadratic factor s^2 - 2 sigma s + sigma^2 + omega^2 of the conjugate
// pair s = sigma +- j omega with s^2 = HalfSpanSq x - MidNorm^2 for
// x = cos(theta + j t), sigma on the side given (-1 left, +1 right).
struct Factor {
    Quad Linear;
    Quad Constant;
};

Factor PairFactor(const DesignState& s, Quad theta, Quad t, int side) {
    const Quad mid = s.MidNorm;
    const Quad halfSpanSq = s.HalfSpanSq;
    const Quad xRe = cosq(theta) * coshq(t);
    const Quad xIm = -sinq(theta) * sinhq(t);
    // s = j sqrt(MidNorm^2 - HalfSpanSq x): its real part is -Im of the root.
    const QuadComplex root = SquareRoot(mid * mid - halfSpanSq * xRe, -halfSpanSq * xIm);
    const Quad sigma = side * fabsq(root.Im);
    return {-2 * sigma, sigma * sigma + root.Re * root.Re};
}

// All 2n partial quotients of (E + F) / (E - F) about s = infinity, each
// division leaving numerator - quotient s denominator with its two leading
// terms dropped (they vanish with every transmission zero at infinity).
std::vector<Quad> ContinuedFraction(const Polynomial& e, const Polynomial& f) {
    const int m = static_cast<int>(e.size()) - 1;
    Polynomial numerator(m + 1);
    Polynomial denominator(m + 1);
    for (int i = 0; i <= m; ++i) {
        numerator[i] = e[i] + f[i];
        denominator[i] = e[i] - f[i];
    }
    std::vector<Quad> quotients(m + 1, 0);
    int top = m;  // the numerator's degree; the denominator's is one less
    for (int v = 1; v <= m; ++v) {
        const Quad q = numerator[top] / denominator[top - 1];
        quotients[v] = q;
        for (int i = 0; i + 1 < top - 1; ++i) numerator[i + 1] -= q * denominator[i];
        numerator[top] = 0;
        numerator[top - 1] = 0;
        std::swap(numerator, denominator);
        top -= 1;
    }
    return quotients;
}

struct ReferenceLadder {
    std::vector<Quad> G;  // [0] = 1, [1..2n] the branches, [2n+1] = Z(0)
    // The largest relative difference between the ladder and the one of the
    // mirrored zeros read end for end: the reference's own precision.
    double MirrorDeviation = 0;
};

ReferenceLadder Reference(const DesignState& s, bool offset) {
    const int n = s.HalfOrder;
    const Quad a = s.PoleParam;
    const Quad b = offset ? Quad{s.ZeroParam} : Quad{0};
    Polynomial e{1};
    Polynomial f{1};
    Polynomial mirrored{1};
    for (int k = 1; k <= n; ++k) {
        const Quad theta = PairAngle(n, k);
        const Factor pole = PairFactor(s, theta, a, -1);
        e = TimesQuadratic(e, pole.Linear, pole.Constant);
        const int side = offset ? s.ZeroSide[static_cast<std::size_t>(k)] : -1;
        const Factor zero = PairFactor(s, theta, b, side);
        f = TimesQuadratic(f, zero.Linear, zero.Constant);
        mirrored = TimesQuadratic(mirrored, -zero.Linear, zero.Constant);
    }
    ReferenceLadder ladder;
    ladder.G = ContinuedFraction(e, f);
    const Quad termination = (e[0] + f[0]) / (e[0] - f[0]);
    ladder.G[0] = 1;
    ladder.G.push_back(termination);

    // Mirrored zeros turn the ladder end for end: its quotient k is branch
    // 2n + 1 - k scaled to a unit termination at the far end (times it for
    // a shunt branch, over it for a series one) and taken as its dual.
    const std::vector<Quad> other = ContinuedFraction(e, mirrored);
    for (int k = 1; k <= 2 * n; ++k) {
        const Quad branch = ladder.G[static_cast<std::size_t>(2 * n + 1 - k)];
        const Quad expected = k % 2 == 1 ? branch * termination : branch / termination;
        ladder.MirrorDeviation =
            std::max(ladder.MirrorDeviation, static_cast<double>(fabsq(other[static_cast<std::size_t>(k)] / expected - 1)));
    }
    return ladder;
}

// ---------------------------------------------------------------------------
// The grid.

constexpr double kTolerance = 1e-10;
// The reference keeps some 20 digits where the engine must keep 10: its two
// expansions meet to 2e-22 at order 10 for ratios to 1e6 and offsets to the
// mismatch loss.
constexpr double kReferenceTolerance = 1e-18;


// F2/F1 = 1.03, 1.05, 1.08 and 1.15 (the narrow bands, where the expansions
// magnify most), 1.5, 2, 9 and 30.
const Band kBands[] = {{"1", "1.03"}, {"1", "1.05"}, {"1", "1.08"}, {"1", "1.15"},
                       {"1", "1.5"},  {"2", "4"},    {"1", "9"},    {"0.1", "3"}};
// Impedance ratios 1.04, 2, 4 and 100.
const Terminations kTerminations[] = {{"50", "48"}, {"50", "25"}, {"50", "12.5"}, {"100", "1"}};
const int kOrders[] = {2, 4, 6, 8, 10};

bool IsNarrow(const Band& band) { return std::stod(band.f2) / std::stod(band.f1) <= 1.15; }

std::string Describe(const Band& band, const Terminations& t, int order) {
    return std::string(band.f1) + "-" + band.f2 + " GHz, " + t.high + "/" + t.low + " ohm, N=" +
           std::to_string(order);
}

// Runs designs one after another in one folder, as the windows do, and holds
// each completed ladder against the reference.
class PrecisionGrid {
public:
    // The design of the request; false when it did not complete.
    bool Check(DesignRequest request, const std::string& name) {
        SCOPED_TRACE(name);
        SynthesisWorkspace ws;
        DesignResult result = Calculate(request, ws);
        WriteReportFile(result, folder_.Path());
        const DesignState& state = result.State;
        if (!IsCompleted(result.Outcome)) return false;
        const int n = state.HalfOrder;
        const ReferenceLadder reference = Reference(state, result.Mode != DesignMode::NoAbsorption);
        EXPECT_LT(reference.MirrorDeviation, kReferenceTolerance) << "the reference itself";
        double deviation = 0;
        int at = 0;
        for (int k = 0; k <= 2 * n + 1; ++k) {
            const Quad exact = reference.G[static_cast<std::size_t>(k)];
            const double d =
                static_cast<double>(fabsq((ws.ElementValues[static_cast<std::size_t>(k)] - exact) / exact));
            if (d > deviation) {
                deviation = d;
                at = k;
            }
        }
        EXPECT_LT(deviation, kTolerance) << "g" << at;
        if (deviation > worst_) {
            worst_ = deviation;
            worstAt_ = name + ", g" + std::to_string(at);
        }
        ++completed_;
        return true;
    }

    int Completed() const { return completed_; }
    void PrintWorst(const char* what) const {
        std::printf("%s: %d designs, largest deviation %.3g (%s)\n", what, completed_, worst_, worstAt_.c_str());
    }

private:
    TempDir folder_;
    int completed_ = 0;
    double worst_ = 0;
    std::string worstAt_;
};

TEST(Precision, BaseModeLaddersAreTheExactLaddersOfTheirState) {
    PrecisionGrid grid;
    for (const Band& band : kBands) {
        for (const Terminations& t : kTerminations) {
            for (int order : kOrders) {
                const std::string name = Describe(band, t, order);
                EXPECT_TRUE(grid.Check(Request(band.f1, band.f2, t.high, t.low, order), name)) << name;
            }
        }
    }
    EXPECT_EQ(grid.Completed(), 160);
    grid.PrintWorst("base mode");
}

// The manual offset as a fraction of the mismatch loss of the terminations,
// in dB as the designer would type it.
std::string OffsetText(const Terminations& t, double fraction) {
    const double r = std::stod(t.high) / std::stod(t.low);
    const double mismatch = (r - 1) * (r - 1) / (4 * r);
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", 10 * std::log10(1 + fraction * mismatch));
    return text;
}

TEST(Precision, ManualPlacementLaddersAreExactForEveryChoiceOfSides) {
    // From practically no offset (the minimum-Q case) to nearly the whole
    // mismatch, where the zeros come close to the poles.
    const double fractions[] = {0.001, 0.3, 0.95};
    PrecisionGrid grid;
    int narrowHighOrder = 0;
    for (const Band& band : kBands) {
        for (const Terminations& t : kTerminations) {
            for (int order : kOrders) {
                const int n = order / 2;
                for (double fraction : fractions) {
                    const std::string offset = OffsetText(t, fraction);
                    for (int sides = 0; sides < (1 << n); ++sides) {
                        DesignRequest request =
                            testing::ManualRequest(offset, order, {}, OffsetUnit::Decibel, band.f1, band.f2, t.high, t.low);
                        for (int k = 1; k <= n; ++k) request.ZeroRight[static_cast<std::size_t>(k)] = (sides >> (k - 1)) & 1;
                        const std::string name =
                            Describe(band, t, order) + ", " + offset + " dB, sides " + std::to_string(sides);
                        if (grid.Check(request, name) && IsNarrow(band) && order >= 8) ++narrowHighOrder;
                    }
                }
            }
        }
    }
    // Every offset lies below the mismatch loss and every ladder is in range:
    // 62 side patterns over the orders, three offsets, 32 bands and ratios.
    EXPECT_EQ(grid.Completed(), 5952);
    EXPECT_EQ(narrowHighOrder, 2304);
    grid.PrintWorst("manual placement");
}

TEST(Precision, AutomaticAbsorptionLaddersAreExactWhereverTheSearchEnds) {
    const LoadType loads[] = {LoadType::SRL, LoadType::SRC, LoadType::PRL, LoadType::PRC};
    const char* elements[] = {"0.1", "0.5", "2", "10"};
    PrecisionGrid grid;
    int narrowHighOrder = 0;
    for (const Band& band : kBands) {
        for (const Terminations& t : kTerminations) {
            for (int order : kOrders) {
                for (LoadType load : loads) {
                    for (const char* element : elements) {
                        const DesignRequest request =
                            testing::AutomaticRequest(load, element, order, band.f1, band.f2, t.high, t.low);
                        const std::string name = Describe(band, t, order) + ", load " +
                                                 std::to_string(static_cast<int>(load)) + " " + element;
                        if (grid.Check(request, name) && IsNarrow(band) && order >= 8) ++narrowHighOrder;
                    }
                }
            }
        }
    }
    // Of the 2560 searches the others end with a Q too large for the band or
    // a ladder out of range.
    EXPECT_EQ(grid.Completed(), 1315);
    EXPECT_EQ(narrowHighOrder, 291);
    grid.PrintWorst("automatic absorption");
}

}  // namespace
}  // namespace zembro
