#pragma once

// Load data for the tests, written apart from the reader: networks whose
// parameters have closed forms, a Touchstone writer for every layout, and the
// measured loads of the refinement tests (a short antenna, a transistor's
// input) with a seeded noise of measurement.

#include <cctype>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "io/touchstone_reader.h"
#include "core/design_request.h"

namespace zembro::testing {

using Complex = std::complex<double>;

inline double OmegaOf(double fGHz) { return 2 * std::numbers::pi * fGHz * 1e9; }

// A star network: port i reaches a common node through the arm impedance
// z_i, the common node reaches ground through z0. Its impedance matrix is
// Z_ij = z0 + delta_ij z_i, a diagonal plus a matrix of one value, whose
// inverse Sherman and Morrison give in closed form, and so its admittance
// and scattering matrices. A one-port with z0 = 0 is any load z_1.
struct StarNetwork {
    std::vector<std::function<Complex(double)>> Arms;
    std::function<Complex(double)> Common = [](double) { return Complex{0, 0}; };

    int Ports() const { return static_cast<int>(Arms.size()); }

    // (L + z0 1 1^T)^-1 for the diagonal L = lambda: lambda_i^-1 delta_ij
    // - z0 / (lambda_i lambda_j (1 + z0 sum 1 / lambda_k)).
    static std::vector<Complex> InverseOfStar(const std::vector<Complex>& lambda, Complex z0) {
        const std::size_t n = lambda.size();
        Complex sum{0, 0};
        for (Complex l : lambda) sum += 1.0 / l;
        const Complex scale = z0 / (1.0 + z0 * sum);
        std::vector<Complex> m(n * n);
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                m[i * n + j] = (i == j ? 1.0 / lambda[i] : Complex{0, 0}) - scale / (lambda[i] * lambda[j]);
            }
        }
        return m;
    }

    std::vector<Complex> Z(double f) const {
        const std::size_t n = Arms.size();
        std::vector<Complex> m(n * n, Common(f));
        for (std::size_t i = 0; i < n; ++i) m[i * n + i] += Arms[i](f);
        return m;
    }
    std::vector<Complex> Y(double f) const {
        std::vector<Complex> lambda;
        for (const auto& arm : Arms) lambda.push_back(arm(f));
        return InverseOfStar(lambda, Common(f));
    }
    // Pseudo-waves with real references R: S = I - 2 R^1/2 (Z + R)^-1 R^1/2.
    std::vector<Complex> S(double f, const std::vector<double>& r) const {
        std::vector<Complex> lambda;
        for (std::size_t i = 0; i < Arms.size(); ++i) lambda.push_back(Arms[i](f) + r[i]);
        std::vector<Complex> m = InverseOfStar(lambda, Common(f));
        const std::size_t n = Arms.size();
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                m[i * n + j] = (i == j ? 1.0 : 0.0) - 2 * std::sqrt(r[i] * r[j]) * m[i * n + j];
            }
        }
        return m;
    }
    // What port k (0-based) sees with every other port j in R_j: its arm, then
    // z0 across the other arms in series with their terminations.
    Complex PortImpedance(double f, int k, const std::vector<double>& r) const {
        const Complex z0 = Common(f);
        Complex others{0, 0};
        for (std::size_t j = 0; j < Arms.size(); ++j) {
            if (static_cast<int>(j) != k) others += 1.0 / (Arms[j](f) + r[j]);
        }
        return Arms[static_cast<std::size_t>(k)](f) + z0 / (1.0 + z0 * others);
    }
};

// A one-port of impedance z(f).
inline StarNetwork OnePort(std::function<Complex(double)> z) {
    StarNetwork n;
    n.Arms.push_back(std::move(z));
    return n;
}

enum class TestMatrixFormat { Full, Lower, Upper };

// How a file is written. Version 1 puts the references on the option line
// (one, or one per port), version 2 in [Reference] over two lines when they
// differ.
struct TouchstoneLayout {
    int Version = 1;
    FrequencyUnit Unit = FrequencyUnit::GHz;
    NetworkParameter Parameter = NetworkParameter::S;
    DataFormat Format = DataFormat::RealImaginary;
    std::vector<double> Reference{50};  // one for every port, or one per port
    TestMatrixFormat Matrix = TestMatrixFormat::Full;
    bool RowByRowTwoPort = false;  // version 2: [Two-Port Data Order] 12_21
    bool Decorated = false;        // comments, blank lines, tabs, plus signs, exponents
    int PairsPerLine = 4;          // version 1, three ports or more
};

inline const char* UnitName(FrequencyUnit u) {
    switch (u) {
    case FrequencyUnit::Hz: return "Hz";
    case FrequencyUnit::KHz: return "kHz";
    case FrequencyUnit::MHz: return "MHz";
    case FrequencyUnit::GHz: return "GHz";
    }
    return "";
}

