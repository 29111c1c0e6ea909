#include <gtest/gtest.h>


#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/number_parsing.h"
#include "core/response_parameters.h"
#include "report/design_report.h"
#include "support/designs.h"
#include "support/significant_digits.h"
#include "support/test_doubles.h"

namespace zembro {
namespace {

using testing::DesignRun;
using testing::HoldsNonNumber;
using testing::Request;

// Inputs outside what can be designed: the run stops before any synthesis,
// says what is wrong on the status line and in the report file after its
// header, lists nothing, and prints no "nan" or "inf".
TEST(Calculate, InputsOutsideTheDomainAreRefusedWithAClearMessage) {
    struct Case {
        DesignRequest request;
        Outcome outcome;
        const char* status;
    };
    const Case cases[] = {
        {Request("4", "2", "50", "12.5", 4), Outcome::BandInverted, "F2 MUST BE ABOVE F1"},
        {Request("2", "2", "50", "12.5", 4), Outcome::BandInverted, "F2 MUST BE ABOVE F1"},
        {Request("", "", "50", "12.5", 2), Outcome::BandInverted, "F2 MUST BE ABOVE F1"},
        {Request("-1", "2", "50", "12.5", 2), Outcome::BandEdgeNegative, "BAND EDGE IS NEGATIVE"},
        {Request("1", "1e999", "50", "12.5", 2), Outcome::BandEdgeBeyondRange, "BAND EDGE BEYOND RANGE"},
        {Request("0", "2", "50", "12.5", 2, Topology::QuasiHighpass), Outcome::HighpassLowerEdgeZero,
         "QUASI-HP NEEDS F1 ABOVE 0"},
        {Request("2", "4", "50", "", 2), Outcome::TerminationNotPositive, "PORT Z MUST BE ABOVE 0"},
        {Request("2", "4", "-50", "12.5", 2), Outcome::TerminationNotPositive, "PORT Z MUST BE ABOVE 0"},
        {Request("2", "4", "1E999", "12.5", 2), Outcome::TerminationBeyondRange, "TERMINATION BEYOND RANGE"},
        {Request("2", "4", "50", "50.0", 2), Outcome::TerminationsEqual, "HIGH Z MUST NOT EQUAL LOW Z"},
        {Request("2", "4", "12.5", "50", 2), Outcome::TerminationsSwapped, "HIGH Z MUST BE ABOVE LOW Z"},
        {Request("2", "4", "50", "12.5", 3), Outcome::NetworkOrderNotOffered, "ORDER MUST BE 2, 4, 6, 8 OR 10"},
        // Finite inputs whose parameters overflow a double.
        {Request("1e300", "1.7e308", "50", "12.5", 2), Outcome::BeyondPrecision,
         "BEYOND AVAILABLE PRECISION"},
        {Request("2", "4", "1e300", "1e-300", 4), Outcome::BeyondPrecision, "BEYOND AVAILABLE PRECISION"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("F1 \"" + c.request.LowerFreqText + "\" F2 \"" + c.request.UpperFreqText + "\" high \"" +
                     c.request.HighZText + "\" low \"" + c.request.LowZText + "\"");
        DesignRun run(c.request);
        EXPECT_EQ(run.Result.Outcome, c.outcome);
        EXPECT_EQ(run.View.Status, c.status);
        EXPECT_TRUE(run.View.Panel.empty());
        EXPECT_TRUE(run.Result.ReportWritten);
        const std::string report = run.Report();
        EXPECT_NE(report.find("Low  Z termination =" + c.request.LowZText + " Ohms\r\n\r\n" +
                              std::string(LeftMargin) + "   ***   " +
                              c.status + "   ***\r\n\r\n"),
                  std::string::npos)
            << report;
        EXPECT_EQ(report.find("R="), std::string::npos);
        EXPECT_FALSE(HoldsNonNumber(report));
    }
}

// A band that is finite in every parameter but so narrow or so wide that the
// expansion runs out of precision still never prints a non-positive or
// non-finite element: it is refused, or it is a listed design.
TEST(Calculate, ExtremeButValidInputsGiveADesignOrARefusalNeverNonsense) {
    struct Case {
        DesignRequest request;
        Outcome outcome;
    };
    const Case cases[] = {
        {Request("1", "1.0000001", "50", "12.5", 10), Outcome::Completed},
        {Request("0", "1", "1e6", "1", 10), Outcome::Completed},
        {Request("1e-300", "2e-300", "50", "12.5", 4), Outcome::Completed},
        // The quasi-highpass elements scale with 1 / (F1 F2): beyond a double's range.
        {Request("1e-300", "2e-300", "50", "12.5", 4, Topology::QuasiHighpass), Outcome::BeyondPrecision},
        {Request("1e200", "2e200", "50", "12.5", 4, Topology::QuasiHighpass), Outcome::BeyondPrecision},
        {Request("2", "4", "50.0000000001", "50", 10), Outcome::Completed},
        {Request("0.001", "100", "1e5", "1", 10, Topology::QuasiHighpass), Outcome::Completed},
    };
    for (const Case& c : cases) {
        const DesignRequest& request = c.request;
        SCOPED_TRACE(request.LowerFreqText + " to " + request.UpperFreqText + ", " + request.HighZText + " to " +
                     request.LowZText);
        DesignRun run(request);
        EXPECT_EQ(run.Result.Outcome, c.outcome);
        const std::string report = run.Report();
        EXPECT_FALSE(HoldsNonNumber(report)) << report;
        for (const std::string& line : run.View.Panel) {
            EXPECT_FALSE(HoldsNonNumber(line)) << line;
            EXPECT_EQ(line.find("=-"), std::string::npos) << line;
        }
        if (IsCompleted(run.Result.Outcome)) {
            EXPECT_EQ(run.View.Status, "");
            EXPECT_EQ(run.View.Panel.size(), static_cast<std::size_t>(request.Order + 10));
        } else {
            EXPECT_TRUE(run.View.Panel.empty());
        }
    }
}

// The result carries the design as it was read and ended: the mode, the
// inputs as numbers, the derived band, the ladder that the panel lists and the
// report file's text, which WriteReportFile writes unchanged.
TEST(Calculate, TheResultCarriesTheWholeDesign) {
    testing::TempDir folder;
    DesignResult result = Calculate(Request("2", "4", "50", "12.5", 6));
    EXPECT_EQ(result.Mode, DesignMode::NoAbsorption);
    EXPECT_EQ(result.Outcome, Outcome::Completed);
    EXPECT_EQ(result.Status, "");
    EXPECT_FALSE(result.CorrectedOffsetText);
    EXPECT_EQ(result.Inputs.LowerFreqGHz, 2);
    EXPECT_EQ(result.Inputs.LowZOhms, 12.5);
    EXPECT_EQ(result.State.HalfOrder, 3);
    EXPECT_EQ(result.State.CenterFreqMHz, 3000);
    EXPECT_EQ(result.ElementValues[7], 4);  // the high-impedance termination is the impedance ratio
    ASSERT_EQ(result.Ladder.Branches.size(), 6u);
    EXPECT_EQ(result.Ladder.SourceOhms, 12.5);
    EXPECT_EQ(result.Ladder.LoadOhms, 50);
    // The panel: the low-Z "R=" line, the six elements in their order, the high-Z "R=" line.
    ASSERT_GE(result.Panel.size(), 8u);
    const std::size_t first = result.Panel.size() - 8;
    EXPECT_EQ(result.Panel[first], "R=12.5 Ohm");
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(result.Panel[first + 1 + k].substr(0, 2), std::string(1, result.Ladder.Branches[k].Kind) + "=")
            << result.Panel[first + 1 + k];
    }
    EXPECT_EQ(result.Panel.back(), "R=50 Ohm");
    EXPECT_FALSE(result.ReportWritten);  // nothing is written before WriteReportFile
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "zembro.prt"));
    WriteReportFile(result, folder.Path());
    EXPECT_TRUE(result.ReportWritten);
    EXPECT_EQ(testing::ReadFile(folder.Path() / "zembro.prt"), result.ReportText);
}

