#include "core/hyperbolic.h"

#include <cmath>

namespace zembro {

double ArcCosh(double x) { return std::log(x + std::sqrt(x * x - 1)); }
double ArcSinh(double x) { return std::log(x + std::sqrt(x * x + 1)); }
double Cosh(double x) { return (std::exp(x) + std::exp(-x)) / 2; }
double Sinh(double x) { return (std::exp(x) - std::exp(-x)) / 2; }
double DecibelFactor() { return 10 / std::log(10.0); }

}  // namespace zembro
