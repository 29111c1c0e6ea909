// zembro-batch's search over ladder families and orders: every worst |Gamma|
// it reports is that of the network it lists against the data, the options
// choose the family, the size, the limits and the wanted return loss, and a
// typed automatic absorption's network is refined against its load.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <complex>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/batch.h"
#include "support/load_data.h"
#include "support/test_doubles.h"

namespace zembro {
namespace {

namespace fs = std::filesystem;
using testing::Batch;
using testing::BatchResult;
using testing::Complex;
using testing::TempDir;
using Json = nlohmann::json;

// The worst reflection seen from a source of sourceOhms through a network as
// the JSON lists it, from the load's terminals to the source, terminated in
// the load at each sample: the chain matrix of the branches in that order,
// from the source's side, multiplied up; Zin = (A Zl + B) / (C Zl + D).
double WorstReflection(const Json& network, double sourceOhms, std::span<const LoadSample> samples) {
    double worst = 0;
    for (const LoadSample& s : samples) {
        const double w = testing::OmegaOf(s.FrequencyGHz);
        Complex a{1, 0}, b{0, 0}, c{0, 0}, d{1, 0};
        // From the source towards the load: the JSON's last branch first.
        for (auto it = network.rbegin(); it != network.rend(); ++it) {
            const double value = (*it)["value"].get<double>();
            const bool inductor = (*it)["kind"] == "L";
            const double si = value * (inductor ? 1e-9 : 1e-12);
            const Complex z = inductor ? Complex{0, w * si} : Complex{0, -1 / (w * si)};
            if ((*it)["connection"] == "series") {
                // [a b; c d] [1 z; 0 1]
                b += a * z;
                d += c * z;
            } else {
                // [a b; c d] [1 0; 1/z 1]
                a += b / z;
                c += d / z;
            }
        }
        const Complex zl = s.ImpedanceOhms;
        const Complex zin = (a * zl + b) / (c * zl + d);
        worst = std::max(worst, std::abs((zin - sourceOhms) / (zin + sourceOhms)));
    }
    return worst;
}

// A load in a file of its own, beside the report, and the samples the run
// matches against as the reader gives them.
struct LoadFolder {
    TempDir Folder;
    fs::path File = Folder.Path() / "load.s1p";
    std::string F1, F2;

    LoadFolder(const std::function<Complex(double)>& load, double from, double to, int points, std::string f1,
               std::string f2)
        : F1(std::move(f1)), F2(std::move(f2)) {
        std::ofstream(File) << testing::OnePortFile(load, testing::Frequencies(from, to, points));
    }

    std::vector<std::string> Arguments(std::initializer_list<std::string> more = {}) const {
        std::vector<std::string> a = {"--load-file", File.string(), "--f1", F1, "--f2", F2,
                                      "--dir",       Folder.Path().string()};
        a.insert(a.end(), more);
        return a;
    }

