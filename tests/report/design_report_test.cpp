/*
 * Pins the text that a filter design run produces, both as the report file and as the lines shown
 * on the panel. Most tests build a request from typed strings and pass it through DesignRun, or
 * through Calculate and then WriteReportFile, before reading the result back. Fixture comparisons
 * fix whole reports, while the other tests isolate one rule each: line layout and margin, element
 * values, typed text, and number format. The tests share only the small file helpers, so they can
 * run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "report/design_report.h"
#include "report/format_pattern.h"
#include "support/designs.h"
#include "support/test_doubles.h"

namespace zembro {
namespace {

using testing::DesignRun;
using testing::ReadFile;
using testing::Request;

// Report text holds CR LF line ends and is compared exactly, so fixtures must be stored with those
// bytes; a checkout that converts line ends breaks every comparison.
std::string Fixture(const std::string& name) { return ReadFile(std::string(ZEMBRO_FIXTURES) + "/" + name); }

// Splits on CR LF only and keeps empty lines as empty strings. After the last match start sits
// just past the final CR LF, so it equals the text size only if no unfinished line follows; such a
// tail is reported as a failure and left out of the result.
std::vector<std::string> FileLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "the file ends inside a line";
    return lines;
}

// The second case mixes a leading space and trailing zeros into its inputs, so its fixture also
// depends on how typed text is carried into the report.
TEST(DesignReport, BaseModeReportsMatchTheirFixturesByteForByte) {
    struct Case {
        const char* fixture;
        DesignRequest request;
    };
    const Case cases[] = {
        {"base_lowpass_n4.prt", Request("2", "4", "50", "12.5", 4)},
        {"base_highpass_n10.prt", Request(" 2", "4.0", "100", "50.0", 10, Topology::QuasiHighpass)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        DesignRun run(c.request);
        EXPECT_EQ(run.Report(), Fixture(c.fixture));
    }
}

TEST(DesignReport, AbsorbingModeReportsMatchTheirFixturesByteForByte) {
    struct Case {
        const char* fixture;
        DesignRequest request;
    };
    // The three automatic cases differ only in their last argument, and each has a fixture of its
    // own.
    const Case cases[] = {
        {"automatic_completed.prt", testing::AutomaticRequest(LoadType::SRL, "1")},
        {"automatic_minimum_q.prt", testing::AutomaticRequest(LoadType::SRL, "0.1")},
        {"automatic_q_too_large.prt", testing::AutomaticRequest(LoadType::SRL, "2.5")},
        {"manual_out_of_range.prt", testing::ManualRequest("22", 2, {}, OffsetUnit::Decibel, "1", "9", "1000", "1")},
        {"manual_n6_second_right.prt", [] {
             // The topology is set after construction, and the lambda is called on the spot so
             // that the array can still be initialised in one expression.
             DesignRequest r = testing::ManualRequest("0.1", 6, {2});
             r.Topology = Topology::QuasiHighpass;
             return r;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        DesignRun run(c.request);
        EXPECT_EQ(run.Report(), Fixture(c.fixture));
    }
}

// Every line ends in CR LF; every non-empty line starts with the same margin
// and is on the panel without it, the header and the empty line before the
// parameters excepted.
TEST(DesignReport, FileAndPanelCarryTheSameLinesWithAndWithoutTheMargin) {
    for (int order = 2; order <= 10; order += 2) {
        for (Topology topology : {Topology::QuasiLowpass, Topology::QuasiHighpass}) {
            SCOPED_TRACE("N=" + std::to_string(order));
            DesignRun run(Request("1", "2.5", "75", "50", order, topology));
            const std::vector<std::string> lines = FileLines(run.Report());
            // Header H1-H10, parameters B1-B6, listing L1-L(N+5).
            ASSERT_EQ(lines.size(), 10u + 6u + static_cast<std::size_t>(order + 5));
            for (const std::string& line : lines) {
                if (!line.empty()) {
                    // Searching backwards from position 0 can match only at the start, which makes
                    // this a prefix test.
                    EXPECT_EQ(line.rfind(std::string(LeftMargin), 0), 0u) << line;
                }
            }
            // The panel: B2..B6 and the listing, N element lines between the R= lines.
            const auto& panel = run.View.Panel;
            // A fatal check, because the fixed indexes and the subtraction below rely on this
            // size.
            ASSERT_EQ(panel.size(), 5u + 5u + static_cast<std::size_t>(order));
            for (std::size_t i = 0; i < panel.size(); ++i) {
                // Both lists are aligned at their ends. For N=4 the file has 25 lines and the
                // panel 14, so panel[0] pairs with lines[11], past the ten header lines and B1.
                const std::string& fileLine = lines[lines.size() - panel.size() + i];
                // An empty line carries no margin, and substr would throw if asked to start beyond
                // its end.
                EXPECT_EQ(fileLine.empty() ? "" : fileLine.substr(LeftMargin.size()), panel[i]);
            }
            EXPECT_EQ(panel[8], "R=50 Ohm");
            EXPECT_EQ(panel.back(), "R=75 Ohm");
            const char first = topology == Topology::QuasiLowpass ? 'L' : 'C';
            const char second = topology == Topology::QuasiLowpass ? 'C' : 'L';
            // Elements start at index 9, right after the first R= line, and alternate in kind from
            // there.
            for (int k = 0; k < order; ++k) EXPECT_EQ(panel[9 + k][0], k % 2 == 0 ? first : second);
        }
    }
}

TEST(DesignReport, DenormalisesTheNormalisedValuesToPicofaradAndNanohenry) {
    // F1 = 1000, F2 = 3000, F0 = 2000 MHz, Z = 50 ohms, g = 1.
    DesignState s;
    s.HalfOrder = 1;
    s.LowerFreqMHz = 1000;
    s.UpperFreqMHz = 3000;
    s.CenterFreqMHz = 2000;
    const double g[] = {1, 1, 1, 1};
    DesignRequest lowpass = Request("1", "3", "100", "50", 2);
    DesignRequest highpass = Request("1", "3", "100", "50", 2, Topology::QuasiHighpass);
    const auto lp = testing::ListedElementsOf(lowpass, s, g);
    const auto hp = testing::ListedElementsOf(highpass, s, g);
    // Closed forms: L = 1000 Z g / (2 pi F0), C = 1e6 g / (2 pi F0 Z), and for
    // the highpass C = 1e6 F0 / (2 pi Z g F1 F2), L = 1000 Z F0 / (2 pi g F1 F2).
    const double twoPi = 8 * std::atan(1.0);
    EXPECT_NEAR(lp[0].Value, 1000 * 50 / (twoPi * 2000), 1e-14);
    EXPECT_NEAR(lp[1].Value, 1e6 / (twoPi * 2000 * 50), 1e-14);
    EXPECT_NEAR(hp[0].Value, 1e6 * 2000 / (twoPi * 50 * 1000 * 3000), 1e-14);
    EXPECT_NEAR(hp[1].Value, 1000 * 50 * 2000 / (twoPi * 1000 * 3000), 1e-14);
    EXPECT_EQ(lp[0].Kind, 'L');
    EXPECT_EQ(hp[0].Kind, 'C');
    EXPECT_EQ(FormatPattern(lp[0].Value, "#0.####"), "3.9789");
    EXPECT_EQ(FormatPattern(lp[1].Value, "#0.####"), "1.5915");
    EXPECT_EQ(FormatPattern(hp[0].Value, "#0.####"), "2.1221");
    EXPECT_EQ(FormatPattern(hp[1].Value, "#0.####"), "5.3052");
}

TEST(DesignReport, TerminationTextsStandAsTypedAndASecondRunReplacesTheFile) {
    testing::TempDir folder;
    SynthesisWorkspace ws;
    DesignResult first = Calculate(Request("2", "4", "50.0", " 12.5", 2), ws);
    WriteReportFile(first, folder.Path());
    // Read before the second run, which writes to the same path.
    const std::string firstReport = ReadFile(folder.Path() / "zembro.prt");
    EXPECT_NE(firstReport.find("High Z termination =50.0 Ohms\r\n"), std::string::npos);
    EXPECT_NE(firstReport.find("Low  Z termination = 12.5 Ohms\r\n"), std::string::npos);
    EXPECT_NE(firstReport.find("R=50.0 Ohm\r\n"), std::string::npos);

    // Workspace and folder are reused on purpose: a full match with the fixture shows that neither
    // the N=2 results nor the old file text leak into the N=4 report.
    DesignResult second = Calculate(Request("2", "4", "50", "12.5", 4), ws);
    WriteReportFile(second, folder.Path());
    EXPECT_EQ(ReadFile(folder.Path() / "zembro.prt"), Fixture("base_lowpass_n4.prt"));
}

TEST(DesignReport, BandwidthsBelowOnePercentAndWholeNumbersPrintAsTheRulesSay) {
    DesignRun narrow(Request("0.9975", "1.0025", "50", "25", 2));  // 0.5 %
    EXPECT_EQ(narrow.View.Panel[0], "% Bandwidth =.5 %");
    // The width is relative to the arithmetic mean: 0.5333 / 1.0667 = 0.5. A whole number keeps
    // its decimal point, and a value below one loses its leading zero.
    DesignRun half(Request("0.8", "1.3333333333333333", "50", "25", 2));
    EXPECT_EQ(half.View.Panel[0], "% Bandwidth =50. %");
}

}  // namespace
}  // namespace zembro