inline double HertzPerUnit(FrequencyUnit u) {
    switch (u) {
    case FrequencyUnit::Hz: return 1;
    case FrequencyUnit::KHz: return 1e3;
    case FrequencyUnit::MHz: return 1e6;
    case FrequencyUnit::GHz: return 1e9;
    }
    return 1;
}

inline std::string Digits(double v, bool decorated) {
    char text[40];
    if (decorated) {
        std::snprintf(text, sizeof text, v >= 0 ? "+%.16E" : "%.16E", v);
    } else {
        std::snprintf(text, sizeof text, "%.17g", v);
    }
    return text;
}

inline std::vector<double> ReferencesOf(const TouchstoneLayout& layout, int ports) {
    if (layout.Reference.size() == 1) return std::vector<double>(static_cast<std::size_t>(ports), layout.Reference[0]);
    return layout.Reference;
}

// The file's text for the network at the frequencies (GHz).
inline std::string WriteTouchstone(const StarNetwork& network, const TouchstoneLayout& layout,
                                   const std::vector<double>& frequenciesGHz) {
    const int n = network.Ports();
    const std::vector<double> r = ReferencesOf(layout, n);
    const bool d = layout.Decorated;
    const std::string gap = d ? " \t " : " ";
    std::string t;
    if (d) t += "! measured load\n!\n\n";
    if (layout.Version == 2) t += d ? "[Version]  2.0  ! keywords\n" : "[Version] 2.0\n";
    const char* parameter = layout.Parameter == NetworkParameter::S ? "S" : layout.Parameter == NetworkParameter::Y ? "Y" : "Z";
    const char* format = layout.Format == DataFormat::RealImaginary ? "RI" : layout.Format == DataFormat::MagnitudeAngle ? "MA" : "DB";
    // Decorated, the option line is in lower case and starts right after "#".
    std::string options = std::string(UnitName(layout.Unit)) + gap + parameter + gap + format;
    if (layout.Version == 1 || layout.Reference.size() == 1) {
        options += gap + "R";
        const std::vector<double> onLine = layout.Version == 1 ? layout.Reference : std::vector<double>{layout.Reference[0]};
        for (double v : onLine) options += gap + Digits(v, false);
    }
    if (d) {
        for (char& c : options) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    t += (d ? "#" : "# ") + options;
    t += d ? "   ! options\n" : "\n";
    if (layout.Version == 2) {
        t += "[Number of Ports] " + std::to_string(n) + "\n";
        if (n == 2) t += std::string("[Two-Port Data Order] ") + (layout.RowByRowTwoPort ? "12_21" : "21_12") + "\n";
        t += "[Number of Frequencies] " + std::to_string(frequenciesGHz.size()) + "\n";
        if (layout.Reference.size() > 1) {
            t += "[Reference]";
            for (std::size_t i = 0; i < r.size(); ++i) t += (i == r.size() / 2 ? "\n" : " ") + Digits(r[i], false);
            t += "\n";
        }
        if (layout.Matrix != TestMatrixFormat::Full) {
            t += std::string("[Matrix Format] ") + (layout.Matrix == TestMatrixFormat::Lower ? "Lower" : "Upper") + "\n";
        }
        if (d) t += "[Begin Information]\n  made by hand: [Network Data] here is no keyword\n[End Information]\n";
        t += "[Network Data]\n";
    }
    for (double f : frequenciesGHz) {
        std::vector<Complex> m = layout.Parameter == NetworkParameter::S   ? network.S(f, r)
                                 : layout.Parameter == NetworkParameter::Y ? network.Y(f)
                                                                           : network.Z(f);
        // Version 1 normalises Y and Z to the (one) reference.
        if (layout.Version == 1 && layout.Parameter != NetworkParameter::S) {
            for (Complex& p : m) p = layout.Parameter == NetworkParameter::Z ? p / r[0] : p * r[0];
        }
        auto pair = [&](Complex p) {
            double a = p.real(), b = p.imag();
            if (layout.Format != DataFormat::RealImaginary) {
                a = layout.Format == DataFormat::MagnitudeAngle ? std::abs(p) : 20 * std::log10(std::abs(p));
                b = std::arg(p) * 180 / std::numbers::pi;
            }
            return gap + Digits(a, d) + gap + Digits(b, d);
        };
        t += Digits(f * 1e9 / HertzPerUnit(layout.Unit), d);
        auto at = [&](int i, int j) { return m[static_cast<std::size_t>(i * n + j)]; };
        if (n == 2 && layout.Matrix == TestMatrixFormat::Full && !(layout.Version == 2 && layout.RowByRowTwoPort)) {
            t += pair(at(0, 0)) + pair(at(1, 0)) + pair(at(0, 1)) + pair(at(1, 1));
        } else if (n <= 2 && layout.Matrix == TestMatrixFormat::Full) {
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j) t += pair(at(i, j));
            }
        } else {
            for (int i = 0; i < n; ++i) {
                const int from = layout.Matrix == TestMatrixFormat::Upper ? i : 0;
                const int to = layout.Matrix == TestMatrixFormat::Lower ? i : n - 1;
                int onLine = 0;
                for (int j = from; j <= to; ++j) {
                    if (onLine == layout.PairsPerLine) {
                        t += "\n ";
                        onLine = 0;
                    }
                    t += pair(at(i, j));
                    ++onLine;
                }
                if (i + 1 < n) t += d ? "  ! row\n" : "\n";
            }
        }
        t += d ? "  ! data\n" : "\n";
    }
    if (layout.Version == 2) t += "[End]\n";
    return t;
}

