// zembro-batch --microstrip: the JSON's sections and figures against a
// chain-matrix walk of the listed sections, the options of the board and
// the limits, the copper's files, the usage errors, and the lossy-line
// netlist run by ngspice against the line model.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/microstrip/line_model.h"
#include "analysis/microstrip/realisation.h"
#include "support/batch.h"
#include "support/test_doubles.h"

namespace zembro {
namespace {

namespace fs = std::filesystem;
using testing::Batch;
using testing::BatchResult;
using testing::TempDir;
using testing::With;
using Json = nlohmann::json;
using Complex = std::complex<double>;

std::vector<std::string> MicrostripRun(const TempDir& dir, std::initializer_list<std::string> more) {
    std::vector<std::string> a =
        With(testing::kExampleDesign, {"--json", "--dir", dir.Path().string(), "--microstrip"});
    a.insert(a.end(), more);
    return a;
}

// The sections as the JSON lists them, on its substrate.
MicrostripNetwork ListedNetwork(const Json& m, double source, double load) {
    MicrostripNetwork n;
    n.Substrate = {m["substrate"]["er"].get<double>(), m["substrate"]["h_mm"].get<double>(),
                   m["substrate"]["t_um"].get<double>(), m["substrate"]["tand"].get<double>(), CopperConductivity};
    n.SourceOhms = source;
    n.LoadOhms = load;
    for (const Json& s : m["sections"]) {
        MicrostripSection section;
        section.Kind = s["kind"] == "line" ? SectionKind::Line : SectionKind::OpenStub;
        section.Connection = s["connection"] == "series" ? BranchPlacement::Series : BranchPlacement::Shunt;
        section.WidthMm = s["width_mm"].get<double>();
        section.LengthMm = s["length_mm"].get<double>();
        n.Sections.push_back(section);
    }
    return n;
}

// |Gamma| at port 1 by the chain matrix of the listed lines, walked here: a
// line [cosh gl, Z sinh gl; sinh gl / Z, cosh gl], lengthened by a step to a
// narrower neighbour. The README's example has no stub; the walk of stubs
// with their junctions is the engine's test's.
double Walked(const MicrostripNetwork& n, double f) {
    Complex a = 1, b = 0, c = 0, d = 1;
    for (std::size_t k = 0; k < n.Sections.size(); ++k) {
        const MicrostripSection& s = n.Sections[k];
        const LineProperties line = MicrostripLine(n.Substrate, s.WidthMm, f);
        double mm = s.LengthMm;
        Complex ma = 1, mb = 0, mc = 0, md = 1;
        EXPECT_EQ(s.Kind, SectionKind::Line) << "a stub, which this walk leaves to the engine's test";
        {
            for (int step : {-1, 1}) {
                for (long j = static_cast<long>(k) + step; j >= 0 && j < static_cast<long>(n.Sections.size()); j += step) {
                    const MicrostripSection& o = n.Sections[static_cast<std::size_t>(j)];
                    if (o.Kind != SectionKind::Line) continue;
                    if (o.WidthMm < s.WidthMm) mm += StepExtensionMm(n.Substrate, s.WidthMm, o.WidthMm, f);
                    break;
                }
            }
            const Complex gl = line.Propagation * (mm / 1000);
            ma = md = std::cosh(gl);
            mb = line.Z0 * std::sinh(gl);
            mc = std::sinh(gl) / line.Z0;
        }
        const Complex na = a * ma + b * mc, nb = a * mb + b * md, nc = c * ma + d * mc, nd = c * mb + d * md;
        a = na, b = nb, c = nc, d = nd;
    }
    const Complex zin = (a * n.LoadOhms + b) / (c * n.LoadOhms + d);
    return std::abs((zin - n.SourceOhms) / (zin + n.SourceOhms));
}

// The README's example on 0.508 mm of er 3.66: gamma_max is the walk's worst
// over the band's 1001 frequencies (1e-9), within 0.02 of the lumped one;
// each section's z0_ohm and eeff the line model's at the band's centre; the
// typed board gives what its laminate gives.
TEST(BatchMicrostrip, ListsSectionsWhoseWalkGivesTheFigure) {
    TempDir dir;
    const BatchResult typed = Batch(MicrostripRun(dir, {"--er", "3.66", "--h-mm", "0.508", "--t-um", "35", "--tand", "0.0037"}));
    ASSERT_EQ(typed.Exit, 0) << typed.Err;
    const BatchResult named = Batch(MicrostripRun(dir, {"--laminate", "RO4350B-0.508"}));
    ASSERT_EQ(named.Exit, 0) << named.Err;
    const Json doc = Json::parse(typed.Out);
    const Json& m = doc["microstrip"];
    EXPECT_EQ(m, Json::parse(named.Out)["microstrip"]);
    EXPECT_EQ(m["substrate"], Json::parse(R"({"er":3.66,"h_mm":0.508,"t_um":35.0,"tand":0.0037,"conductivity_s_per_m":5.8e7})"));
    const MicrostripNetwork n = ListedNetwork(m, 12.5, 50);
    ASSERT_EQ(n.Sections.size(), 4u);
    double worst = 0;
    for (double f : MicrostripBandFrequencies(2, 4)) worst = std::max(worst, Walked(n, f));
    EXPECT_NEAR(m["gamma_max"].get<double>(), worst, 1e-9);
    EXPECT_NEAR(m["gamma_max"].get<double>(), m["lumped_gamma_max"].get<double>(), 0.02);
    for (std::size_t k = 0; k < n.Sections.size(); ++k) {
        SCOPED_TRACE(k + 1);
        const Json& s = m["sections"][k];
        EXPECT_EQ(s["position"], k + 1);
        const LineProperties line = MicrostripLine(n.Substrate, n.Sections[k].WidthMm, 3e9);
        EXPECT_EQ(s["z0_ohm"].get<double>(), line.Z0);
        EXPECT_EQ(s["eeff"].get<double>(), line.EpsEff);
    }
}

// The limits move the lines: a narrower high-impedance line for a larger
// z-max, the least width where it is wider than that line.
TEST(BatchMicrostrip, TheLimitsSetTheLines) {
    TempDir dir;
    const auto firstWidth = [&](std::initializer_list<std::string> more) {
        std::vector<std::string> a = MicrostripRun(dir, {"--laminate", "RO4350B-0.508"});
        a.insert(a.end(), more);
        const BatchResult r = Batch(a);
        EXPECT_EQ(r.Exit, 0) << r.Err;
        return Json::parse(r.Out)["microstrip"]["sections"][0];
    };
    const Json plain = firstWidth({});
    const Json high = firstWidth({"--z-max", "130", "--w-min-mm", "0.05"});
    EXPECT_LT(high["width_mm"].get<double>(), plain["width_mm"].get<double>());
    EXPECT_NEAR(high["z0_ohm"].get<double>(), 130, 1e-9 * 130);
    EXPECT_EQ(firstWidth({"--w-min-mm", "0.25"})["width_mm"].get<double>(), 0.25);
    const Json low = firstWidth({"--z-min", "25"});
    EXPECT_EQ(low["width_mm"], plain["width_mm"]);
}

// The copper's files are written, the sections' CSV the JSON's sections;
// the response's rows the band's frequencies, its worst |Gamma| the JSON's
// figures, each row the walk of the listed sections.
TEST(BatchMicrostrip, WritesTheCoppersFiles) {
    TempDir dir;
    const fs::path fp = dir.Path() / "ladder.kicad_mod", dxf = dir.Path() / "ladder.dxf",
                   csv = dir.Path() / "sections.csv", cir = dir.Path() / "sections.cir",
                   response = dir.Path() / "response.csv";
    const BatchResult r = Batch(MicrostripRun(dir, {"--laminate", "RO4350B-0.508", "--footprint", fp.string(), "--dxf",
                                                     dxf.string(), "--sections-csv", csv.string(), "--sections-spice",
                                                     cir.string(), "--sections-response", response.string()}));
    ASSERT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(testing::ReadFile(fp).rfind("(footprint \"ladder\"", 0), 0u);
    EXPECT_NE(testing::ReadFile(dxf).find("ENTITIES"), std::string::npos);
    EXPECT_NE(testing::ReadFile(cir).find(".SUBCKT ZEMBRO_MICROSTRIP P1 P2"), std::string::npos);
    std::istringstream rows(testing::ReadFile(csv));
    std::string row;
    std::getline(rows, row);
    EXPECT_EQ(row, "position,kind,connection,element,z0_ohm,eeff,width_mm,length_mm");
    const Json sections = Json::parse(r.Out)["microstrip"]["sections"];
    for (const Json& s : sections) {
        ASSERT_TRUE(std::getline(rows, row));
        std::vector<std::string> cells;
        std::istringstream fields(row);
        for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
        ASSERT_EQ(cells.size(), 8u);
        EXPECT_EQ(cells[1], s["kind"]);
        EXPECT_EQ(cells[2], s["connection"]);
        EXPECT_EQ(std::stod(cells[6]), s["width_mm"].get<double>());
        EXPECT_EQ(std::stod(cells[7]), s["length_mm"].get<double>());
    }

    const Json m = Json::parse(r.Out)["microstrip"];
    const MicrostripNetwork n = ListedNetwork(m, 12.5, 50);
    const std::vector<double> band = MicrostripBandFrequencies(2, 4);
    std::istringstream curve(testing::ReadFile(response));
    std::getline(curve, row);
    EXPECT_EQ(row, "frequency_ghz,gamma_microstrip,gamma_lumped");
    double worst = 0, lumpedWorst = 0;
    for (double f : band) {
        ASSERT_TRUE(std::getline(curve, row)) << f;
        double ghz = 0, strip = 0, lumped = 0;
        char comma1 = 0, comma2 = 0;
        std::istringstream(row) >> ghz >> comma1 >> strip >> comma2 >> lumped;
        EXPECT_EQ(ghz, f / 1e9);
        EXPECT_NEAR(strip, Walked(n, f), 1e-12) << row;
        worst = std::max(worst, strip);
        lumpedWorst = std::max(lumpedWorst, lumped);
    }
    EXPECT_FALSE(std::getline(curve, row)) << row;
    EXPECT_NEAR(worst, m["gamma_max"].get<double>(), 1e-12);
    EXPECT_EQ(lumpedWorst, m["lumped_gamma_max"].get<double>());
}

TEST(BatchMicrostrip, RefusesUsageErrors) {
    TempDir dir;
    const std::string report = (dir.Path() / "zembro.prt").string();
    const std::string same = (dir.Path() / "x").string();
    const struct {
        std::vector<std::string> More;
        const char* Message;
    } cases[] = {
        {{"--er", "0x10"}, "the relative permittivity: \"0x10\" is not a decimal number"},
        {{"--er", "0.5"}, "the relative permittivity must be a finite number of 1 or more"},
        {{"--h-mm", "-1"}, "the substrate's height must be"},
        {{"--tand", "1"}, "the loss tangent must be at least 0 and below 1"},
        {{"--t-um", "600"}, "--microstrip: the copper thickness must be"},
        {{"--z-min", "inf"}, "the least impedance: \"inf\" is not a decimal number"},
        {{"--z-min", "120", "--z-max", "20"}, "--microstrip: the least impedance must be below the largest"},
        {{"--w-min-mm", "0"}, "the least width must be a finite number of mm above 0"},
        {{"--laminate", "NOPE"}, "--laminate"},
        {{"--laminate", "RO4350B-0.508", "--er", "3"}, "excludes"},
        {{"--topology", "highpass"}, "--microstrip builds a quasi-lowpass ladder"},
        {{"--footprint", report}, "--footprint names the report file"},
        {{"--footprint", same, "--dxf", same}, "--footprint and --dxf name the same file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        std::vector<std::string> a = With(testing::kExampleDesign, {"--dir", dir.Path().string(), "--microstrip"});
        a.insert(a.end(), c.More.begin(), c.More.end());
        const BatchResult r = Batch(a);
        EXPECT_EQ(r.Exit, 2);
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
        EXPECT_FALSE(fs::exists(dir.Path() / "zembro.prt"));
    }
    // The microstrip's options need it.
    const BatchResult alone = Batch(With(testing::kExampleDesign, {"--dir", dir.Path().string(), "--footprint", same}));
    EXPECT_EQ(alone.Exit, 2);
    EXPECT_NE(alone.Err.find("--footprint requires --microstrip"), std::string::npos) << alone.Err;
}

// The lossy-line netlist run by ngspice with its test bench: at the band's
// centre, where its lines' R, L, C are taken, |S11| = |2 V(P1) - 1| is the
// line model's within 0.003: ngspice's lossy line has an impedance of
// sqrt((R + jwL) / jwC), whose imaginary part (alpha / beta, below 0.5 % on
// these lines) the model's real Z0 leaves out. Skipped without ngspice
// (Debian's ngspice).
TEST(BatchMicrostrip, NgspiceRunsTheLossyLines) {
    if (std::system("ngspice --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ngspice is not installed";
    TempDir dir;
    const fs::path cir = dir.Path() / "sections.cir";
    const BatchResult r = Batch(MicrostripRun(dir, {"--laminate", "RO4350B-0.508", "--sections-spice", cir.string()}));
    ASSERT_EQ(r.Exit, 0) << r.Err;
    const Json m = Json::parse(r.Out)["microstrip"];
    std::string bench;
    std::istringstream lines(testing::ReadFile(cir));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("*+ .AC", 0) == 0) continue;
        bench += (line.rfind("*+ ", 0) == 0 ? line.substr(3) : line) + "\n";
    }
    const fs::path out = dir.Path() / "s11.txt";
    bench += ".control\nac lin 1 3e9 3e9\nwrdata " + out.string() + " vr(P1) vi(P1)\n.endc\n.end\n";
    const fs::path deck = dir.Path() / "bench.cir";
    std::ofstream(deck) << "Zembro microstrip bench\n" << bench;
    // ngspice's batch mode ends with status 1 when the deck prints nothing
    // itself; the data it wrote tell whether it ran.
    const int status = std::system(("ngspice -b " + deck.string() + " > " + (dir.Path() / "log").string() + " 2>&1").c_str());
    ASSERT_TRUE(fs::exists(out)) << status << ": " << testing::ReadFile(dir.Path() / "log");
    std::istringstream values(testing::ReadFile(out));
    double f = 0, re = 0, f2 = 0, im = 0;
    ASSERT_TRUE(values >> f >> re >> f2 >> im) << testing::ReadFile(out);
    EXPECT_EQ(f, 3e9);
    const double s11 = std::abs(Complex(2 * re - 1, 2 * im));
    EXPECT_NEAR(s11, MicrostripReflection(ListedNetwork(m, 12.5, 50), 3e9), 0.003);
}

}  // namespace
}  // namespace zembro