TEST(Calculate, TwoRunsOnTheSameRequestGiveTheSameState) {
    DesignRun first(Request("1", "3", "75", "25", 8));
    DesignRun second(Request("1", "3", "75", "25", 8));
    EXPECT_EQ(first.State, second.State);
    EXPECT_EQ(first.View.Panel, second.View.Panel);
    EXPECT_EQ(first.Report(), second.Report());
}

// A report file that cannot be created: the design still shows on the panel
// and the status line says the file was not written.
TEST(Calculate, AReportFileThatCannotBeCreatedIsReportedNotFatal) {
    testing::TempDir folder;
    std::filesystem::create_directory(folder.Path() / "zembro.prt");
    DesignResult result = Calculate(Request("2", "4", "50", "12.5", 4));
    WriteReportFile(result, folder.Path());
    EXPECT_EQ(result.Outcome, Outcome::Completed);
    EXPECT_FALSE(result.ReportWritten);
    EXPECT_EQ(result.Status, ReportNotWrittenStatus);
    EXPECT_EQ(result.Panel.back(), "R=50 Ohm");
}

}  // namespace
}  // namespace zembro

namespace zembro {
namespace {

using testing::AutomaticRequest;
using testing::ManualRequest;

TEST(Calculate, LoadQOfEachLoadTypeAtTheFrequencyOfItsFamily) {
    const struct {
        LoadType load;
        const char* element;
        double loadQ;  // before the search scales it
    } cases[] = {
        {LoadType::SRL, "1", 0.48 * 3.141592653589793},  // w0 L / Rlow
        {LoadType::SRL, "0.1", 0.2},                      // 0.151, raised to the floor
        {LoadType::SRL, "", 0.2},
        {LoadType::PRL, "10", 0.298},                     // Rhigh / (wm L)
        {LoadType::SRC, "1", 4.77},                       // 1 / (wm C Rlow)
        {LoadType::PRC, "1", 0.3 * 3.141592653589793},    // w0 C Rhigh
        {LoadType::PRC, "-2", 0.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.element) + (IsInductiveLoad(c.load) ? " nH" : " pF"));
        DesignRequest request = AutomaticRequest(c.load, c.element);
        request.Absorb = true;
        const DesignState state = PrepareDesign(request).State;
        const double loadQ = state.RequestedLoadQ;
        if (c.loadQ == 0.2 || c.load == LoadType::SRL || c.load == LoadType::PRC) {
            EXPECT_NEAR(loadQ, c.loadQ, 1e-12 * c.loadQ);
        } else {
            EXPECT_TRUE(testing::RoundsTo3(loadQ, c.loadQ));
        }
        EXPECT_EQ(state.AbsorbSign, c.load == LoadType::SRL || c.load == LoadType::SRC ? -1 : 1);
        EXPECT_EQ(IsInductiveLoad(c.load) ? state.AbsorbL : state.AbsorbC, ParseLeadingNumber(c.element));
    }
}

// Each Calculate starts from its request alone: what an earlier design of
// another mode derived is no part of the next one.
TEST(Calculate, EachDesignIsDerivedFromItsRequestAlone) {
    const DesignRequest plain = testing::Request("2", "4", "50", "12.5", 4);
    SynthesisWorkspace ws;
    const DesignResult alone = Calculate(plain, ws);
    Calculate(AutomaticRequest(LoadType::PRC, "1"), ws);
    Calculate(ManualRequest("0.1", 6, {2}), ws);
    const DesignResult afterOthers = Calculate(plain, ws);
    EXPECT_EQ(afterOthers.State, alone.State);
    EXPECT_EQ(afterOthers.State.RequestedLoadQ, 0);
    EXPECT_EQ(afterOthers.Panel, alone.Panel);
    EXPECT_EQ(afterOthers.ReportText, alone.ReportText);
    EXPECT_EQ(afterOthers.Search.PassCount, 0);  // no search of the automatic design's left over
}

// The zero sides of a manual design are the request's rows: pair k on the
// right where ZeroRight[k] is set, every other on the left.
TEST(Calculate, AManualDesignTakesItsZeroSidesFromTheRequest) {
    const struct {
        int order;
        std::vector<int> right;
        std::array<int, MaximumHalfOrder> sides;  // ZeroSide[1..5]
    } cases[] = {
        {6, {2}, {-1, 1, -1, -1, -1}},
        {2, {1}, {1, -1, -1, -1, -1}},
        {10, {1, 4, 5}, {1, -1, -1, 1, 1}},
        {4, {}, {-1, -1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("order " + std::to_string(c.order));
        DesignRequest request = ManualRequest("0.1", c.order);
        for (int k : c.right) request.ZeroRight[static_cast<std::size_t>(k)] = true;
        const DesignResult result = Calculate(request);
        ASSERT_EQ(result.Mode, DesignMode::ManualPlacement);
        for (int k = 1; k <= MaximumHalfOrder; ++k) {
            EXPECT_EQ(result.State.ZeroSide[static_cast<std::size_t>(k)], c.sides[static_cast<std::size_t>(k - 1)])
                << "pair " << k;
        }
    }
}

// The result tells how each text was read as typed: a number and nothing
// else, a number followed by more, or no number at all.
TEST(Calculate, TheResultTellsHowEachTextWasRead) {
    DesignRequest request = AutomaticRequest(LoadType::SRL, "", 4, " 2 ", "4 GHz", "50", "x12.5");
    request.OffsetText = "-1";
    const DesignResult result = Calculate(request);
    const struct {
        const char* name;
        LeadingNumber reading;
        double value;
        bool hasNumber, whole;
    } cases[] = {
        {"F1", result.Readings.LowerFreq, 2, true, true},
        {"F2", result.Readings.UpperFreq, 4, true, false},
        {"high Z", result.Readings.HighZ, 50, true, true},
        {"low Z", result.Readings.LowZ, 0, false, false},
        {"load element", result.Readings.LoadElement, 0, false, false},
        {"offset as typed", result.Readings.Offset, -1, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.reading.Value, c.value);
        EXPECT_EQ(c.reading.HasNumber(), c.hasNumber);
        EXPECT_EQ(c.reading.Whole(), c.whole);
    }
    EXPECT_EQ(result.Inputs.UpperFreqGHz, result.Readings.UpperFreq.Value);
    EXPECT_EQ(result.Inputs.LowZOhms, 0);
}

// A corrected offset comes back as the text that replaced the typed one, in
// the request as designed as well.
TEST(Calculate, ACorrectedOffsetIsPartOfTheResult) {
    const struct {
        const char* typed;
        OffsetUnit unit;
        const char* corrected;  // null: the text stands
    } cases[] = {
        {"-1", OffsetUnit::Decibel, "0.0"},
        {"0.5", OffsetUnit::Vswr, "1.0"},
        {"0.1", OffsetUnit::Decibel, nullptr},
        {"1.2", OffsetUnit::Vswr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const DesignResult result = Calculate(ManualRequest(c.typed, 4, {}, c.unit));
        if (c.corrected == nullptr) {
            EXPECT_FALSE(result.CorrectedOffsetText);
            EXPECT_EQ(result.Request.OffsetText, c.typed);
        } else {
            ASSERT_TRUE(result.CorrectedOffsetText);
            EXPECT_EQ(*result.CorrectedOffsetText, c.corrected);
            EXPECT_EQ(result.Request.OffsetText, c.corrected);
        }
    }
}

TEST(Calculate, AbsorbingModesRefuseInputsOutsideTheirDomain) {
    const struct {
        const char* name;
        DesignRequest request;
        Outcome outcome;
        const char* status;
    } cases[] = {
        {"offset above the mismatch loss", ManualRequest("1.9383"), Outcome::OffsetTooLarge,
         "OFFSET TOO LARGE FOR PORTS"},
        {"VSWR of the terminations", ManualRequest("4", 4, {}, OffsetUnit::Vswr), Outcome::OffsetTooLarge,
         "OFFSET TOO LARGE FOR PORTS"},
        {"offset beyond range", ManualRequest("1e999"), Outcome::OffsetTooLarge,
         "OFFSET TOO LARGE FOR PORTS"},
        {"VSWR beyond range", ManualRequest("1e300", 4, {}, OffsetUnit::Vswr), Outcome::OffsetTooLarge,
         "OFFSET TOO LARGE FOR PORTS"},
        {"equal terminations with an offset", ManualRequest("0.1", 4, {}, OffsetUnit::Decibel, "2", "4", "50", "50"),
         Outcome::TerminationsEqual, "HIGH Z MUST NOT EQUAL LOW Z"},
        {"terminations too close to absorb",
         AutomaticRequest(LoadType::SRL, "1", 4, "2", "4", "51", "50"), Outcome::TerminationsTooClose,
         "PORT Z TOO CLOSE TO ABSORB"},
        {"shunt inductance of 0", AutomaticRequest(LoadType::PRL, "0"), Outcome::LoadElementZero,
         "LOAD ELEMENT CANNOT BE 0"},
        {"series capacitance empty", AutomaticRequest(LoadType::SRC, ""), Outcome::LoadElementZero,
         "LOAD ELEMENT CANNOT BE 0"},
        {"series capacitance -0", AutomaticRequest(LoadType::SRC, "-0"), Outcome::LoadElementZero,
         "LOAD ELEMENT CANNOT BE 0"},
        {"series inductance of -5 nH", AutomaticRequest(LoadType::SRL, "-5"), Outcome::LoadElementNegative,
         "LOAD MUST NOT BE NEGATIVE"},
        {"shunt capacitance of -2 pF", AutomaticRequest(LoadType::PRC, "-2"), Outcome::LoadElementNegative,
         "LOAD MUST NOT BE NEGATIVE"},
        {"series capacitance just below 0", AutomaticRequest(LoadType::SRC, "-4.9e-324"),
         Outcome::LoadElementNegative, "LOAD MUST NOT BE NEGATIVE"},
        {"shunt inductance of -3 nH, highpass",
         AutomaticRequest(LoadType::PRL, "-3", 4, "2", "4", "50", "12.5", Topology::QuasiHighpass),
         Outcome::LoadElementNegative, "LOAD MUST NOT BE NEGATIVE"},
        {"negative beyond range", AutomaticRequest(LoadType::SRL, "-1e999"), Outcome::LoadElementBeyondRange,
         "LOAD ELEMENT BEYOND RANGE"},
        {"series inductance with no low Z", AutomaticRequest(LoadType::SRL, "1", 4, "2", "4", "50", ""),
         Outcome::TerminationNotPositive, "PORT Z MUST BE ABOVE 0"},
        {"element beyond range", AutomaticRequest(LoadType::SRL, "1e999"), Outcome::LoadElementBeyondRange,
         "LOAD ELEMENT BEYOND RANGE"},
        {"load Q beyond range", AutomaticRequest(LoadType::SRC, "1e-320"), Outcome::LoadElementBeyondRange,
         "LOAD ELEMENT BEYOND RANGE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesignRun run(c.request);
        EXPECT_EQ(run.Result.Outcome, c.outcome);
        EXPECT_EQ(run.View.Status, c.status);
        EXPECT_TRUE(run.View.Panel.empty());
        const std::string report = run.Report();
        EXPECT_EQ(report.rfind(std::string(LeftMargin) + "   ZEMBRO IMPEDANCE MATCH\r\n", 0), 0u);  // offset header
        EXPECT_NE(report.find(std::string("***   ") + c.status + "   ***"), std::string::npos);
        EXPECT_FALSE(HoldsNonNumber(report));
    }
    // -0 is 0: a series inductance of -0 divides nothing and is designed from
    // the load Q floor, as 0 is.
    DesignRun zero(AutomaticRequest(LoadType::SRL, "0"));
    DesignRun negativeZero(AutomaticRequest(LoadType::SRL, "-0"));
    EXPECT_EQ(zero.Result.Outcome, Outcome::MinimumQCase);
    EXPECT_EQ(negativeZero.Result.Outcome, Outcome::MinimumQCase);
    EXPECT_EQ(negativeZero.View.Panel, zero.View.Panel);
    // The silent corrections stay silent: an offset below 0 dB, a VSWR below 1.
    DesignRun corrected(ManualRequest("-1"));
    EXPECT_EQ(corrected.Result.Outcome, Outcome::MinimumQCase);
    EXPECT_EQ(corrected.Request.OffsetText, "0.0");
    EXPECT_NE(corrected.Report().find("R=50 Ohm"), std::string::npos);
}

// Right at the mismatch limit the input check and the offset response read
// one expression: an offset whose factor reaches the limit is refused as too
// large, never left for the synthesis to fail on a ripple factor of 0.
TEST(Calculate, AnOffsetRightAtTheMismatchLimitIsTooLarge) {
    int atOrAbove = 0;
    for (const char* high : {"50", "37", "100", "75", "61.3"}) {
        const double r = ParseLeadingNumber(high) / 12.5;
        const double limit = MismatchFactor(r);
        double db = 10 * std::log10(1 + limit);
        for (int up = 0; up < 20; ++up) db = std::nextafter(db, 10.0);
        for (int step = 0; step < 40; ++step, db = std::nextafter(db, 0.0)) {
            char text[64];
            std::snprintf(text, sizeof text, "%.17g", db);
            const double factor = ReadOffset(OffsetUnit::Decibel, ParseLeadingNumber(text)).Factor;
            if (factor < limit) continue;
            ++atOrAbove;
            SCOPED_TRACE(std::string(text) + " dB, high Z " + high);
            DesignRun run(ManualRequest(text, 4, {}, OffsetUnit::Decibel, "2", "4", high, "12.5"));
            EXPECT_EQ(run.Result.Outcome, Outcome::OffsetTooLarge);
        }
    }
    EXPECT_GT(atOrAbove, 5 * 20);  // the scan crossed the limit for every ratio
}

}  // namespace
}  // namespace zembro
