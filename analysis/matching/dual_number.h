#pragma once

// A number with its first derivatives by up to DualSlopes variables (forward
// differentiation): what a computation built of + - * / does to the value it
// also does, by the chain rule, to the slopes. In long double, for the
// removals of Darlington's synthesis, which magnify rounding.

#include <array>
#include <cstddef>

namespace zembro {

inline constexpr std::size_t DualSlopes = 13;

struct Dual {
    using Real = long double;
    Real Value = 0;
    std::array<Real, DualSlopes> Slope{};

    Dual() = default;
    Dual(Real value) : Value(value) {}  // a constant: every slope 0
};

inline double ValueOf(double x) { return x; }
inline long double ValueOf(long double x) { return x; }
inline long double ValueOf(const Dual& x) { return x.Value; }

inline Dual operator+(Dual a, const Dual& b) {
    a.Value += b.Value;
    for (std::size_t i = 0; i < DualSlopes; ++i) a.Slope[i] += b.Slope[i];
    return a;
}
inline Dual operator-(Dual a, const Dual& b) {
    a.Value -= b.Value;
    for (std::size_t i = 0; i < DualSlopes; ++i) a.Slope[i] -= b.Slope[i];
    return a;
}
inline Dual operator*(const Dual& a, const Dual& b) {
    Dual c(a.Value * b.Value);
    for (std::size_t i = 0; i < DualSlopes; ++i) c.Slope[i] = a.Slope[i] * b.Value + a.Value * b.Slope[i];
    return c;
}
inline Dual operator/(const Dual& a, const Dual& b) {
    Dual c(a.Value / b.Value);
    for (std::size_t i = 0; i < DualSlopes; ++i) c.Slope[i] = (a.Slope[i] - c.Value * b.Slope[i]) / b.Value;
    return c;
}

}  // namespace zembro
