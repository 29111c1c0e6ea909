// The response table and the Touchstone files written by conversions into one
// buffer, and written into their file a block of rows at a time: byte for byte
// the text that the stream writer before them wrote, kept here as the
// reference, on designs and on awkward values.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/network/exports.h"
#include "analysis/network/network_analysis.h"
#include "analysis/network/network_exports.h"
#include "analysis/network/response_sweep.h"
#include "support/designs.h"
#include "support/test_doubles.h"

namespace zembro {
namespace {

using testing::DesignRun;
using testing::ReadFile;
using testing::Request;
using testing::TempDir;

// ---------------------------------------------------------------------------
// The stream writer the exports had, unchanged.

std::string StreamResponseTable(const Network& computed, const DesignedPassband& passband,
                                const std::vector<double>& frequenciesGHz) {
    const Network printed = PrintedNetwork(computed);
    auto cell = [](double value) { return std::isfinite(value) ? ExactNumber(value) : std::string(); };
    std::ostringstream out;
    out << "frequency_ghz,designed_insertion_loss_db";
    for (const char* set : {"", "printed_"}) {
        for (const char* column : {"insertion_loss_db", "return_loss_low_db", "vswr_low", "return_loss_high_db",
                                   "vswr_high", "s21_phase_deg", "group_delay_ns"}) {
            out << "," << set << column;
        }
    }
    out << "\n";
    for (double f : frequenciesGHz) {
        out << cell(f) << "," << cell(10 * std::log10(1 + DesignedLossFunction(passband, f)));
        for (const Network* network : {&computed, &printed}) {
            const NetworkResponse r = AnalyseNetwork(*network, f);
            if (r.Blocked) {
                out << ",," << cell(r.ReturnLossLowDb) << ",," << cell(r.ReturnLossHighDb) << ",,,";
                continue;
            }
            for (double x : {r.InsertionLossDb, r.ReturnLossLowDb, r.VswrLow, r.ReturnLossHighDb, r.VswrHigh,
                             r.PhaseS21Deg, r.GroupDelayNs}) {
                out << "," << cell(x);
            }
        }
        out << "\n";
    }
    return out.str();
}

// The Touchstone text after its comment lines; "" where it was refused.
std::string StreamTouchstoneBody(const Network& network, const std::vector<double>& sweepGHz, bool version2,
                                 double port1, double port2) {
    bool finite = true;
    auto number = [&finite](double x) {
        finite = finite && std::isfinite(x);
        return ExactNumber(x);
    };
    std::ostringstream out;
    if (version2) {
        out << "[Version] 2.0\n";
        out << "# GHz S RI\n";
        out << "[Number of Ports] 2\n";
        out << "[Two-Port Data Order] 21_12\n";
        out << "[Number of Frequencies] " << sweepGHz.size() << "\n";
        out << "[Reference] " << number(port1) << " " << number(port2) << "\n";
        out << "[Network Data]\n";
    } else {
        out << "# GHZ S RI R " << number(port1) << "\n";
    }
    out << "! freq ReS11 ImS11 ReS21 ImS21 ReS12 ImS12 ReS22 ImS22\n";
    for (double f : sweepGHz) {
        const ScatteringMatrix s = ScatteringParameters(network, f, port1, port2);
        if (s.Blocked) return "";
        out << number(f);
        for (const std::complex<double>& x : {s.S11, s.S21, s.S12, s.S22}) {
            out << " " << number(x.real()) << " " << number(x.imag());
        }
        out << "\n";
    }
    if (version2) out << "[End]\n";
    return finite ? out.str() : "";
}

// What follows the comment lines, the first line that starts with "[" or "#".
std::string BodyOf(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == '!') at = text.find('\n', at) + 1;
    return text.substr(at);
}

struct TextCase {
    std::string name;
    DesignRequest request;
};

std::vector<TextCase> Cases() {
    return {
        {"example, N=4 lowpass", Request("2", "4", "50", "12.5", 4)},
        {"1-9 GHz 100/1 ohm, N=10 highpass", Request("1", "9", "100", "1", 10, Topology::QuasiHighpass)},
        {"0.1-3 GHz, N=8 lowpass, from DC in the window", Request("0.1", "3", "50", "12.5", 8)},
        {"automatic series L of 1 nH, N=6", testing::AutomaticRequest(LoadType::SRL, "1", 6)},
        {"manual 0.3 dB, pairs 1 and 3 right, N=8", testing::ManualRequest("0.3", 8, {1, 3})},
        {"a printed 0 pF in series", Request("1", "2", "5e10", "50", 4, Topology::QuasiHighpass)},
        {"a printed 0 nH across the line", Request("1", "2", "50", "1e-8", 4, Topology::QuasiHighpass)},
        {"terminations of 1e-150 and 1e-160 ohm", Request("2", "4", "1e-150", "1e-160", 4)},
        {"terminations of 1e160 and 1e150 ohm", Request("2", "4", "1e160", "1e150", 4)},
        {"a band of 1e-200 GHz", Request("1e-200", "2e-200", "50", "12.5", 2)},
        {"a band near the top of a double", Request("1e298", "2e298", "50", "10", 2)},
        {"a narrow band, 1 to 1.0001 GHz", Request("1", "1.0001", "50", "48", 10)},
    };
}

TEST(ExportText, TheResponseTableAndTouchstoneFilesAreTheStreamWritersBytes) {
    for (const TextCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        DesignRun run(c.request);
        ASSERT_TRUE(IsCompleted(run.Result.Outcome)) << OutcomeName(run.Result.Outcome);
        const Network& ladder = run.Result.Ladder;
        const DesignedPassband passband = PassbandOf(run.Request, run.State);
        // The exports' sweep, the window's own (from DC for a wide lowpass
        // band) and one far beyond the band, where figures run out of range
        // and their cells are left empty.
        std::vector<double> window = SweepFrequencies(DefaultSweepRange(run.Request, run.State));
        std::vector<double> far = window;
        for (double& f : far) f *= 1e6;
        for (const std::vector<double>& sweep : {ResponseSweepGHz(run.State), window, far}) {
            const ResponseTable table = ResponseTableAt(ladder, passband, sweep);
            EXPECT_EQ(table.Text, StreamResponseTable(ladder, passband, sweep));
            const ExportText csv = ResponseCsv(ladder, passband, sweep);
            if (!csv.Refused()) {
                EXPECT_EQ(csv.Text, table.Text);
            }
            for (const bool atTerminations : {true, false}) {
                const ExportText touchstone =
                    TouchstoneFile(ladder, HeadingOf(run.Request, run.State),
                                   atTerminations ? TouchstoneReference::Terminations : TouchstoneReference::FiftyOhm,
                                   sweep);
                if (touchstone.Refused()) continue;
                EXPECT_EQ(BodyOf(touchstone.Text),
                          StreamTouchstoneBody(ladder, sweep, atTerminations, atTerminations ? ladder.SourceOhms : 50,
                                               atTerminations ? ladder.LoadOhms : 50));
            }
        }
    }
    // A measured load's network, band-pass, at frequencies of a load file.
    const Network match{{SeriesInductor(12), ShuntCapacitor(3.3), SeriesCapacitor(1.8), ShuntInductor(4.7)}, 50, 50};
    std::vector<double> f;
    for (int k = 1; k <= 997; ++k) f.push_back(0.001 * k * k);
    const ExportText network = NetworkTouchstoneFile(match, f);
    ASSERT_FALSE(network.Refused());
    EXPECT_EQ(BodyOf(network.Text), StreamTouchstoneBody(match, f, true, 50, 50));
}

// The exports written straight into their file hold MakeExport's bytes, over
// sweeps of one frequency, of a block of rows and one more, and of many blocks.
TEST(ExportText, WrittenInBlocksTheFileHoldsTheExportsText) {
    DesignRun run(Request("2", "4", "50", "12.5", 6));
    ASSERT_TRUE(IsCompleted(run.Result.Outcome));
    TempDir folder;
    for (const int points : {2, 2049, 20001}) {
        DesignedLadder design = DesignedLadderOf(run.Result.Ladder, run.Request, run.State, run.Workspace.ElementValues);
        design.SweepGHz = ResponseSweepGHz(run.State, points);
        for (const ExportFormat format : {ExportFormat::Response, ExportFormat::Touchstone,
                                          ExportFormat::Touchstone50Ohm, ExportFormat::SpiceNetlist,
                                          ExportFormat::ElementTable}) {
            SCOPED_TRACE(std::to_string(points) + " points, format " + std::to_string(static_cast<int>(format)));
            const std::filesystem::path file = folder.Path() / "export.txt";
            const ExportWriting written = WriteExport(format, design, file);
            ASSERT_TRUE(written.Written()) << WholeFileFaultText(written.File);
            EXPECT_EQ(ReadFile(file), MakeExport(format, design).Text);
        }
    }
}

// A figure that comes out infinite only after some blocks of rows were
// written (a series inductance of 1e-290 nH reflects nothing measurable at
// 1 GHz: its return loss is infinite): the export is refused and the file
// keeps what it held, with no new file beside it.
TEST(ExportText, AFigureBeyondRangePartWayRefusesTheExportAndKeepsTheFile) {
    DesignRun run(Request("2", "4", "50", "12.5", 2));
    ASSERT_TRUE(IsCompleted(run.Result.Outcome));
    DesignedLadder design = DesignedLadderOf(run.Result.Ladder, run.Request, run.State, run.Workspace.ElementValues);
    design.Ladder = Network{{SeriesInductor(1e-290)}, 50, 50};
    design.SweepGHz.assign(5000, 1e150);
    design.SweepGHz.push_back(1);
    TempDir folder;
    const std::filesystem::path file = folder.Path() / "response.csv";
    std::ofstream(file, std::ios::binary) << "the earlier sweep\n";
    const ExportWriting written = WriteExport(ExportFormat::Response, design, file);
    EXPECT_EQ(written.Refusal, ExportRefusal::ResponseBeyondRange);
    EXPECT_FALSE(written.Written());
    EXPECT_EQ(MakeExport(ExportFormat::Response, design).Refusal, ExportRefusal::ResponseBeyondRange);
    EXPECT_EQ(ReadFile(file), "the earlier sweep\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

}  // namespace
}  // namespace zembro
