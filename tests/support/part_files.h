#pragma once

// Parts for the tests: an ideal inductor or capacitor written as the
// two-port file of the part in series between two 50 ohm ports, and a
// scratch folder to hold such files.

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace zembro::testing {

// The series impedance of an ideal part: j w L, or 1 / (j w C).
inline std::complex<double> IdealPartOhms(char kind, double value, double fGHz) {
    const double omega = 2 * std::numbers::pi * fGHz * 1e9;
    if (kind == 'L') return {0, omega * value * 1e-9};
    return {0, -1 / (omega * value * 1e-12)};
}

// The Touchstone 1.1 text (GHz, S, RI, R 50) of a series impedance between
// two 50 ohm ports: S11 = S22 = Z / (Z + 100), S21 = S12 = 100 / (Z + 100).
inline std::string SeriesFixtureText(char kind, double value, const std::vector<double>& fGHz) {
    std::string text = "! the part in series between port 1 and port 2\n# GHz S RI R 50\n";
    for (double f : fGHz) {
        const std::complex<double> z = IdealPartOhms(kind, value, f);
        const std::complex<double> s11 = z / (z + 100.0);
        const std::complex<double> s21 = 100.0 / (z + 100.0);
        char line[256];
        std::snprintf(line, sizeof line, "%.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g\n", f, s11.real(),
                      s11.imag(), s21.real(), s21.imag(), s21.real(), s21.imag(), s11.real(), s11.imag());
        text += line;
    }
    return text;
}

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zembro-parts-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    void Write(const std::string& name, const std::string& text) const { std::ofstream(path_ / name) << text; }

private:
    std::filesystem::path path_;
};

}  // namespace zembro::testing
