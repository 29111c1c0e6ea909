// The measured design in one call: its analytic design is the automatic
// absorption of the fitted model as a user types it, and data or inputs that
// cannot be designed stop it before anything is designed or written.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/number_parsing.h"
#include "design/measured_design.h"
#include "report/design_report.h"
#include "support/designs.h"
#include "support/load_data.h"
#include "support/test_doubles.h"

namespace zembro {
namespace {

using testing::AutomaticRequest;
using testing::DesignRun;
using testing::Frequencies;
using testing::ModelLoad;
using testing::OnePort;
using testing::ReadFile;
using testing::TempDir;
using testing::TouchstoneLayout;
using testing::WriteTouchstone;

MeasuredDesignRequest Inputs(const char* f1, const char* f2, int order, const char* source = "50",
                             std::optional<LoadType> model = std::nullopt) {
    MeasuredDesignRequest r;
    r.Inputs.LowerFreqText = f1;
    r.Inputs.UpperFreqText = f2;
    r.Inputs.Order = order;
    r.Inputs.SourceText = source;
    if (model) r.Inputs.Model = ModelOfLoad(*model);
    // The search beside the analytic design up to the order's size; its own
    // extent and choice are tested with the search.
    r.Search.LargestOrder = order;
    return r;
}

MeasuredDesignRequest NotRefined(MeasuredDesignRequest request) {
    request.Refine = false;
    return request;
}

struct TypedCase {
    LoadType model;
    double r, element;
    const char* rText;        // as a user types them
    const char* elementText;
    int order;
    TouchstoneLayout layout;
};

TouchstoneLayout Layout(FrequencyUnit unit, NetworkParameter parameter, DataFormat format, int version = 1) {
    TouchstoneLayout l;
    l.Version = version;
    l.Unit = unit;
    l.Parameter = parameter;
    l.Format = format;
    return l;
}

// A load that is exactly a model, sampled into a file, is designed exactly as
// the automatic absorption of that model typed by hand: the same request, the
// same report file to the byte, the same panel and status, the same state and
// element values.
// The fitted element is typed as six characters hold it, read back by the
// main window's reading rule within the rounding of its digits.
TEST(MeasuredDesign, TheElementIsTypedAsItsBoxShowsIt) {
    const struct {
        double value;
        const char* typed;
    } cases[] = {
        {1.205231674, "1.2052"}, {120.5231674, "120.52"}, {12345.678, "12346"}, {1.5, "1.5"},
        {0.012345678, "0.0123"}, {1e-5, "1e-05"},       {1.2345678e-5, "1.23e-05"}, {250, "250"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string typed = TypedElementText(c.value);
        EXPECT_EQ(typed, c.typed);
        // Three significant digits at the least: within half a unit of the third.
        EXPECT_NEAR(ParseLeadingNumber(typed), c.value, 5e-3 * c.value);
    }
}

TEST(MeasuredDesign, TheAnalyticDesignIsTheAbsorptionTypedByHand) {
    using F = FrequencyUnit;
    using P = NetworkParameter;
    using D = DataFormat;
    const TypedCase cases[] = {
        {LoadType::SRL, 12.5, 1.5, "12.5", "1.5", 4, Layout(F::MHz, P::S, D::MagnitudeAngle)},
        {LoadType::SRL, 12.5, 1.5, "12.5", "1.5", 10, Layout(F::GHz, P::Z, D::RealImaginary, 2)},
        {LoadType::SRC, 10, 2, "10", "2", 6, Layout(F::Hz, P::Y, D::DecibelAngle)},
        {LoadType::SRC, 10, 2, "10", "2", 10, Layout(F::GHz, P::S, D::RealImaginary)},
        {LoadType::PRL, 150, 5, "150", "5", 4, Layout(F::KHz, P::S, D::DecibelAngle, 2)},
        {LoadType::PRL, 150, 5, "150", "5", 8, Layout(F::GHz, P::Z, D::MagnitudeAngle)},
        {LoadType::PRC, 120, 0.8, "120", "0.8", 6, Layout(F::MHz, P::Y, D::RealImaginary)},
        {LoadType::PRC, 120, 0.8, "120", "0.8", 10, Layout(F::GHz, P::S, D::MagnitudeAngle, 2)},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(std::string(LoadModelName(c.model)) + ", N=" + std::to_string(c.order));
        TempDir folder;
        const std::string text =
            WriteTouchstone(OnePort(ModelLoad(c.model, c.r, c.element)), c.layout, Frequencies(1.8, 4.4, 131));
        const MeasuredDesign d =
            DesignMeasuredLoad(text, c.layout.Version == 2 ? "load.ts" : "load.s1p", Inputs("2", "4", c.order), folder.Path());
        ASSERT_TRUE(d.Ok()) << d.Error->Text();
        EXPECT_EQ(d.Model, ModelOfLoad(c.model));

        const bool series = IsSeriesLoad(c.model);
        const Topology family = c.model == LoadType::SRL || c.model == LoadType::PRC ? Topology::QuasiLowpass
                                                                                     : Topology::QuasiHighpass;
        DesignRun byHand(AutomaticRequest(c.model, c.elementText, c.order, "2", "4", series ? "50" : c.rText,
                                          series ? c.rText : "50", family));
        EXPECT_EQ(d.Request.LowerFreqText, byHand.Request.LowerFreqText);
        EXPECT_EQ(d.Request.UpperFreqText, byHand.Request.UpperFreqText);
        EXPECT_EQ(d.Request.HighZText, byHand.Request.HighZText);
        EXPECT_EQ(d.Request.LowZText, byHand.Request.LowZText);
        EXPECT_EQ(d.Request.Order, byHand.Request.Order);
        EXPECT_EQ(d.Request.Topology, byHand.Request.Topology);
        EXPECT_EQ(d.Request.Absorb, byHand.Request.Absorb);
        EXPECT_EQ(d.Request.AbsorbAutomatic, byHand.Request.AbsorbAutomatic);
        EXPECT_EQ(d.Request.LoadType, byHand.Request.LoadType);
        EXPECT_EQ(d.Request.LoadElementText, byHand.Request.LoadElementText);

        EXPECT_EQ(d.Calculation.Outcome, byHand.Result.Outcome);
        EXPECT_TRUE(IsCompleted(d.Calculation.Outcome));
        EXPECT_TRUE(d.Calculation.ReportWritten);
        EXPECT_EQ(d.State, byHand.State);
        for (int k = 0; k <= c.order + 1; ++k) {
            EXPECT_EQ(d.Workspace.ElementValues[static_cast<std::size_t>(k)],
                      byHand.Workspace.ElementValues[static_cast<std::size_t>(k)]) << "g" << k;
        }
        EXPECT_EQ(d.View.Panel, byHand.View.Panel);
        EXPECT_EQ(d.View.Status, byHand.View.Status);
        EXPECT_EQ(d.ReportFile, folder.Path() / ReportFileName);
        EXPECT_EQ(ReadFile(d.ReportFile), byHand.Report());
    }
}

// A picked model is designed even where another fits better; one that cannot
// be a load of this source is refused.
TEST(MeasuredDesign, TheUsersModelIsDesignedWhenItCanBe) {
    TempDir folder;
    TouchstoneLayout layout;
    const std::string text = WriteTouchstone(OnePort(ModelLoad(LoadType::SRL, 12.5, 1.5)), layout, Frequencies(2.7, 3.3, 61));
    const MeasuredDesign picked = DesignMeasuredLoad(text, "a.s1p", Inputs("2.8", "3.2", 4, "5", LoadType::PRL), folder.Path());
    ASSERT_TRUE(picked.Ok()) << picked.Error->Text();
    EXPECT_EQ(picked.Model, LoadModel::PRL);
    EXPECT_EQ(picked.Request.LoadType, LoadType::PRL);
    EXPECT_EQ(picked.Request.Topology, Topology::QuasiHighpass);
    EXPECT_EQ(picked.Request.LowZText, "5");
    EXPECT_EQ(ParseLeadingNumber(picked.Request.HighZText), std::stod(TypedNumberText(picked.Fit.Of(LoadType::PRL).ResistanceOhms)));

    const MeasuredDesign refused = DesignMeasuredLoad(text, "a.s1p", Inputs("2.8", "3.2", 4, "5", LoadType::SRL), folder.Path());
    ASSERT_FALSE(refused.Ok());
    EXPECT_EQ(refused.Error->Message, "the SRL model cannot be designed: R 12.5 ohm is not below the source's 5 ohm");
    const MeasuredDesign negative = DesignMeasuredLoad(text, "a.s1p", Inputs("2.8", "3.2", 4, "50", LoadType::SRC), folder.Path());
    ASSERT_FALSE(negative.Ok());
    EXPECT_EQ(negative.Error->Message, "the SRC model cannot be designed: the fitted capacitance is not positive");
}

// Whatever stops a measured design before its analytic design leaves the
// report folder as it was: the report file of an earlier design stays.
TEST(MeasuredDesign, DataThatCannotBeDesignedChangeNothing) {
    TempDir folder;
    DesignRun earlier(AutomaticRequest(LoadType::SRL, "1", 4));
    std::filesystem::copy_file(earlier.Folder.Path() / ReportFileName, folder.Path() / ReportFileName);
    const std::string before = ReadFile(folder.Path() / ReportFileName);

    TouchstoneLayout layout;
    const std::string good = WriteTouchstone(OnePort(ModelLoad(LoadType::SRL, 12.5, 1.5)), layout, Frequencies(2, 4, 41));
    const std::string resonant = WriteTouchstone(
        OnePort([](double f) { return testing::Complex{5, testing::OmegaOf(f) * 8e-9 - 1 / (testing::OmegaOf(f) * 0.5e-12)}; }),
        layout, Frequencies(2, 4, 41));
    const struct {
        const char* name;
        std::string text;
        MeasuredDesignRequest inputs;
        int line;
        const char* fragment;
    } cases[] = {
        {"a malformed file", "# GHz S RI\n2 0 0\n3 0 x\n", Inputs("2", "4", 4), 3, "\"x\" is not a number"},
        {"a band the file does not cover", good, Inputs("1", "4", 4), 0, "do not cover the band"},
        {"a band of too few points", good, Inputs("3", "3.1", 4), 0, "fewer than 5"},
        {"a source of no resistance", good, Inputs("2", "4", 4, "0"), 0, "the source's resistance \"0\""},
        {"a load no model describes, not to be refined", resonant, NotRefined(Inputs("2", "4", 4)), 0,
         "no load model suits a source of 50 ohm: SRL, the fit error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MeasuredDesign d = DesignMeasuredLoad(c.text, "load.s1p", c.inputs, folder.Path());
        ASSERT_FALSE(d.Ok());
        EXPECT_EQ(d.Error->Line, c.line);
        EXPECT_NE(d.Error->Message.find(c.fragment), std::string::npos) << d.Error->Text();
        EXPECT_FALSE(d.Match.Analytic);
        EXPECT_TRUE(d.View.Panel.empty());
        EXPECT_EQ(ReadFile(folder.Path() / ReportFileName), before);
    }
}

// A design that stops (the load's Q beyond what the order absorbs) has its
// report, panel and status as always, the limit of its load, and no analytic
// network; the search over the families and orders still matches the load,
// and its chosen route is the network handed on.
TEST(MeasuredDesign, AStoppedDesignListsNoAnalyticNetwork) {
    TempDir folder;
    TouchstoneLayout layout;
    const std::string text = WriteTouchstone(OnePort(ModelLoad(LoadType::PRC, 150, 1)), layout, Frequencies(2, 4, 41));
    const MeasuredDesign d = DesignMeasuredLoad(text, "load.s1p", Inputs("2", "4", 6), folder.Path());
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(d.Calculation.Outcome, Outcome::DesiredQTooLarge);
    EXPECT_EQ(d.View.Status, OutcomeStatus(Outcome::DesiredQTooLarge, DesignMode::AutomaticAbsorption));
    EXPECT_TRUE(std::filesystem::exists(d.ReportFile));
    EXPECT_FALSE(d.Match.Analytic);
    ASSERT_TRUE(d.Match.Limit);
    EXPECT_FALSE(d.Match.Limit->Design);
    EXPECT_NEAR(d.Match.Limit->Bound.Gamma, BodeFanoBound(LoadType::PRC, 150, 1, 2, 4)->Gamma, 1e-12);
    const RouteOutcome* chosen = d.Routes.ChosenRoute();
    ASSERT_NE(chosen, nullptr);
    EXPECT_FALSE(d.Match.Refined);
    ASSERT_TRUE(d.Match.Chosen);
    EXPECT_EQ(d.Match.Chosen->Evaluation.GammaMax, chosen->Network->Evaluation.GammaMax);
    EXPECT_EQ(NetworkToExport(d), &*d.Match.Chosen);
    // No lossless network beats the load's own gain-bandwidth bound.
    EXPECT_GT(d.Match.Chosen->Evaluation.GammaMax, d.Match.Limit->Bound.Gamma);

    const MeasuredDesign kept = DesignMeasuredLoad(text, "load.s1p", NotRefined(Inputs("2", "4", 6)), folder.Path());
    EXPECT_FALSE(kept.Match.Chosen);
    EXPECT_TRUE(kept.Routes.Routes.empty());
    EXPECT_EQ(NetworkToExport(kept), nullptr);
}

// A load that no model describes is matched from its data alone: nothing is
// calculated and no report written, the network handed on is the chosen
// route's, and it matches the load better than leaving it unmatched.
TEST(MeasuredDesign, ALoadNoModelDescribesIsMatchedByTheSearchAlone) {
    TempDir folder;
    TouchstoneLayout layout;
    // A series R-L-C below its resonance, 5 ohm: far from every model against 50 ohm.
    const std::string text = WriteTouchstone(
        OnePort([](double f) { return testing::Complex{5, testing::OmegaOf(f) * 8e-9 - 1 / (testing::OmegaOf(f) * 0.5e-12)}; }),
        layout, Frequencies(2, 4, 41));
    const MeasuredDesign d = DesignMeasuredLoad(text, "load.s1p", Inputs("2", "4", 4), folder.Path());
    ASSERT_TRUE(d.Ok()) << d.Error->Text();
    EXPECT_FALSE(d.ModelFits);
    EXPECT_FALSE(d.Match.Analytic);
    EXPECT_TRUE(d.View.Panel.empty());
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / ReportFileName));
    EXPECT_FALSE(d.Match.Refined);
    ASSERT_TRUE(d.Match.Chosen);
    EXPECT_EQ(NetworkToExport(d), &*d.Match.Chosen);
    const Network unmatched{{}, d.SourceOhms, MatchLoadPortOhms};
    EXPECT_LT(d.Match.Chosen->Evaluation.GammaMax, EvaluateMatch(unmatched, d.BandSamples).GammaMax);
    for (const RouteOutcome& route : d.Routes.Routes) {
        if (route.Network) { EXPECT_LE(std::ssize(route.Network->Network.Branches), route.Order); }
    }
}

// The file read from disk designs as its text does; without refinement the
// analytic network alone is given.
TEST(MeasuredDesign, AFileOnDiskAndTheChoiceNotToRefine) {
    TempDir folder;
    const std::string text = testing::OnePortFile(testing::TransistorInput(8, 0.6, 3, 0.4), Frequencies(1.4, 2.6, 121));
    const std::filesystem::path file = folder.Path() / "gate.s1p";
    std::ofstream(file, std::ios::binary) << text;
    const MeasuredDesign fromDisk = DesignMeasuredLoadFile(file, Inputs("1.5", "2.5", 6), folder.Path());
    const MeasuredDesign fromText = DesignMeasuredLoad(text, "gate.s1p", Inputs("1.5", "2.5", 6), folder.Path());
    ASSERT_TRUE(fromDisk.Ok()) << fromDisk.Error->Text();
    EXPECT_EQ(fromDisk.FileName, file.string());
    EXPECT_EQ(fromDisk.BandSamples.size(), 101u);
    EXPECT_EQ(fromDisk.State, fromText.State);
    ASSERT_TRUE(fromDisk.Match.Refined);
    EXPECT_EQ(fromDisk.Match.Refined->Evaluation.GammaMax, fromText.Match.Refined->Evaluation.GammaMax);

    MeasuredDesignRequest analyticOnly = Inputs("1.5", "2.5", 6);
    analyticOnly.Refine = false;
    const MeasuredDesign analytic = DesignMeasuredLoadFile(file, analyticOnly, folder.Path());
    ASSERT_TRUE(analytic.Match.Analytic);
    EXPECT_FALSE(analytic.Match.Refined);
    EXPECT_EQ(analytic.Match.Analytic->Evaluation.GammaMax, fromDisk.Match.Analytic->Evaluation.GammaMax);
}


// A caller that runs the analytic design itself (as the windows do) gets the
// network matched to the design it made: its Calculate of the wanted request
// matches as the one-call design does, a design of other inputs matches as
// those inputs do, and nothing is asked of it when the design cannot start.
TEST(MeasuredDesign, TheCallersAnalyticDesignIsTheOneMatched) {
    TempDir folder;
    const std::string text = testing::OnePortFile(testing::TransistorInput(8, 0.6, 3, 0.4), Frequencies(1.4, 2.6, 121));
    const std::filesystem::path file = folder.Path() / "gate.s1p";
    std::ofstream(file, std::ios::binary) << text;
    const LoadReading reading = ReadTouchstoneFile(file, 1);
    ASSERT_TRUE(reading.Ok());

    const struct {
        const char* name;
        int designedOrder;  // 0: the wanted request as it is
    } cases[] = {{"the wanted absorption", 0}, {"a lower order than wanted", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MeasuredDesignRequest request = Inputs("1.5", "2.5", 6);
        const MeasuredDesign fitted = FitMeasuredLoad(reading.Load, "gate.s1p", request.Inputs);
        ASSERT_TRUE(fitted.Ok());
        int calls = 0;
        const MeasuredDesign own = DesignMeasuredLoad(reading.Load, "gate.s1p", request, [&](MeasuredDesign& d) {
            ++calls;
            // Asked for the absorption of the fitted model as typed.
            EXPECT_EQ(d.Request.HighZText, fitted.Request.HighZText);
            EXPECT_EQ(d.Request.LowZText, fitted.Request.LowZText);
            EXPECT_EQ(d.Request.LoadElementText, fitted.Request.LoadElementText);
            EXPECT_EQ(d.Request.Order, 6);
            if (c.designedOrder != 0) d.Request.Order = c.designedOrder;
            d.Calculation = Calculate(d.Request, d.Workspace);
            d.State = d.Calculation.State;
        });
        EXPECT_EQ(calls, 1);
        ASSERT_TRUE(own.Ok());
        EXPECT_EQ(own.FileName, "gate.s1p");
        // The load data is known by its absolute path, whatever folder is current later.
        EXPECT_TRUE(own.LoadFile.is_absolute());
        EXPECT_EQ(own.LoadFile, std::filesystem::absolute("gate.s1p"));

        const MeasuredDesign reference = DesignMeasuredLoadFile(
            file, Inputs("1.5", "2.5", c.designedOrder != 0 ? c.designedOrder : 6), folder.Path());
        ASSERT_TRUE(reference.Ok());
        ASSERT_TRUE(own.Match.Analytic && reference.Match.Analytic);
        ASSERT_TRUE(own.Match.Refined && reference.Match.Refined);
        // The same ladder and data through the same arithmetic: equal, not near.
        EXPECT_EQ(own.State, reference.State);
        EXPECT_EQ(own.Match.Analytic->Network.Branches.size(), reference.Match.Analytic->Network.Branches.size());
        EXPECT_EQ(own.Match.Analytic->Evaluation.GammaMax, reference.Match.Analytic->Evaluation.GammaMax);
        EXPECT_EQ(own.Match.Refined->Evaluation.GammaMax, reference.Match.Refined->Evaluation.GammaMax);
    }

    // A band the file does not cover stops it before the analytic design.
    int calls = 0;
    const MeasuredDesign stopped = DesignMeasuredLoad(reading.Load, "gate.s1p", Inputs("4", "5", 6),
                                                      [&](MeasuredDesign&) { ++calls; });
    EXPECT_EQ(calls, 0);
    ASSERT_FALSE(stopped.Ok());
    EXPECT_FALSE(stopped.Match.Analytic);
    EXPECT_FALSE(stopped.Match.Refined);
}

}  // namespace
}  // namespace zembro