// Evenly spaced frequencies from f1 to f2, GHz.
inline std::vector<double> Frequencies(double f1, double f2, int count) {
    std::vector<double> f;
    for (int i = 0; i < count; ++i) f.push_back(f1 + (f2 - f1) * i / (count - 1));
    return f;
}

// The four loads of the automatic absorption, R in ohms, the element in nH or pF.
inline std::function<Complex(double)> ModelLoad(LoadType model, double r, double element) {
    return [=](double f) {
        const double w = OmegaOf(f);
        switch (model) {
        case LoadType::SRL: return Complex{r, w * element * 1e-9};
        case LoadType::SRC: return Complex{r, -1 / (w * element * 1e-12)};
        case LoadType::PRL: return 1.0 / Complex{1 / r, -1 / (w * element * 1e-9)};
        case LoadType::PRC: return 1.0 / Complex{1 / r, w * element * 1e-12};
        }
        return Complex{r, 0};
    };
}

// A short monopole below its first resonance: a loss resistance and a
// radiation resistance rising as the square of the frequency (radiationOhms at
// centreGHz), in series with the antenna's inductance and capacitance, and
// the feed's capacitance across it all.
inline std::function<Complex(double)> ShortAntenna(double lossOhms, double radiationOhms, double centreGHz,
                                                   double nanohenry, double picofarad, double feedPicofarad) {
    return [=](double f) {
        const double w = OmegaOf(f);
        const double x = f / centreGHz;
        const Complex series{lossOhms + radiationOhms * x * x, w * nanohenry * 1e-9 - 1 / (w * picofarad * 1e-12)};
        return 1.0 / (1.0 / series + Complex{0, w * feedPicofarad * 1e-12});
    };
}

// A transistor's input: the gate's resistance, the bond wire's inductance and
// the input capacitance in series, the package's capacitance across them.
inline std::function<Complex(double)> TransistorInput(double ohms, double nanohenry, double picofarad,
                                                      double packagePicofarad) {
    return ShortAntenna(ohms, 0, 1, nanohenry, picofarad, packagePicofarad);
}

// A repeatable noise of measurement: the reflection to 50 ohm disturbed by
// complex Gaussian noise of deviation sigma in each part (splitmix64 and the
// Box-Muller transform, the same numbers on every machine).
class MeasurementNoise {
public:
    explicit MeasurementNoise(std::uint64_t seed) : state_(seed) {}

    std::function<Complex(double)> Disturb(std::function<Complex(double)> load, double sigma) {
        // One disturbance per frequency, drawn as the file is written, in order.
        return [this, load = std::move(load), sigma](double f) {
            const Complex z = load(f);
            const Complex gamma = (z - 50.0) / (z + 50.0) + sigma * Complex{Gaussian(), Gaussian()};
            return 50.0 * (1.0 + gamma) / (1.0 - gamma);
        };
    }

private:
    double Uniform() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return (static_cast<double>(z >> 11) + 0.5) / 9007199254740992.0;
    }
    double Gaussian() {
        if (spare_) {
            spare_ = false;
            return cached_;
        }
        const double radius = std::sqrt(-2 * std::log(Uniform()));
        const double angle = 2 * std::numbers::pi * Uniform();
        cached_ = radius * std::sin(angle);
        spare_ = true;
        return radius * std::cos(angle);
    }
    std::uint64_t state_;
    bool spare_ = false;
    double cached_ = 0;
};

// A one-port file of the load at the frequencies, as the analyser writes it:
// S in RI to 50 ohm, GHz.
inline std::string OnePortFile(const std::function<Complex(double)>& load, const std::vector<double>& frequenciesGHz) {
    std::string t = "# GHz S RI R 50\n";
    for (double f : frequenciesGHz) {
        const Complex z = load(f);  // once per frequency, in order: the noise draws so
        const Complex s = (z - 50.0) / (z + 50.0);
        t += Digits(f, false) + " " + Digits(s.real(), false) + " " + Digits(s.imag(), false) + "\n";
    }
    return t;
}

}  // namespace zembro::testing
