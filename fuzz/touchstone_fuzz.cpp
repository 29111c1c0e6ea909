// Load data from arbitrary bytes: the first byte picks the file's name (and
// so a version 1 file's ports) and the port, the rest is the file's text. The
// reader must return, and what it returns must hold: a refusal names a line
// of the file (or 0) in a message of one line and a few words; a reading has increasing
// frequencies on increasing lines of the file, at most MaximumLoadFrequencies
// of them. The band samples and the four fits of a reading must hold too:
// samples inside the band, a candidate with a positive R and element on its
// side of the source and a fit error within MeaningfulFitError.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "analysis/measured/load_fit.h"
#include "io/touchstone_reader.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "invariant: %s: %s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size == 0) return 0;
    static const char* const names[] = {"load.s1p", "amp.s2p", "tee.s3p", "quad.s4p", "load.ts", "load.txt", "a.s0p", "b.s99p"};
    const std::string_view name = names[bytes[0] & 7];
    const int port = 1 + ((bytes[0] >> 3) & 3);
    const std::string_view text(reinterpret_cast<const char*>(bytes + 1), size - 1);
    const zembro::LoadReading reading = zembro::ReadTouchstone(text, name, port);

    int lines = 1;
    for (char c : text) lines += c == '\n' || c == '\r';
    if (!reading.Ok()) {
        const zembro::LoadDataError& e = *reading.Error;
        if (e.Line < 0 || e.Line > lines) Fail("a refusal's line lies outside the file", e.Text());
        if (e.Message.empty() || e.Message.find_first_of("\r\n") != std::string::npos) {
            Fail("a refusal's message is not one line", e.Text());
        }
        // A message quotes at most the start of a token: it never grows with the file.
        if (e.Message.size() > 200) Fail("a refusal's message of the file's length", e.Text().substr(0, 200));
        return 0;
    }
    const zembro::MeasuredLoad& load = reading.Load;
    if (load.Samples.empty() || load.Samples.size() > zembro::MaximumLoadFrequencies) Fail("samples", "count");
    for (std::size_t i = 0; i < load.Samples.size(); ++i) {
        const zembro::LoadSample& s = load.Samples[i];
        if (!(s.FrequencyGHz >= 0) || !std::isfinite(s.FrequencyGHz)) Fail("a frequency", std::to_string(s.FrequencyGHz));
        if (s.Line < 1 || s.Line > lines) Fail("a sample's line", std::to_string(s.Line));
        if (i > 0 && !(s.FrequencyGHz > load.Samples[i - 1].FrequencyGHz && s.Line > load.Samples[i - 1].Line)) {
            Fail("the samples do not increase", std::to_string(s.Line));
        }
    }
    if (static_cast<int>(load.Options.ReferenceOhms.size()) != load.Options.Ports) Fail("references", "count");

    // The band of the file's middle half, a source of 50 ohm.
    const double f1 = load.Samples.front().FrequencyGHz;
    const double f2 = load.Samples.back().FrequencyGHz;
    const zembro::BandSamples band = zembro::SamplesInBand(load, f1 + (f2 - f1) / 4, f2 - (f2 - f1) / 4);
    if (!band.Ok()) return 0;
    for (const zembro::LoadSample& s : band.Samples) {
        if (!std::isfinite(s.ImpedanceOhms.real()) || !std::isfinite(s.ImpedanceOhms.imag())) Fail("a band sample", "not finite");
    }
    const zembro::LoadFit fit = zembro::FitLoadModels(band.Samples, 50);
    for (const zembro::LoadModelFit& m : fit.Models) {
        if (m.Standing != zembro::FitStanding::Candidate) continue;
        const bool side = zembro::IsSeriesModel(m.Model) ? m.ResistanceOhms < 50 : m.ResistanceOhms > 50;
        if (!zembro::AbsorbableLoad(m.Model) || !(m.ResistanceOhms > 0) || !(m.Element() > 0) || !side ||
            !(m.FitError <= zembro::MeaningfulFitError)) {
            Fail("a candidate that cannot be one", zembro::LoadModelName(m.Model));
        }
    }
    if (fit.Best && fit.Of(*fit.Best).Standing != zembro::FitStanding::Candidate) Fail("the best fit", "no candidate");
    return 0;
}