    std::vector<LoadSample> Band() const {
        const LoadReading reading = ReadTouchstoneFile(File, 1);
        return SamplesInBand(reading.Load, std::stod(F1), std::stod(F2)).Samples;
    }
};

// A transistor's input (no model), the short antenna of the example (a
// series R-L whose Q no order absorbs) and a load no model suits at all.
struct SearchCase {
    const char* name;
    std::function<Complex(double)> load;
    double from, to;
    const char* f1;
    const char* f2;
    const char* order;
    bool analytic;  // a completed analytic design
};

const SearchCase kCases[] = {
    {"transistor input", testing::TransistorInput(8, 0.6, 3, 0.4), 1.2, 2.8, "1.5", "2.5", "6", true},
    {"short antenna", testing::ModelLoad(LoadType::SRL, 40, 120), 0.28, 0.42, "0.295", "0.405", "10", false},
    {"series R-L-C of 5 ohm", [](double f) { return Complex{5, testing::OmegaOf(f) * 8e-9 - 1 / (testing::OmegaOf(f) * 0.5e-12)}; },
     2, 4, "2", "4", "5", false},
};

TEST(BatchSearch, EveryReportedWorstReflectionIsThatOfItsNetworkAgainstTheData) {
    for (const SearchCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const LoadFolder load(c.load, c.from, c.to, 121, c.f1, c.f2);
        const BatchResult r = Batch(load.Arguments({"--order", c.order, "--json"}));
        ASSERT_EQ(r.Exit, 0) << r.Err;
        const Json doc = Json::parse(r.Out);
        const std::vector<LoadSample> band = load.Band();
        ASSERT_EQ(doc["measured_load"]["points_in_band"], band.size());
        const double source = doc["measured_load"]["source_ohm"].get<double>();
        // The JSON's numbers are every digit of the doubles; the walks differ by rounding alone.
        const Json& refined = doc["refined"];
        ASSERT_TRUE(refined.is_object());
        EXPECT_NEAR(refined["gamma_max"].get<double>(), WorstReflection(refined["network"], source, band), 1e-9);
        EXPECT_EQ(doc["analytic"].is_object(), c.analytic);
        if (c.analytic) {
            EXPECT_NEAR(doc["analytic"]["gamma_max"].get<double>(),
                        WorstReflection(doc["analytic"]["network"], source, band), 1e-9);
        }
        const int order = std::stoi(c.order);
        ASSERT_EQ(doc["routes"].size(), 3u * order);
        double least = 1;
        for (const Json& route : doc["routes"]) {
            SCOPED_TRACE(route["family"].get<std::string>() + " " + route["order"].dump());
            ASSERT_TRUE(route["gamma_max"].is_number());
            EXPECT_LE(route["network"].size(), route["order"].get<std::size_t>());
            EXPECT_NEAR(route["gamma_max"].get<double>(), WorstReflection(route["network"], source, band), 1e-9);
            least = std::min(least, route["gamma_max"].get<double>());
        }
        // Without a target the chosen route is the best, and it is the one refined.
        EXPECT_EQ(refined["gamma_max"].get<double>(), least);
        EXPECT_TRUE(doc["route"] == "analytic" || doc["route"] == "real-frequency" || doc["route"] == "extended");
        EXPECT_TRUE(doc["family"] == "lowpass" || doc["family"] == "highpass" || doc["family"] == "bandpass");
        if (std::string(c.name) == "short antenna") { EXPECT_LE(refined["gamma_max"].get<double>(), 0.3277); }
    }
}

// A load no model suits: no analytic design and no report, but a network,
// exported, and the run succeeds.
TEST(BatchSearch, ALoadNoModelSuitsIsMatchedAndExported) {
    const SearchCase& c = kCases[2];
    const LoadFolder load(c.load, c.from, c.to, 41, c.f1, c.f2);
    const fs::path csv = load.Folder.Path() / "match.csv";
    const BatchResult r = Batch(load.Arguments({"--order", "4", "--json", "--csv", csv.string()}));
    ASSERT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    const Json doc = Json::parse(r.Out);
    EXPECT_TRUE(doc["analytic"].is_null());
    EXPECT_TRUE(doc["outcome"].is_null());
    EXPECT_FALSE(doc["report_written"].get<bool>());
    EXPECT_FALSE(fs::exists(load.Folder.Path() / "zembro.prt"));
    ASSERT_TRUE(doc["refined"].is_object());
    EXPECT_TRUE(fs::exists(csv));
    const BatchResult text = Batch(load.Arguments({"--order", "4"}));
    EXPECT_EQ(text.Exit, 0);
    EXPECT_NE(text.Out.find("No load model suits the load"), std::string::npos) << text.Out;
    EXPECT_NE(text.Out.find("Routes, worst |Gamma| by the most elements and family"), std::string::npos) << text.Out;
    // A route that ended with fewer elements than it started with says how
    // many in its cell, and the JSON holds the count of its network.
    std::size_t smaller = 0;
    for (const Json& route : doc["routes"]) {
        ASSERT_EQ(route["elements"].get<std::size_t>(), route["network"].size()) << route.dump();
        EXPECT_LE(route["elements"].get<int>(), route["order"].get<int>());
        if (route["elements"].get<int>() < route["order"].get<int>()) ++smaller;
    }
    const std::size_t from = text.Out.find("  elements");
    const std::string table = text.Out.substr(from, text.Out.find("Chosen:") - from);
    std::size_t marked = 0;
    for (std::size_t at = table.find(" ("); at != std::string::npos; at = table.find(" (", at + 1)) {
        if (std::isdigit(static_cast<unsigned char>(table[at + 2]))) ++marked;
    }
    EXPECT_EQ(marked, smaller) << text.Out;
}

// --family keeps the routes to one family; --rl-target picks the fewest
// elements that reach it.
TEST(BatchSearch, TheFamilyAndTheTargetReturnLossChooseTheRoute) {
    const SearchCase& c = kCases[0];
    const LoadFolder load(c.load, c.from, c.to, 121, c.f1, c.f2);
    for (const char* family : {"lowpass", "highpass", "bandpass"}) {
        SCOPED_TRACE(family);
        const BatchResult r = Batch(load.Arguments({"--order", "4", "--json", "--family", family}));
        ASSERT_EQ(r.Exit, 0) << r.Err;
        const Json doc = Json::parse(r.Out);
        ASSERT_EQ(doc["routes"].size(), 4u);
        for (const Json& route : doc["routes"]) EXPECT_EQ(route["family"], family);
        EXPECT_EQ(doc["family"], family);
        EXPECT_EQ(doc["inputs"]["family"], family);
    }
    for (const double target : {4.0, 8.0}) {
        SCOPED_TRACE(target);
        const BatchResult r = Batch(load.Arguments({"--order", "6", "--json", "--rl-target", std::to_string(target)}));
        ASSERT_EQ(r.Exit, 0) << r.Err;
        const Json doc = Json::parse(r.Out);
        const Json& refined = doc["refined"];
        ASSERT_GE(refined["return_loss_db_min"].get<double>(), target);
        const std::size_t size = refined["network"].size();
        for (const Json& route : doc["routes"]) {
            const double rl = -20 * std::log10(route["gamma_max"].get<double>());
            if (route["network"].size() < size) { EXPECT_LT(rl, target) << route.dump(); }
        }
    }
}

// An element at its limit and a dropped one are said in the JSON and in words.
TEST(BatchSearch, ElementsAtALimitAreNamed) {
    const SearchCase& c = kCases[0];
    const LoadFolder load(c.load, c.from, c.to, 121, c.f1, c.f2);
    const std::vector<std::string> limits = {"--order", "6", "--max-l", "3", "--max-c", "1"};
    std::vector<std::string> arguments = load.Arguments({"--json"});
    arguments.insert(arguments.end(), limits.begin(), limits.end());
    const BatchResult r = Batch(arguments);
    ASSERT_EQ(r.Exit, 0) << r.Err;
    const Json doc = Json::parse(r.Out);
    const Json& refined = doc["refined"];
    ASSERT_FALSE(refined["at_limit"].empty());
    EXPECT_TRUE(refined["dropped"].is_array());
    for (const Json& e : refined["at_limit"]) {
        const Json& listed = refined["network"][e["position"].get<std::size_t>() - 1];
        EXPECT_EQ(e["value"], listed["value"]);
        EXPECT_EQ(e["kind"], listed["kind"]);
        const bool inductor = e["kind"] == "L";
        const double limit = e["limit"] == "least" ? (inductor ? 0.1 : 0.05) : (inductor ? 3 : 1);
        EXPECT_NEAR(e["value"].get<double>() / limit, 1, 1e-6) << e.dump();
    }
    for (const Json& b : refined["network"]) {
        EXPECT_LE(b["value"].get<double>(), b["kind"] == "L" ? 3 * (1 + 1e-12) : 1 * (1 + 1e-12));
    }
    std::vector<std::string> textArguments = load.Arguments();
    textArguments.insert(textArguments.end(), limits.begin(), limits.end());
    const BatchResult text = Batch(textArguments);
    const Json& first = refined["at_limit"][0];
    const std::string words = first["kind"].get<std::string>() + first["position"].dump() + " ";
    const std::size_t at = text.Out.find(words);
    ASSERT_NE(at, std::string::npos) << text.Out;
    const std::string line = text.Out.substr(at, text.Out.find('\n', at) - at);
    EXPECT_NE(line.find(std::string(" sits at its ") + first["limit"].get<std::string>() + " value"), std::string::npos)
        << line;
}

// A typed automatic absorption with --refine: the design as always and its
// network refined against the typed load, 201 samples of it over the band.
// A shunt R-C of 50 ohm and 5 pF from 0.5 ohm, 2 to 4 GHz, with limits that
// hold the exact designs' small inductances: the refined worst |Gamma| does
// not rise with the order and is the listed network's against the load.
TEST(BatchSearch, ATypedAbsorptionIsRefinedAgainstItsLoad) {
    TempDir folder;
    std::vector<LoadSample> samples;
    for (const double f : testing::Frequencies(2, 4, 201)) {
        samples.push_back({f, testing::ModelLoad(LoadType::PRC, 50, 5)(f), 0});
    }
    double previous = 1;
    for (const char* order : {"4", "6", "8", "10"}) {
        SCOPED_TRACE(order);
        const std::vector<std::string> design = {"--f1",    "2",   "--f2",   "4",       "--zhigh", "50",
                                                 "--zlow",  "0.5", "--order", order,    "--mode",  "auto",
                                                 "--load",  "PRC", "--element", "5",    "--dir",   folder.Path().string()};
        const BatchResult plain = Batch(testing::With(design, {"--json"}));
        const BatchResult r = Batch(testing::With(design, {"--json", "--refine", "--min-l", "1e-4", "--max-c", "1e6"}));
        ASSERT_EQ(r.Exit, 0) << r.Err;
        const Json doc = Json::parse(r.Out);
        const Json plainDoc = Json::parse(plain.Out);
        // The design itself is unchanged.
        EXPECT_EQ(doc["panel"], plainDoc["panel"]);
        EXPECT_EQ(doc["elements"], plainDoc["elements"]);
        EXPECT_FALSE(plainDoc.contains("refined"));
        const double worst = doc["refined"]["gamma_max"].get<double>();
        EXPECT_NEAR(worst, WorstReflection(doc["refined"]["network"], 0.5, samples), 1e-9);
        EXPECT_NEAR(doc["analytic"]["gamma_max"].get<double>(), WorstReflection(doc["analytic"]["network"], 0.5, samples),
                    1e-9);
        EXPECT_LE(worst, doc["analytic"]["gamma_max"].get<double>());
        EXPECT_LE(worst, previous);
        previous = worst;
    }
}

TEST(BatchSearch, UsageErrorsOfTheNewOptions) {
    TempDir folder;
    const fs::path file = folder.Path() / "load.s1p";
    std::ofstream(file) << testing::OnePortFile(testing::TransistorInput(8, 0.6, 3, 0.4), testing::Frequencies(1.2, 2.8, 41));
    const std::vector<std::string> measured = {"--load-file", file.string(), "--f1", "1.5", "--f2", "2.5",
                                               "--dir", folder.Path().string()};
    const std::vector<std::string> typed = {"--f1",    "2",    "--f2",      "4",   "--zhigh", "50",
                                            "--zlow",  "12.5", "--mode",    "auto", "--element", "1",
                                            "--dir",   folder.Path().string()};
    const struct {
        const std::vector<std::string>* base;
        std::vector<std::string> wrong;
        const char* fragment;  // of the message, where it is ours
    } cases[] = {
        {&measured, {"--family", "elliptic"}, ""},
        {&measured, {"--order", "13"}, ""},
        {&measured, {"--order", "0"}, ""},
        {&typed, {"--order", "5"}, "--order: 5 is not one of 2, 4, 6, 8, 10"},
        {&typed, {"--order", "12"}, "--order: 12 is not one of 2, 4, 6, 8, 10"},
        {&measured, {"--min-l", "0"}, "--min-l: the least inductance must be a finite number of nH above 0"},
        {&measured, {"--max-c", "-1"}, "--max-c: the largest capacitance must be a finite number of pF above 0"},
        {&measured, {"--max-l", "inf"}, "--max-l: the largest inductance: \"inf\" is not a decimal number"},
        {&measured, {"--min-l", "5", "--max-l", "5"}, "--min-l 5 nH is not below --max-l 5 nH"},
        {&measured, {"--min-c", "20000"}, "--min-c 20000 pF is not below --max-c 10000 pF"},
        {&measured, {"--rl-target", "0"}, "--rl-target: the wanted return loss must be a finite number of dB above 0"},
        {&measured, {"--rl-target", "nan"}, "--rl-target: the wanted return loss: \"nan\" is not a decimal number"},
        {&typed, {"--family", "lowpass"}, ""},
        {&typed, {"--rl-target", "10"}, ""},
        {&typed, {"--min-l", "1"}, "the element limits need --load-file or --refine"},
        {&measured, {"--refine"}, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = *c.base;
        arguments.insert(arguments.end(), c.wrong.begin(), c.wrong.end());
        std::string shown;
        for (const std::string& a : c.wrong) shown += a + " ";
        SCOPED_TRACE(shown);
        const BatchResult r = Batch(arguments);
        EXPECT_EQ(r.Exit, 2) << r.Err;
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
        EXPECT_NE(r.Err.find(c.fragment), std::string::npos) << r.Err;
        EXPECT_FALSE(fs::exists(folder.Path() / "zembro.prt"));
    }
    // A typed design that absorbs nothing has no network to refine against its load.
    const BatchResult refineNone = Batch(testing::With(
        {"--f1", "2", "--f2", "4", "--zhigh", "50", "--zlow", "12.5", "--dir", folder.Path().string()}, {"--refine"}));
    EXPECT_EQ(refineNone.Exit, 2);
    EXPECT_NE(refineNone.Err.find("--refine refines the network of an automatic absorption"), std::string::npos)
        << refineNone.Err;
}

}  // namespace
}  // namespace zembro
