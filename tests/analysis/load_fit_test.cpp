// Fitting the six load models to measured data (the four absorbable loads and
// the series and shunt R-L-C): a load that is exactly a model is found again,
// the choice among the absorbable models follows the source's resistance, a
// fit that cannot serve says why and still carries its values, and an R-L-C
// model is never an analytic design's load.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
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
    LoadModel model;
    double r;   // ohms
    double l;   // nH, where the model has an L
    double c;   // pF, where the model has a C
    TouchstoneLayout layout;
};

// The impedance of the model of a case, written out from its circuit (not by
// ModelImpedance, which FitsRecoverTheirOwnModel checks apart).
Complex CircuitImpedance(const ExactCase& k, double f) {
    const double w = testing::OmegaOf(f);
    const Complex jwl{0, w * k.l * 1e-9};
    const Complex jwc{0, w * k.c * 1e-12};
    switch (k.model) {
    case LoadModel::SRL: return k.r + jwl;
    case LoadModel::SRC: return k.r + 1.0 / jwc;
    case LoadModel::PRL: return 1.0 / (1 / k.r + 1.0 / jwl);
    case LoadModel::PRC: return 1.0 / (1 / k.r + jwc);
    case LoadModel::SRLC: return k.r + jwl + 1.0 / jwc;
    case LoadModel::PRLC: return 1.0 / (1 / k.r + 1.0 / jwl + jwc);
    }
    return 0;
}

// Each model, sampled into files of several layouts over 1.8 to 4.4 GHz and
// fitted over 2 to 4 GHz, is found again: its R, L and C to 1e-9 and no fit
// error to speak of. An absorbable model is the best candidate for a 50 ohm
// source; an R-L-C one describes the load but is never a candidate.
TEST(LoadFit, FindsALoadThatIsExactlyAModel) {
    using F = FrequencyUnit;
    using P = NetworkParameter;
    using D = DataFormat;
    using M = LoadModel;
    const ExactCase cases[] = {
        {M::SRL, 12.5, 1.5, 0, Layout(1, F::MHz, P::S, D::MagnitudeAngle)},
        {M::SRL, 12.5, 1.5, 0, Layout(1, F::GHz, P::Z, D::RealImaginary)},
        {M::SRL, 3.3, 0.4, 0, Layout(2, F::Hz, P::Y, D::DecibelAngle, 75)},
        {M::SRC, 10, 0, 2, Layout(1, F::GHz, P::S, D::DecibelAngle)},
        {M::SRC, 10, 0, 2, Layout(2, F::KHz, P::Z, D::MagnitudeAngle)},
        {M::SRC, 22, 0, 0.7, Layout(1, F::Hz, P::Y, D::RealImaginary, 25)},
        {M::PRL, 150, 5, 0, Layout(1, F::GHz, P::S, D::RealImaginary)},
        {M::PRL, 150, 5, 0, Layout(2, F::MHz, P::S, D::DecibelAngle, 100)},
        {M::PRL, 80, 12, 0, Layout(1, F::KHz, P::Z, D::DecibelAngle)},
        {M::PRC, 120, 0, 0.8, Layout(1, F::GHz, P::Y, D::MagnitudeAngle)},
        {M::PRC, 120, 0, 0.8, Layout(2, F::GHz, P::Z, D::RealImaginary)},
        {M::PRC, 300, 0, 0.25, Layout(1, F::MHz, P::S, D::RealImaginary, 75)},
        // Resonant in the band (about 2.5 and 3.2 GHz), and below it.
        {M::SRLC, 5, 8, 0.5, Layout(1, F::GHz, P::S, D::RealImaginary)},
        {M::SRLC, 20, 2, 2, Layout(2, F::MHz, P::Z, D::MagnitudeAngle)},
        {M::SRLC, 8, 6, 10, Layout(1, F::GHz, P::Y, D::DecibelAngle, 75)},
        {M::PRLC, 200, 5, 0.5, Layout(1, F::GHz, P::S, D::MagnitudeAngle)},
        {M::PRLC, 90, 1.2, 2, Layout(2, F::KHz, P::Y, D::RealImaginary)},
        {M::PRLC, 400, 20, 0.03, Layout(1, F::GHz, P::Z, D::DecibelAngle, 25)},
    };
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(std::string(LoadModelName(c.model)) + " " + std::to_string(c.r) + " ohm, " +
                     std::to_string(c.l) + " nH, " + std::to_string(c.c) + " pF, version " +
                     std::to_string(c.layout.Version));
        const std::string text = WriteTouchstone(OnePort([&](double f) { return CircuitImpedance(c, f); }),
                                                 c.layout, Frequencies(1.8, 4.4, 131));
        const std::vector<LoadSample> band = BandOf(text, 2, 4, c.layout.Version == 2 ? "load.ts" : "load.s1p");
        const LoadFit fit = FitLoadModels(band, 50);
        const LoadModelFit& found = fit.Of(c.model);
        EXPECT_EQ(found.Model, c.model);
        EXPECT_NEAR(found.ResistanceOhms / c.r, 1, 1e-9);
        if (HasInductance(c.model)) {
            EXPECT_NEAR(found.InductanceNh / c.l, 1, 1e-9);
        } else {
            EXPECT_EQ(found.InductanceNh, 0);
        }
        if (HasCapacitance(c.model)) {
            EXPECT_NEAR(found.CapacitancePf / c.c, 1, 1e-9);
        } else {
            EXPECT_EQ(found.CapacitancePf, 0);
        }
        EXPECT_LT(found.FitError, 1e-9);
        if (AbsorbableLoad(c.model)) {
            EXPECT_EQ(found.Standing, FitStanding::Candidate);
            ASSERT_TRUE(fit.Best);
            EXPECT_EQ(*fit.Best, c.model);
        } else {
            EXPECT_EQ(found.Standing, FitStanding::NotAbsorbable);
            EXPECT_EQ(found.Element(), 0);
            EXPECT_NE(fit.Best, c.model);
        }
        // Every model is fitted and carries its numbers, whatever its standing;
        // an R-L-C model is never a candidate.
        for (const LoadModelFit& m : fit.Models) {
            SCOPED_TRACE(LoadModelName(m.Model));
            EXPECT_NE(m.Standing, FitStanding::NotFitted);
            EXPECT_TRUE(std::isfinite(m.ResistanceOhms) && std::isfinite(m.FitError));
            if (!AbsorbableLoad(m.Model)) {
                EXPECT_NE(m.Standing, FitStanding::Candidate);
            }
        }
    }
}

