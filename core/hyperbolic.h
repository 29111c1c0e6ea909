#pragma once

namespace zembro {

// The hyperbolic functions by their logarithm and exponential formulas; the
// printed digits of a design depend on these exact forms.
double ArcCosh(double x);  // ln(x + sqrt(x*x - 1)), x >= 1
double ArcSinh(double x);  // ln(x + sqrt(x*x + 1))
double Cosh(double x);     // (e^x + e^-x) / 2
double Sinh(double x);     // (e^x - e^-x) / 2

// 10 / ln 10: turns the natural logarithm of a power ratio into dB.
double DecibelFactor();

}  // namespace zembro
