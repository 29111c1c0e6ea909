// Fitting the four absorbable loads to measured data: a load that is exactly
// a model is found again, the choice among the models follows the source's
// resistance, and a fit that cannot serve says why.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/measured/load_fit.h"
#include "io/touchstone_reader.h"
#include "support/load_data.h"

namespace zembro {
namespace {

using testing::Complex;
using testing::Frequencies;
using testing::ModelLoad;
using testing::OnePort;
using testing::TouchstoneLayout;
using testing::WriteTouchstone;

std::vector<LoadSample> BandOf(const std::string& text, double f1, double f2, const char* name = "load.s1p") {
    const LoadReading reading = ReadTouchstone(text, name, 1);
    EXPECT_TRUE(reading.Ok()) << reading.Error->Text();
    const BandSamples band = SamplesInBand(reading.Load, f1, f2);
    EXPECT_TRUE(band.Ok()) << band.Error->Text();
    return band.Samples;
}

TouchstoneLayout Layout(int version, FrequencyUnit unit, NetworkParameter parameter, DataFormat format,
                        double reference = 50) {
    TouchstoneLayout l;
    l.Version = version;
    l.Unit = unit;
    l.Parameter = parameter;
    l.Format = format;
    l.Reference = {reference};
    return l;
}

struct ExactCase {
    LoadType model;
    double r;        // ohms
    double element;  // nH or pF
    TouchstoneLayout layout;
};

// Each model, sampled into files of several layouts over 1.8 to 4.4 GHz and
// fitted over 2 to 4 GHz, is found again: its R and element to 1e-9 and no
// fit error to speak of, and it is the best candidate for a 50 ohm source.
TEST(LoadFit, FindsALoadThatIsExactlyAModel) {
    using F = FrequencyUnit;
    using P = NetworkParameter;
    using D = DataFormat;
    const ExactCase cases[] = {
        {LoadType::SRL, 12.5, 1.5, Layout(1, F::MHz, P::S, D::MagnitudeAngle)},
        {LoadType::SRL, 12.5, 1.5, Layout(1, F::GHz, P::Z, D::RealImaginary)},
        {LoadType::SRL, 3.3, 0.4, Layout(2, F::Hz, P::Y, D::DecibelAngle, 75)},
        {LoadType::SRC, 10, 2, Layout(1, F::GHz, P::S, D::DecibelAngle)},
        {LoadType::SRC, 10, 2, Layout(2, F::KHz, P::Z, D::MagnitudeAngle)},
        {LoadType::SRC, 22, 0.7, Layout(1, F::Hz, P::Y, D::RealImaginary, 25)},
        {LoadType::PRL, 150, 5, Layout(1, F::GHz, P::S, D::RealImaginary)},
        {LoadType::PRL, 150, 5, Layout(2, F::MHz, P::S, D::DecibelAngle, 100)},
        {LoadType::PRL, 80, 12, Layout(1, F::KHz, P::Z, D::DecibelAngle)},
        {LoadType::PRC, 120, 0.8, Layout(1, F::GHz, P::Y, D::MagnitudeAngle)},
        {LoadType::PRC, 120, 0.8, Layout(2, F::GHz, P::Z, D::RealImaginary)},
        {LoadType::PRC, 300, 0.25, Layout(1, F::MHz, P::S, D::RealImaginary, 75)},
    };
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(std::string(LoadModelName(c.model)) + " " + std::to_string(c.r) + " ohm, " +
                     std::to_string(c.element) + ", version " + std::to_string(c.layout.Version));
        const std::string text =
            WriteTouchstone(OnePort(ModelLoad(c.model, c.r, c.element)), c.layout, Frequencies(1.8, 4.4, 131));
        const std::vector<LoadSample> band = BandOf(text, 2, 4, c.layout.Version == 2 ? "load.ts" : "load.s1p");
        const LoadFit fit = FitLoadModels(band, 50);
        const LoadModelFit& found = fit.Of(c.model);
        EXPECT_EQ(found.Model, c.model);
        EXPECT_NEAR(found.ResistanceOhms / c.r, 1, 1e-9);
        EXPECT_NEAR(found.Element() / c.element, 1, 1e-9);
        EXPECT_LT(found.FitError, 1e-9);
        EXPECT_EQ(found.Standing, FitStanding::Candidate);
        ASSERT_TRUE(fit.Best);
        EXPECT_EQ(*fit.Best, c.model);
    }
}

// The fit error is the largest reflection between the load and the model,
// |Zm - Z| / |Zm + conj(Z)|, at whichever sample it is largest.
TEST(LoadFit, TheFitErrorIsTheLargestReflectionBetweenLoadAndModel) {
    const auto model = ModelLoad(LoadType::SRL, 12.5, 1.5);
    std::vector<LoadSample> samples;
    for (double f : Frequencies(2, 4, 21)) samples.push_back({f, model(f), 0});
    EXPECT_LT(ModelFitError(samples, LoadType::SRL, 12.5, 1.5), 1e-15);
    const Complex z = samples[7].ImpedanceOhms;
    samples[7].ImpedanceOhms += Complex{3, -4};
    const double expected = 5 / std::abs(samples[7].ImpedanceOhms + std::conj(z));
    EXPECT_NEAR(ModelFitError(samples, LoadType::SRL, 12.5, 1.5), expected, 1e-15);
    // A model elsewhere: its own reflection against each sample.
    double worst = 0;
    for (const LoadSample& s : samples) {
        const Complex m{20, testing::OmegaOf(s.FrequencyGHz) * 1e-9};
        worst = std::max(worst, std::abs(s.ImpedanceOhms - m) / std::abs(s.ImpedanceOhms + std::conj(m)));
    }
    EXPECT_NEAR(ModelFitError(samples, LoadType::SRL, 20, 1), worst, 1e-15);
}

struct ChoiceCase {
    const char* name;
    LoadType model;
    double r, element;
    double source;
    LoadType chosen;
};

// A series model puts its R at the low-impedance end and a shunt model at the
// high one: which models can be the load depends on the source's resistance,
// and the same data give the series model for one source and the shunt
// model, the same load seen in admittance, for another.
TEST(LoadFit, TheChoiceFollowsTheSourcesResistance) {
    const ChoiceCase cases[] = {
        {"series R-L 12.5 ohm, source 50", LoadType::SRL, 12.5, 1.5, 50, LoadType::SRL},
        {"series R-L 12.5 ohm, source 10", LoadType::SRL, 12.5, 1.5, 10, LoadType::PRL},
        {"series R-C 10 ohm, source 50", LoadType::SRC, 10, 2, 50, LoadType::SRC},
        {"series R-C 10 ohm, source 5", LoadType::SRC, 10, 2, 5, LoadType::PRC},
        {"shunt R-L 150 ohm, source 50", LoadType::PRL, 150, 5, 50, LoadType::PRL},
        {"shunt R-L 150 ohm, source 200", LoadType::PRL, 150, 5, 200, LoadType::SRL},
        {"shunt R-C 120 ohm, source 50", LoadType::PRC, 120, 0.8, 50, LoadType::PRC},
        {"shunt R-C 120 ohm, source 200", LoadType::PRC, 120, 0.8, 200, LoadType::SRC},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        TouchstoneLayout layout;
        const std::string text =
            WriteTouchstone(OnePort(ModelLoad(c.model, c.r, c.element)), layout, Frequencies(2.7, 3.3, 61));
        const LoadFit fit = FitLoadModels(BandOf(text, 2.8, 3.2), c.source);
        ASSERT_TRUE(fit.Best);
        EXPECT_EQ(*fit.Best, c.chosen);
        for (const LoadModelFit& m : fit.Models) {
            SCOPED_TRACE(LoadModelName(m.Model));
            // Every model with a positive R and element is a candidate exactly
            // when its R lies on its side of the source.
            if (m.Standing == FitStanding::ElementNotPositive || m.Standing == FitStanding::Meaningless) continue;
            const bool rightSide = IsSeriesLoad(m.Model) ? m.ResistanceOhms < c.source : m.ResistanceOhms > c.source;
            EXPECT_EQ(m.Standing == FitStanding::Candidate, rightSide);
            EXPECT_EQ(m.Standing == FitStanding::ResistanceOnWrongSide, !rightSide);
        }
        // The chosen model is the candidate nearest the load.
        for (const LoadModelFit& m : fit.Models) {
            if (m.Standing == FitStanding::Candidate) {
                EXPECT_LE(fit.Of(c.chosen).FitError, m.FitError);
            }
        }
    }
}

// What keeps a fit from being the load, said in words.
TEST(LoadFit, SaysWhyAFitCannotBeTheLoad) {
    // An inductive load: the capacitive models' elements come out negative.
    std::vector<LoadSample> inductive;
    for (double f : Frequencies(2, 4, 41)) inductive.push_back({f, ModelLoad(LoadType::SRL, 12.5, 1.5)(f), 0});
    const LoadFit fit = FitLoadModels(inductive, 50);
    EXPECT_EQ(fit.Of(LoadType::SRC).Standing, FitStanding::ElementNotPositive);
    EXPECT_EQ(fit.Of(LoadType::PRC).Standing, FitStanding::ElementNotPositive);
    EXPECT_EQ(FitStandingText(fit.Of(LoadType::SRC), 50), "the fitted capacitance is not positive");
    EXPECT_EQ(FitStandingText(fit.Of(LoadType::SRL), 50), "");
    const LoadFit small = FitLoadModels(inductive, 10);
    EXPECT_EQ(FitStandingText(small.Of(LoadType::SRL), 10), "R 12.5 ohm is not below the source's 10 ohm");

    // A series resonance in the band: no single element describes it.
    std::vector<LoadSample> resonant;
    for (double f : Frequencies(2, 4, 41)) {
        const double w = testing::OmegaOf(f);
        resonant.push_back({f, Complex{5, w * 8e-9 - 1 / (w * 0.5e-12)}, 0});
    }
    const LoadFit none = FitLoadModels(resonant, 50);
    EXPECT_FALSE(none.Best);
    for (const LoadModelFit& m : none.Models) {
        SCOPED_TRACE(LoadModelName(m.Model));
        EXPECT_NE(m.Standing, FitStanding::Candidate);
        if (m.Standing == FitStanding::Meaningless) {
            EXPECT_GT(m.FitError, MeaningfulFitError);
            EXPECT_NE(FitStandingText(m, 50).find("does not describe the load"), std::string::npos);
        }
    }
    EXPECT_EQ(none.Of(LoadType::SRL).Standing, FitStanding::Meaningless);

    // A band from DC: a series C and a shunt L have no finite immittance there.
    std::vector<LoadSample> fromDc = inductive;
    fromDc.insert(fromDc.begin(), LoadSample{0, Complex{12.5, 0}, 0});
    const LoadFit dc = FitLoadModels(fromDc, 50);
    EXPECT_EQ(dc.Of(LoadType::SRC).Standing, FitStanding::NotFitted);
    EXPECT_EQ(dc.Of(LoadType::PRL).Standing, FitStanding::NotFitted);
    EXPECT_EQ(dc.Of(LoadType::SRL).Standing, FitStanding::Candidate);
    EXPECT_NEAR(dc.Of(LoadType::SRL).Element(), 1.5, 1e-12);
}

// Noise in the data moves the fit by about as much as the noise: a reflection
// disturbed by 0.002 leaves R and the element within a percent.
TEST(LoadFit, NoiseMovesTheFitByAboutAsMuch) {
    testing::MeasurementNoise noise(7);
    const std::string text = testing::OnePortFile(noise.Disturb(ModelLoad(LoadType::PRC, 120, 0.8), 0.002),
                                                  Frequencies(2, 4, 201));
    const LoadFit fit = FitLoadModels(BandOf(text, 2, 4), 50);
    ASSERT_TRUE(fit.Best);
    EXPECT_EQ(*fit.Best, LoadType::PRC);
    EXPECT_NEAR(fit.Of(LoadType::PRC).ResistanceOhms / 120, 1, 0.01);
    EXPECT_NEAR(fit.Of(LoadType::PRC).Element() / 0.8, 1, 0.01);
    EXPECT_GT(fit.Of(LoadType::PRC).FitError, 0.001);
    EXPECT_LT(fit.Of(LoadType::PRC).FitError, 0.02);
}

}  // namespace
}  // namespace zembro