// The four absorbable models are the analytic design's loads, the same in
// name; the two R-L-C models are none of them.
TEST(LoadFit, OnlyTheFourSingleElementModelsAreAbsorbable) {
    const struct {
        LoadModel model;
        std::optional<LoadType> load;
        const char* name;
        bool series, inductance, capacitance;
    } cases[] = {
        {LoadModel::SRL, LoadType::SRL, "SRL", true, true, false},
        {LoadModel::SRC, LoadType::SRC, "SRC", true, false, true},
        {LoadModel::PRL, LoadType::PRL, "PRL", false, true, false},
        {LoadModel::PRC, LoadType::PRC, "PRC", false, false, true},
        {LoadModel::SRLC, std::nullopt, "SRLC", true, true, true},
        {LoadModel::PRLC, std::nullopt, "PRLC", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AbsorbableLoad(c.model), c.load);
        if (c.load) {
            EXPECT_EQ(ModelOfLoad(*c.load), c.model);
            EXPECT_STREQ(LoadModelName(*c.load), c.name);
        }
        EXPECT_STREQ(LoadModelName(c.model), c.name);
        EXPECT_EQ(LoadModelFromName(c.name), c.model);
        EXPECT_EQ(IsSeriesModel(c.model), c.series);
        EXPECT_EQ(HasInductance(c.model), c.inductance);
        EXPECT_EQ(HasCapacitance(c.model), c.capacitance);
    }
    EXPECT_FALSE(LoadModelFromName("RLC"));
    EXPECT_FALSE(LoadModelFromName("srl"));
}

