// Chip parts with their parasitics: where a capacitor and an inductor
// resonate, the table's reading and its refusals, and measured parts read
// from their folder by the naming rule.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/build/part_models.h"
#include "support/part_files.h"

namespace zembro {
namespace {

constexpr double TwoPi = 2 * std::numbers::pi;

TEST(PartModels, ACapacitorResonatesInSeriesAtOneOverTwoPiRootOfEslTimesC) {
    const struct {
        double Pf, EslNh, EsrOhms;
    } cases[] = {{10, 0.3, 0.2}, {0.5, 0.2, 0.3}, {100, 0.45, 0.15}, {2.2, 1e-3, 1e-3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Pf);
        const CapacitorParasitics p{c.EslNh, c.EsrOhms};
        const double f0 = 1 / (TwoPi * std::sqrt(c.EslNh * 1e-9 * c.Pf * 1e-12)) / 1e9;
        // At the resonance the two reactances cancel to the rounding of either
        // (a few ulps of 1 / (w C)); the ESR is all that is left.
        const double reactance = 1 / (TwoPi * f0 * 1e9 * c.Pf * 1e-12);
        const std::complex<double> z = CapacitorImpedance(c.Pf, p, f0);
        EXPECT_NEAR(z.imag(), 0, 1e-13 * reactance);
        EXPECT_EQ(z.real(), c.EsrOhms);
        // Capacitive below it, inductive above it.
        EXPECT_LT(CapacitorImpedance(c.Pf, p, f0 * 0.999).imag(), 0);
        EXPECT_GT(CapacitorImpedance(c.Pf, p, f0 * 1.001).imag(), 0);
    }
}

TEST(PartModels, AnInductorResonatesInParallelAtOneOverTwoPiRootOfLTimesCp) {
    const struct {
        double Nh, Q1, CpPf;
    } cases[] = {{10, 35, 0.125}, {1, 15, 0.07}, {47, 50, 0.16}, {3.3, 1e6, 0.1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Nh);
        const InductorParasitics p{c.Q1, c.CpPf};
        const double f0 = 1 / (TwoPi * std::sqrt(c.Nh * 1e-9 * c.CpPf * 1e-12)) / 1e9;
        // The winding's resistance moves the zero of the reactance by a
        // fraction of about 1 / (2 Q^2) of the frequency, where Q = Q1
        // sqrt(f0 / 1 GHz) is at least 15 here: well inside 0.3 percent.
        EXPECT_GT(InductorImpedance(c.Nh, p, f0 * 0.997).imag(), 0);
        EXPECT_LT(InductorImpedance(c.Nh, p, f0 * 1.003).imag(), 0);
        // Its impedance is largest there: Q^2 R, far above w L.
        const double magnitude = std::abs(InductorImpedance(c.Nh, p, f0));
        EXPECT_GT(magnitude, std::abs(InductorImpedance(c.Nh, p, f0 * 0.9)));
        EXPECT_GT(magnitude, std::abs(InductorImpedance(c.Nh, p, f0 * 1.1)));
    }
}

TEST(PartModels, AnInductorsResistanceGrowsWithTheRootOfTheFrequency) {
    // Far below its resonance (Cp of 1e-15 pF) the part is its winding: R
    // from the Q at 1 GHz, four times the frequency twice the resistance.
    const InductorParasitics p{40, 1e-15};
    const double nh = 5;
    const double r1 = TwoPi * 1e9 * nh * 1e-9 / 40;
    EXPECT_NEAR(InductorImpedance(nh, p, 1).real(), r1, 1e-9 * r1);
    EXPECT_NEAR(InductorImpedance(nh, p, 4).real(), 2 * r1, 1e-9 * r1);
    EXPECT_NEAR(InductorImpedance(nh, p, 1).imag(), TwoPi * 1e9 * nh * 1e-9, 1e-6);
}

TEST(PartsTable, TheShippedTableReadsWithEveryCase) {
    const PartsTableReading reading = ReadPartsTableFile(ZEMBRO_PARTS_TABLE);
    ASSERT_TRUE(reading.Ok()) << reading.Error->Text();
    for (CaseSize size : AllCaseSizes) {
        const CaseParasitics& c = reading.Table.For(size);
        for (double figure : {c.Inductor.QAt1GHz, c.Inductor.ParallelPf, c.Capacitor.EslNh, c.Capacitor.EsrOhms}) {
            EXPECT_GT(figure, 0);
        }
    }
    // The case its comments describe: a 10 pF 0402 capacitor resonating near 2.9 GHz.
    const double esl = reading.Table.For(CaseSize::C0402).Capacitor.EslNh;
    EXPECT_NEAR(1 / (TwoPi * std::sqrt(esl * 1e-9 * 10e-12)) / 1e9, 2.9, 0.05);
}

// A table with every case; a line of it replaced gives the faults.
std::string GoodTable() {
    std::string text;
    for (const char* size : {"0201", "0402", "0603"}) {
        text += std::string("case ") + size + "   # the case\n" +
                "inductor_q_at_1ghz 30\ninductor_parallel_pf 0.1\ncapacitor_esl_nh 0.3\ncapacitor_esr_ohm 0.2\n\n";
    }
    return text;
}

TEST(PartsTable, ReadsCommentsBlanksAndEveryFigure) {
    std::string text = "# parts\n\t\n" + GoodTable();
    text.replace(text.find("0.3"), 3, "4.5e-1");
    const PartsTableReading reading = ParsePartsTable(text);
    ASSERT_TRUE(reading.Ok()) << reading.Error->Text();
    EXPECT_EQ(reading.Table.For(CaseSize::C0201).Capacitor.EslNh, 0.45);
    EXPECT_EQ(reading.Table.For(CaseSize::C0603).Inductor.QAt1GHz, 30);
    EXPECT_EQ(reading.Table.For(CaseSize::C0402).Capacitor.EsrOhms, 0.2);
}

TEST(PartsTable, RefusesABadTableWithItsLine) {
    const struct {
        std::string From, To;  // the good table's first match of From replaced by To
        int Line;
        const char* Message;
    } cases[] = {
        {"capacitor_esl_nh 0.3", "capacitor_esl_nh 0", 4, "capacitor_esl_nh must be a finite number above 0"},
        {"capacitor_esl_nh 0.3", "capacitor_esl_nh -0.3", 4, "must be a finite number above 0"},
        {"capacitor_esl_nh 0.3", "capacitor_esl_nh 1e999", 4, "must be a finite number above 0"},
        {"capacitor_esl_nh 0.3", "capacitor_esl_nh nan", 4, "\"nan\" is not a decimal number"},
        {"capacitor_esl_nh 0.3", "capacitor_esl_nh inf", 4, "\"inf\" is not a decimal number"},
        {"capacitor_esl_nh 0.3", "capacitor_esl_nh 0.3 0.4", 4, "takes one number"},
        {"capacitor_esl_nh 0.3", "capacitor_esl_nh", 4, "takes one number"},
        {"capacitor_esl_nh 0.3", "capacitor_esr_ohm 0.3", 5, "capacitor_esr_ohm is given twice in case 0201"},
        {"capacitor_esl_nh 0.3", "# none", 1, "case 0201 has no capacitor_esl_nh"},
        {"capacitor_esl_nh 0.3", "capacitor_esl 0.3", 4, "\"capacitor_esl\" is no figure of a part"},
        {"case 0201", "case 0805", 1, "\"0805\" is not a case size"},
        {"case 0201", "case", 1, "\"case\" takes one case size"},
        {"case 0201", "", 2, "inductor_q_at_1ghz comes before any \"case\""},
        {"case 0402", "case 0201", 7, "case 0201 is given twice"},
        {"case 0603", "# no case", 0, "the table has no case 0603"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.To);
        std::string text = GoodTable();
        text.replace(text.find(c.From), c.From.size(), c.To);
        if (c.Line == 0) text = text.substr(0, text.find("# no case"));
        const PartsTableReading reading = ParsePartsTable(text);
        ASSERT_FALSE(reading.Ok());
        EXPECT_EQ(reading.Error->Line, c.Line);
        EXPECT_NE(reading.Error->Message.find(c.Message), std::string::npos) << reading.Error->Message;
    }
}

TEST(PartsTable, AFileThatCannotBeReadSaysWhy) {
    const testing::ScratchFolder folder;
    EXPECT_NE(ReadPartsTableFile(folder.Path()).Error->Text().find("a folder"), std::string::npos);
    EXPECT_NE(ReadPartsTableFile(folder.Path() / "missing.txt").Error->Text().find("cannot be read"),
              std::string::npos);
}

TEST(MeasuredParts, TheFolderGivesEachPartByItsNameAndItsSeriesImpedance) {
    const testing::ScratchFolder folder;
    const std::vector<double> f{1, 2, 3, 4};
    folder.Write("L_3.3nH.s2p", testing::SeriesFixtureText('L', 3.3, f));
    folder.Write("C_10pF.S2P", testing::SeriesFixtureText('C', 10, f));
    folder.Write("C_0.5pF.s2p", testing::SeriesFixtureText('C', 0.5, f));
    folder.Write("notes.txt", "not a part");
    folder.Write("L_3.3uH.s2p", "not a part: the unit is not nH");
    const MeasuredPartsReading reading = ReadMeasuredPartsFolder(folder.Path());
    ASSERT_TRUE(reading.Ok()) << *reading.Error;
    ASSERT_EQ(reading.Parts.Parts.size(), 3u);
    EXPECT_TRUE(reading.Parts.Measures('L'));
    EXPECT_TRUE(reading.Parts.Measures('C'));
    const MeasuredPart* l = reading.Parts.Find('L', 3.3);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(reading.Parts.Find('C', 0.5)->File.filename(), "C_0.5pF.s2p");
    EXPECT_EQ(reading.Parts.Find('L', 10), nullptr);
    // The series impedance Zin1 - R2 at a file's frequency is the part's, to
    // the rounding of the 50 ohm it is taken from (1e-12 ohm).
    for (double fGHz : f) {
        const std::complex<double> z = *l->ImpedanceAt(fGHz);
        EXPECT_NEAR(z.real(), 0, 1e-12);
        EXPECT_NEAR(z.imag(), testing::IdealPartOhms('L', 3.3, fGHz).imag(), 1e-12);
    }
    // Between frequencies, linear in the real and imaginary parts; an ideal
    // inductor's reactance is linear in f, so the interpolation is exact.
    EXPECT_NEAR(l->ImpedanceAt(2.25)->imag(), testing::IdealPartOhms('L', 3.3, 2.25).imag(), 1e-12);
    const MeasuredPart* c = reading.Parts.Find('C', 10);
    const double x2 = testing::IdealPartOhms('C', 10, 2).imag(), x3 = testing::IdealPartOhms('C', 10, 3).imag();
    EXPECT_NEAR(c->ImpedanceAt(2.5)->imag(), (x2 + x3) / 2, 1e-12);
    // Outside the file's frequencies nothing says what the part does.
    EXPECT_FALSE(l->ImpedanceAt(0.999).has_value());
    EXPECT_FALSE(l->ImpedanceAt(4.001).has_value());
    EXPECT_EQ(MeasuredParts::FileNameOf('L', 3.3), "L_3.3nH.s2p");
    EXPECT_EQ(MeasuredParts::FileNameOf('C', 0.5), "C_0.5pF.s2p");
}

TEST(MeasuredParts, AFolderThatCannotServeIsRefusedWithItsFile) {
    const std::vector<double> f{1, 2};
    const struct {
        std::vector<std::pair<std::string, std::string>> Files;
        const char* Message;
    } cases[] = {
        {{}, "no measured part"},
        {{{"L_3.3nH.s2p", testing::SeriesFixtureText('L', 3.3, f)},
          {"L_3.30nH.s2p", testing::SeriesFixtureText('L', 3.3, f)}},
         "L_3.3nH.s2p: the same part as L_3.30nH.s2p"},
        {{{"C_1pF.s2p", "# GHz S RI R 50\n1 0 0\n"}}, "C_1pF.s2p: line 2"},
        {{{"C_1pF.s2p", "# GHz S RI R 50\n1 1 0 0 0 0 0 1 0\n"}}, "C_1pF.s2p: line 2: the part has no finite impedance"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        const testing::ScratchFolder folder;
        for (const auto& [name, text] : c.Files) folder.Write(name, text);
        const MeasuredPartsReading reading = ReadMeasuredPartsFolder(folder.Path());
        ASSERT_FALSE(reading.Ok());
        EXPECT_NE(reading.Error->find(c.Message), std::string::npos) << *reading.Error;
    }
    EXPECT_NE(ReadMeasuredPartsFolder("/nonexistent/parts").Error->find("no folder"), std::string::npos);
}

}  // namespace
}  // namespace zembro