// ModelImpedance and ModelSamples against the circuits: an R-L-C model is its
// R alone at its resonance, 1 / sqrt(L C), and otherwise its circuit; a
// typed model's samples span the band evenly from f1 to f2.
TEST(LoadFit, TheModelsImpedanceIsItsCircuits) {
    using M = LoadModel;
    const ExactCase cases[] = {
        {M::SRL, 12.5, 1.5, 0, {}},   {M::SRC, 10, 0, 2, {}},     {M::PRL, 150, 5, 0, {}},
        {M::PRC, 120, 0, 0.8, {}},    {M::SRLC, 5, 8, 0.5, {}},   {M::PRLC, 200, 5, 0.5, {}},
    };
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(LoadModelName(c.model));
        const std::vector<LoadSample> samples = ModelSamples(c.model, c.r, c.l, c.c, 1.5, 4.5, 7);
        ASSERT_EQ(samples.size(), 7u);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            EXPECT_NEAR(samples[i].FrequencyGHz, 1.5 + 0.5 * static_cast<double>(i), 1e-12);
            const Complex expected = CircuitImpedance(c, samples[i].FrequencyGHz);
            EXPECT_LT(std::abs(samples[i].ImpedanceOhms - expected), 1e-12 * std::abs(expected));
        }
        EXPECT_EQ(ModelFitError(samples, c.model, c.r, c.l, c.c), 0);
        if (!AbsorbableLoad(c.model)) {
            const double resonanceGHz = 1 / (2 * M_PI * std::sqrt(c.l * 1e-9 * c.c * 1e-12)) / 1e9;
            const Complex z = ModelImpedance(c.model, c.r, c.l, c.c, resonanceGHz);
            EXPECT_NEAR(z.real(), c.r, 1e-9 * c.r);
            EXPECT_NEAR(z.imag(), 0, 1e-9 * c.r);
        }
    }
    // At 0 Hz a series C is an open, a shunt L a short.
    EXPECT_TRUE(std::isinf(ModelImpedance(M::SRLC, 5, 8, 0.5, 0).real()));
    EXPECT_EQ(ModelImpedance(M::PRLC, 200, 5, 0.5, 0), Complex(0, 0));
    EXPECT_EQ(ModelImpedance(M::SRL, 12.5, 1.5, 0, 0), Complex(12.5, 0));
    // One point is f1 alone; none below one.
    const std::vector<LoadSample> one = ModelSamples(M::PRC, 120, 0, 0.8, 3, 4, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].FrequencyGHz, 3);
    EXPECT_TRUE(ModelSamples(M::PRC, 120, 0, 0.8, 3, 4, 0).empty());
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
        EXPECT_EQ(*fit.Best, ModelOfLoad(c.chosen));
        for (const LoadModelFit& m : fit.Models) {
            SCOPED_TRACE(LoadModelName(m.Model));
            // Every model with a positive R and element is a candidate exactly
            // when its R lies on its side of the source.
            if (!AbsorbableLoad(m.Model)) {
                EXPECT_NE(m.Standing, FitStanding::Candidate);
                continue;
            }
            if (m.Standing == FitStanding::ElementNotPositive || m.Standing == FitStanding::Meaningless) continue;
            const bool rightSide = IsSeriesModel(m.Model) ? m.ResistanceOhms < c.source : m.ResistanceOhms > c.source;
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
    // No samples: nothing is fitted.
    std::vector<LoadSample> inductive;
    for (double f : Frequencies(2, 4, 41)) inductive.push_back({f, ModelLoad(LoadType::SRL, 12.5, 1.5)(f), 0});
    for (const LoadModelFit& m : FitLoadModels({}, 50).Models) {
        EXPECT_EQ(m.Standing, FitStanding::NotFitted);
        EXPECT_TRUE(std::isinf(m.FitError));
    }
    const LoadFit fit = FitLoadModels(inductive, 50);
    EXPECT_EQ(fit.Of(LoadType::SRC).Standing, FitStanding::ElementNotPositive);
    EXPECT_EQ(fit.Of(LoadType::PRC).Standing, FitStanding::ElementNotPositive);
    EXPECT_EQ(FitStandingText(fit.Of(LoadType::SRC), 50), "the fitted capacitance is not positive");
    EXPECT_EQ(FitStandingText(fit.Of(LoadType::SRL), 50), "");
    const LoadFit small = FitLoadModels(inductive, 10);
    EXPECT_EQ(FitStandingText(small.Of(LoadType::SRL), 10), "R 12.5 ohm is not below the source's 10 ohm");

    // A series resonance in the band: no single element describes it, the
    // series R-L-C does, and no analytic design absorbs that. Each poor fit
    // still has its values and its error.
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
    EXPECT_GT(none.Of(LoadType::SRL).ResistanceOhms, 0);
    EXPECT_GT(none.Of(LoadType::SRL).InductanceNh, 0);
    for (LoadType load : {LoadType::SRL, LoadType::SRC, LoadType::PRL, LoadType::PRC}) {
        SCOPED_TRACE(LoadModelName(load));
        const LoadModelFit& m = none.Of(load);
        EXPECT_NE(m.Standing, FitStanding::NotFitted);
        EXPECT_TRUE(std::isfinite(m.ResistanceOhms) && m.ResistanceOhms != 0);
        EXPECT_TRUE(std::isfinite(m.Element()) && m.Element() != 0);
        EXPECT_GT(m.FitError, MeaningfulFitError);
        EXPECT_TRUE(std::isfinite(m.FitError));
    }
    const LoadModelFit& series = none.Of(LoadModel::SRLC);
    EXPECT_EQ(series.Standing, FitStanding::NotAbsorbable);
    EXPECT_NEAR(series.ResistanceOhms, 5, 1e-9);
    EXPECT_NEAR(series.InductanceNh, 8, 1e-9);
    EXPECT_NEAR(series.CapacitancePf, 0.5, 1e-12);
    EXPECT_EQ(FitStandingText(series, 50), "no analytic design absorbs a series R-L-C load");
    EXPECT_EQ(FitValuesText(series).rfind("R 5 ohm, L 8 nH, C 0.5 pF, fit error ", 0), 0u) << FitValuesText(series);

    // A band from DC: a series C and a shunt L have no finite immittance
    // there. They are fitted over the rest, and open or short against the
    // load's 12.5 ohm at DC they reflect all: a fit error of 1.
    std::vector<LoadSample> fromDc = inductive;
    fromDc.insert(fromDc.begin(), LoadSample{0, Complex{12.5, 0}, 0});
    const LoadFit dc = FitLoadModels(fromDc, 50);
    for (LoadModel model : {LoadModel::SRC, LoadModel::PRL, LoadModel::SRLC, LoadModel::PRLC}) {
        SCOPED_TRACE(LoadModelName(model));
        const LoadModelFit& m = dc.Of(model);
        EXPECT_NE(m.Standing, FitStanding::NotFitted);
        EXPECT_NE(m.Standing, FitStanding::Candidate);
        EXPECT_NE(m.Standing, FitStanding::NotAbsorbable);
        EXPECT_EQ(m.FitError, 1);
        EXPECT_TRUE(std::isfinite(m.ResistanceOhms));
    }
    // The shunt R-L of the inductive load is near it in the band: its values are the
    // band's, its standing the fit error's.
    EXPECT_EQ(dc.Of(LoadType::PRL).Standing, FitStanding::Meaningless);
    EXPECT_GT(dc.Of(LoadType::PRL).InductanceNh, 0);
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
    EXPECT_EQ(*fit.Best, LoadModel::PRC);
    EXPECT_NEAR(fit.Of(LoadType::PRC).ResistanceOhms / 120, 1, 0.01);
    EXPECT_NEAR(fit.Of(LoadType::PRC).Element() / 0.8, 1, 0.01);
    EXPECT_GT(fit.Of(LoadType::PRC).FitError, 0.001);
    EXPECT_LT(fit.Of(LoadType::PRC).FitError, 0.02);
}

}  // namespace
}  // namespace zembro
