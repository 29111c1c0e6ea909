// Reading load data: every layout and option of Touchstone versions 1 and 2.0
// read to the impedance the chosen port presents, and every malformed file
// refused with the line of its fault.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "io/touchstone_reader.h"
#include "support/file_faults.h"
#include "support/load_data.h"
#include "support/swapped_file.h"
#include "support/test_doubles.h"

namespace zembro {
namespace {

using testing::Complex;
using testing::Frequencies;
using testing::OmegaOf;
using testing::StarNetwork;
using testing::TestMatrixFormat;
using testing::TouchstoneLayout;
using testing::WriteTouchstone;

// Four arms of different kinds and a common branch with a capacitor: no two
// entries of a matrix alike, and every port's impedance depends on the others.
StarNetwork Star(int ports) {
    StarNetwork n;
    const std::vector<std::function<Complex(double)>> arms = {
        [](double f) { return Complex{20, OmegaOf(f) * 2e-9}; },
        [](double f) { return Complex{35, -1 / (OmegaOf(f) * 3e-12)}; },
        [](double f) { return Complex{75, OmegaOf(f) * 1e-9}; },
        [](double f) { return Complex{10, OmegaOf(f) * 0.5e-9 - 1 / (OmegaOf(f) * 5e-12)}; },
        [](double f) { return Complex{55, -OmegaOf(f) * 0.1e-9}; },
    };
    n.Arms.assign(arms.begin(), arms.begin() + ports);
    n.Common = [](double f) { return Complex{30, -1 / (OmegaOf(f) * 2e-12)}; };
    return n;
}

struct ReadingCase {
    const char* name;
    int ports;
    int port;
    const char* fileName;
    TouchstoneLayout layout;
};

TouchstoneLayout Layout(int version, FrequencyUnit unit, NetworkParameter parameter, DataFormat format,
                        std::vector<double> reference = {50}) {
    TouchstoneLayout l;
    l.Version = version;
    l.Unit = unit;
    l.Parameter = parameter;
    l.Format = format;
    l.Reference = std::move(reference);
    return l;
}

TouchstoneLayout With(TouchstoneLayout l, auto change) {
    change(l);
    return l;
}

using F = FrequencyUnit;
using P = NetworkParameter;
using D = DataFormat;

const std::vector<ReadingCase>& ReadingCases() {
    static const std::vector<ReadingCase> cases = {
        {"1 port, GHz S RI", 1, 1, "load.s1p", Layout(1, F::GHz, P::S, D::RealImaginary)},
        {"1 port, Hz S MA", 1, 1, "load.s1p", Layout(1, F::Hz, P::S, D::MagnitudeAngle)},
        {"1 port, kHz S DB", 1, 1, "LOAD.S1P", Layout(1, F::KHz, P::S, D::DecibelAngle)},
        {"1 port, MHz Z RI normalised to 50", 1, 1, "load.s1p", Layout(1, F::MHz, P::Z, D::RealImaginary)},
        {"1 port, GHz Y MA normalised to 75", 1, 1, "load.y1p", Layout(1, F::GHz, P::Y, D::MagnitudeAngle, {75})},
        {"1 port, comments, blanks, tabs, lower case, signs and exponents", 1, 1, "load.s1p",
         With(Layout(1, F::MHz, P::S, D::DecibelAngle, {25}), [](auto& l) { l.Decorated = true; })},
        {"2 ports, S DB, port 1", 2, 1, "amp.s2p", Layout(1, F::GHz, P::S, D::DecibelAngle)},
        {"2 ports, S DB, port 2", 2, 2, "amp.s2p", Layout(1, F::GHz, P::S, D::DecibelAngle)},
        {"2 ports, Z RI, port 2", 2, 2, "amp.s2p", Layout(1, F::MHz, P::Z, D::RealImaginary)},
        {"2 ports, Y DB, port 1", 2, 1, "amp.s2p", Layout(1, F::Hz, P::Y, D::DecibelAngle, {75})},
        {"2 ports, S MA, a reference per port on the option line", 2, 2, "amp.s2p",
         Layout(1, F::GHz, P::S, D::MagnitudeAngle, {50, 75})},
        {"3 ports, decorated, MA", 3, 2, "tee.s3p",
         With(Layout(1, F::GHz, P::S, D::MagnitudeAngle), [](auto& l) { l.Decorated = true; })},
        {"4 ports, S RI, port 3", 4, 3, "quad.s4p", Layout(1, F::GHz, P::S, D::RealImaginary)},
        {"4 ports, S MA, rows over two lines", 4, 4, "quad.s4p",
         With(Layout(1, F::MHz, P::S, D::MagnitudeAngle), [](auto& l) { l.PairsPerLine = 3; })},
        {"4 ports, Z DB, port 1", 4, 1, "quad.s4p", Layout(1, F::KHz, P::Z, D::DecibelAngle)},
        {"4 ports, Y RI, port 2", 4, 2, "quad.s4p", Layout(1, F::GHz, P::Y, D::RealImaginary)},
        {"5 ports, S RI, rows of 4 and 1 pairs, port 5", 5, 5, "five.s5p", Layout(1, F::GHz, P::S, D::RealImaginary)},
        {"2.0, 1 port, S RI", 1, 1, "load.ts", Layout(2, F::GHz, P::S, D::RealImaginary)},
        {"2.0, 2 ports 12_21, S MA, [Reference] per port", 2, 2, "amp.ts",
         With(Layout(2, F::MHz, P::S, D::MagnitudeAngle, {50, 75}), [](auto& l) { l.RowByRowTwoPort = true; })},
        {"2.0, 2 ports 21_12, Z RI in ohms", 2, 1, "amp.s2p", Layout(2, F::GHz, P::Z, D::RealImaginary)},
        {"2.0, 4 ports, Y MA in siemens, [Reference] per port", 4, 4, "quad.ts",
         Layout(2, F::Hz, P::Y, D::MagnitudeAngle, {50, 60, 70, 80})},
        {"2.0, 4 ports, S RI, lower triangle, [Reference] per port", 4, 3, "quad.ts",
         With(Layout(2, F::GHz, P::S, D::RealImaginary, {50, 25, 100, 75}),
              [](auto& l) { l.Matrix = TestMatrixFormat::Lower; })},
        {"2.0, 4 ports, Z DB, upper triangle", 4, 2, "quad.ts",
         With(Layout(2, F::KHz, P::Z, D::DecibelAngle), [](auto& l) { l.Matrix = TestMatrixFormat::Upper; })},
        {"2.0, 3 ports, decorated, information block", 3, 1, "tee.ts",
         With(Layout(2, F::GHz, P::S, D::DecibelAngle, {50, 20, 90}), [](auto& l) { l.Decorated = true; })},
    };
    return cases;
}

// Every layout reads to the impedance of the chosen port with the others in
// their references, computed from the network's closed forms.
TEST(TouchstoneReader, EveryLayoutReadsToThePortImpedance) {
    const std::vector<double> f = Frequencies(1, 3, 7);
    for (const ReadingCase& c : ReadingCases()) {
        SCOPED_TRACE(c.name);
        const StarNetwork network = Star(c.ports);
        const std::string text = WriteTouchstone(network, c.layout, f);
        const LoadReading reading = ReadTouchstone(text, c.fileName, c.port);
        ASSERT_TRUE(reading.Ok()) << reading.Error->Text() << "\n" << text;
        const MeasuredLoad& load = reading.Load;
        EXPECT_EQ(load.Options.Version, c.layout.Version);
        EXPECT_EQ(load.Options.Ports, c.ports);
        EXPECT_EQ(load.Options.Parameter, c.layout.Parameter);
        EXPECT_EQ(load.Options.Format, c.layout.Format);
        const std::vector<double> r = testing::ReferencesOf(c.layout, c.ports);
        EXPECT_EQ(load.Options.ReferenceOhms, r);
        ASSERT_EQ(load.Samples.size(), f.size());
        int previousLine = 0;
        for (std::size_t i = 0; i < f.size(); ++i) {
            const LoadSample& s = load.Samples[i];
            EXPECT_NEAR(s.FrequencyGHz, f[i], 1e-15 * f[i]);
            const Complex expected = network.PortImpedance(f[i], c.port - 1, r);
            EXPECT_LE(std::abs(s.ImpedanceOhms - expected), 1e-12 * std::abs(expected))
                << "at " << f[i] << " GHz: " << s.ImpedanceOhms << " for " << expected;
            EXPECT_GT(s.Line, previousLine);
            previousLine = s.Line;
        }
    }
}

// A sample names the line its frequency stands on.
TEST(TouchstoneReader, EachSampleNamesTheLineOfItsFrequency) {
    const std::string text = "! a load\n# MHz S RI R 50\n\n1000 0.5 0\n! between\n2000 0 0.5\n";
    const LoadReading reading = ReadTouchstone(text, "a.s1p", 1);
    ASSERT_TRUE(reading.Ok()) << reading.Error->Text();
    ASSERT_EQ(reading.Load.Samples.size(), 2u);
    EXPECT_EQ(reading.Load.Samples[0].Line, 4);
    EXPECT_EQ(reading.Load.Samples[1].Line, 6);
    // Gamma 0.5 to 50 ohm is 150 ohm; j 0.5 is 50 (0.6 + 0.8 j) ohm.
    EXPECT_NEAR(std::abs(reading.Load.Samples[0].ImpedanceOhms - Complex{150, 0}), 0, 1e-12);
    EXPECT_NEAR(std::abs(reading.Load.Samples[1].ImpedanceOhms - Complex{30, 40}), 0, 1e-12);
}

// Line ends of every kind; an open circuit reads as an infinite impedance.
TEST(TouchstoneReader, ReadsEveryLineEndAndAnOpenCircuit) {
    for (const char* end : {"\n", "\r\n", "\r"}) {
        const std::string text = std::string("# GHz S RI") + end + "1 1 0" + end + "2 -1 0" + end + "3 0 0";
        const LoadReading reading = ReadTouchstone(text, "a.s1p", 1);
        ASSERT_TRUE(reading.Ok()) << reading.Error->Text();
        ASSERT_EQ(reading.Load.Samples.size(), 3u);
        EXPECT_TRUE(std::isinf(reading.Load.Samples[0].ImpedanceOhms.real()));
        EXPECT_EQ(reading.Load.Samples[1].ImpedanceOhms, Complex(0, 0));
        EXPECT_EQ(reading.Load.Samples[2].ImpedanceOhms, Complex(50, 0));
        EXPECT_EQ(reading.Load.Samples[2].Line, 4);
    }
    // Every kind in one file, each line counted once: LF then CR is two ends.
    const struct {
        const char* text;
        int lastLine;
    } mixed[] = {
        {"# GHz S RI\r\n1 1 0\n2 -1 0\r3 0 0", 4},
        {"# GHz S RI\n\r1 1 0\r\n2 -1 0\n3 0 0\r\n", 5},
        {"# GHz S RI\r\r\n1 1 0\r2 -1 0\r\n\n3 0 0\n", 6},
    };
    for (const auto& m : mixed) {
        const LoadReading reading = ReadTouchstone(m.text, "a.s1p", 1);
        ASSERT_TRUE(reading.Ok()) << reading.Error->Text();
        ASSERT_EQ(reading.Load.Samples.size(), 3u);
        EXPECT_EQ(reading.Load.Samples[2].Line, m.lastLine) << m.text;
    }
}

// The defaults of a bare option line, and the noise parameters after a
// two-port's data, which are no load data.
TEST(TouchstoneReader, KeepsTheDefaultsAndLeavesNoiseDataAside) {
    const std::string text =
        "#\n"
        "1 0.2 0 0.9 0 0.9 0 0.1 90\n"
        "2 0.2 0 0.9 0 0.9 0 0.1 90\n"
        "! noise: frequency, NFmin, |Gopt|, angle, Rn\n"
        "1 1.2 0.5 30 0.4\n"
        "2 1.5 0.4 40 0.3\n";
    const LoadReading reading = ReadTouchstone(text, "amp.s2p", 2);
    ASSERT_TRUE(reading.Ok()) << reading.Error->Text();
    EXPECT_EQ(reading.Load.Options.Unit, FrequencyUnit::GHz);
    EXPECT_EQ(reading.Load.Options.Parameter, NetworkParameter::S);
    EXPECT_EQ(reading.Load.Options.Format, DataFormat::MagnitudeAngle);
    EXPECT_EQ(reading.Load.Options.ReferenceOhms, std::vector<double>({50, 50}));
    ASSERT_EQ(reading.Load.Samples.size(), 2u);
    // S22 = 0.1 at 90 degrees.
    const Complex s{0.1 * std::cos(std::numbers::pi / 2), 0.1};
    EXPECT_NEAR(std::abs(reading.Load.Samples[1].ImpedanceOhms - 50.0 * (1.0 + s) / (1.0 - s)), 0, 1e-12);
}

struct MalformedCase {
    const char* name;
    std::string text;
    const char* fileName;
    int port;
    int line;              // 0: the file as a whole
    const char* fragment;  // a part of the message
};

const std::string V2Head = "[Version] 2.0\n# GHz S RI R 50\n[Number of Ports] 1\n[Number of Frequencies] 2\n";

const std::vector<MalformedCase>& MalformedCases() {
    static const std::vector<MalformedCase> cases = {
        {"a frequency that does not increase", "# GHz S RI\n1 0 0\n2 0 0\n2 0 0\n", "a.s1p", 1, 4, "not above the one on line 3"},
        {"a frequency that goes back", "# GHz S RI\n1 0 0\n3 0 0\n2 0 0\n", "a.s1p", 1, 4, "frequencies must increase"},
        {"a frequency below 0", "# GHz S RI\n-1 0 0\n", "a.s1p", 1, 2, "below 0"},
        {"a one-port row with three values after the frequency", "# GHz S RI\n1 0 0\n2 0 0 0\n", "a.s1p", 1, 3,
         "more than 2 values after the frequency where 1 port takes 2"},
        {"a one-port row with one value", "# GHz S RI\n1 0\n", "a.s1p", 1, 2, "1 value after the frequency"},
        {"a two-port row with seven values", "# GHz S RI\n1 0 0 1 0 1 0 0\n", "a.s2p", 1, 2, "7 values after the frequency where 2 ports take 8"},
        {"a word for a number", "# GHz S RI\n1 0 zero\n", "a.s1p", 1, 2, "\"zero\" is not a number"},
        {"a number with a comma", "# GHz S RI\n1 0,5 0\n", "a.s1p", 1, 2, "\"0,5\" is not a number"},
        {"an exponent without digits", "# GHz S RI\n1 1e 0\n", "a.s1p", 1, 2, "\"1e\" is not a number"},
        {"nan", "# GHz S RI\n1 nan 0\n", "a.s1p", 1, 2, "\"nan\" is not a number"},
        {"inf", "# GHz S RI\n1 0 -inf\n", "a.s1p", 1, 2, "\"-inf\" is not a number"},
        {"a number with letters after it", "# GHz S RI\n1GHz 0 0\n", "a.s1p", 1, 2, "\"1GHz\" is not a number"},
        {"a number beyond a double", "# GHz S RI\n1 1e999 0\n", "a.s1p", 1, 2, "beyond the range of a double"},
        {"data before the option line", "1 0 0\n# GHz S RI\n", "a.s1p", 1, 1, "before the option line"},
        {"no option line", "! nothing\n", "a.s1p", 1, 0, "no data"},
        {"a second option line", "# GHz S RI\n1 0 0\n# MHz S RI\n", "a.s1p", 1, 3, "a second option line (the first is on line 1)"},
        {"an unknown option", "# GHz S RI Q 50\n", "a.s1p", 1, 1, "\"Q\" is none of"},
        {"an option given twice", "# GHz MHz S RI\n", "a.s1p", 1, 1, "\"MHz\" where it gave that kind before"},
        {"hybrid parameters", "# GHz H RI\n", "a.s2p", 1, 1, "hybrid parameters"},
        {"R without a resistance", "# GHz S RI R\n", "a.s1p", 1, 1, "R gives no resistance"},
        {"a reference of 0 ohm", "# GHz S RI R 0\n", "a.s1p", 1, 1, "must be above 0"},
        {"a reference of -50 ohm", "# GHz S RI R -50\n", "a.s1p", 1, 1, "must be above 0"},
        {"three references for two ports", "# GHz S RI R 50 50 50\n", "a.s2p", 1, 1, "more reference resistances than the 2 ports"},
        {"two references for three ports", "# GHz S RI R 50 50\n", "a.s3p", 1, 1, "2 reference resistances for 3 ports"},
        {"Y normalised to two references", "# GHz Y RI R 50 75\n", "a.s2p", 1, 1, "different references"},
        {"a keyword in a version 1 file", "# GHz S RI\n[Number of Ports] 1\n", "a.s1p", 1, 2, "a keyword in a file without [Version] 2.0"},
        {"a name that gives no ports", "# GHz S RI\n1 0 0\n", "load.txt", 1, 0, "does not end in .sNp"},
        {"a name of 0 ports", "# GHz S RI\n1 0 0\n", "a.s0p", 1, 0, "the file's name \"a.s0p\" gives a file of 0 ports"},
        {"a name of more ports than any integer", "# GHz S RI\n1 0 0\n", "x.s999999999999999999999p", 1, 0,
         "the file's name gives 999999999999999999999 ports, more than 64"},
        {"a name of more ports than read, written with zeros", "# GHz S RI\n1 0 0\n", "x.S00065P", 1, 0,
         "the file's name gives 65 ports, more than 64"},
        {"a name of more ports than [Number of Ports]", "[Version] 2.0\n# GHz S RI\n[Number of Ports] 2\n",
         "x.s999999999999999999999p", 1, 3, "[Number of Ports] 2 where the file's name says 999999999999999999999"},
        {"a port the file does not have", "# GHz S RI\n1 0 0 0 0 0 0 0 0\n", "a.s2p", 3, 0, "port 3 was asked of a file of 2 ports"},
        {"port 0", "# GHz S RI\n1 0 0\n", "a.s1p", 0, 0, "port 0 was asked"},
        {"more ports than read", "# GHz S RI\n", "a.s65p", 1, 0, "65 ports, more than 64"},
        {"a byte that is not text", "# GHz S RI\n1 0 0\x01\n", "a.s1p", 1, 2, "the byte 0x01 in column 6"},
        {"a byte beyond ASCII", "# GHz S RI\n1 0 \xc2\xb5\n", "a.s1p", 1, 2, "the byte 0xC2 in column 5"},
        {"a three-port row that runs into the next row",
         "# GHz S RI\n1 0 0 0 0 0 0 0 0\n 0 0 0 0\n 0 0 0 0 0 0\n", "a.s3p", 1, 2, "run on into row 2"},
        {"a continuation line with an odd count",
         "# GHz S RI\n1 0 0 0 0 0 0\n 0 0 0\n", "a.s3p", 1, 3, "3 values where the data of the frequency on line 2 go on in pairs"},
        {"a file that ends within a frequency's data", "# GHz S RI\n1 0 0 0 0 0 0\n 0 0 0 0 0 0\n", "a.s3p", 1, 3,
         "ends within the data of the frequency on line 2"},
        {"a noise line of four values", "# GHz S RI\n2 0 0 1 0 1 0 0 0\n1 1 0.5 30\n", "a.s2p", 1, 3, "not above the one on line 2"},
        {"a version 2 file without [End]", V2Head + "[Network Data]\n1 0 0\n2 0 0\n", "a.ts", 1, 7, "without [End]"},
        {"fewer frequencies than declared", V2Head + "[Network Data]\n1 0 0\n[End]\n", "a.ts", 1, 7, "1 frequency where [Number of Frequencies] on line 4 gives 2"},
        {"more frequencies than declared", V2Head + "[Network Data]\n1 0 0\n2 0 0\n3 0 0\n[End]\n", "a.ts", 1, 8,
         "more frequencies than the 2"},
        {"no [Number of Ports]", "[Version] 2.0\n# GHz S RI\n[Number of Frequencies] 1\n[Network Data]\n1 0 0\n[End]\n", "a.ts", 1, 4,
         "without [Number of Ports]"},
        {"no [Number of Frequencies]", "[Version] 2.0\n# GHz S RI\n[Number of Ports] 1\n[Network Data]\n1 0 0\n[End]\n", "a.ts", 1, 4,
         "without [Number of Frequencies]"},
        {"a two-port without its data order",
         "[Version] 2.0\n# GHz S RI\n[Number of Ports] 2\n[Number of Frequencies] 1\n[Network Data]\n", "a.ts", 1, 5,
         "without [Two-Port Data Order]"},
        {"a data order that is neither", "[Version] 2.0\n# GHz S RI\n[Number of Ports] 2\n[Two-Port Data Order] 11_22\n", "a.ts", 1, 4,
         "neither 12_21 nor 21_12"},
        {"too few references", "[Version] 2.0\n# GHz S RI\n[Number of Ports] 2\n[Reference] 50\n[Two-Port Data Order] 12_21\n", "a.ts", 1, 5,
         "[Reference] on line 4 gives 1 resistance for 2 ports"},
        {"too many references", "[Version] 2.0\n# GHz S RI\n[Number of Ports] 2\n[Reference] 50 50 50\n", "a.ts", 1, 4,
         "more resistances than the 2 ports"},
        {"two references on the option line of 2.0", "[Version] 2.0\n# GHz S RI R 50 75\n", "a.ts", 1, 2, "more than one reference resistance"},
        {"a keyword twice", V2Head + "[Number of Frequencies] 2\n", "a.ts", 1, 5, "[Number of Frequencies] a second time"},
        {"an unknown keyword", V2Head + "[Number of Colours] 2\n", "a.ts", 1, 5, "is not one of Touchstone 2.0"},
        {"data before [Network Data]", V2Head + "1 0 0\n", "a.ts", 1, 5, "data before [Network Data]"},
        {"mixed-mode data", V2Head + "[Mixed-Mode Order] D2,1 C2,1\n", "a.ts", 1, 5, "mixed-mode data are not read"},
        {"a version that is not read", "[Version] 3.0\n# GHz S RI\n", "a.ts", 1, 1, "version \"3.0\" is not read"},
        {"ports that disagree with the name", "[Version] 2.0\n# GHz S RI\n[Number of Ports] 2\n", "a.s1p", 1, 3,
         "[Number of Ports] 2 where the file's name says 1"},
        {"a keyword without its bracket", V2Head + "[Network Data\n", "a.ts", 1, 5, "\"]\" is missing"},
        {"text after [End]", V2Head + "[Network Data]\n1 0 0\n2 0 0\n[End]\n3 0 0\n", "a.ts", 1, 9, "text after [End]"},
        {"an information block that does not end", V2Head + "[Begin Information]\n[Network Data]\n", "a.ts", 1, 6, "without [End]"},
        {"a matrix format that is none", V2Head + "[Matrix Format] Diagonal\n", "a.ts", 1, 5, "none of Full, Lower and Upper"},
        // Rows with more values than their ports take, refused at the first
        // value beyond; and tokens too long to show whole.
        {"a two-port row of a version 1 file with a tenth value", "# GHz S RI\n1 0 0 0 0 0 0 0 0 0 0 x\n", "a.s2p", 1,
         2, "more than 8 values after the frequency where 2 ports take 8"},
        {"a three-port row of too many values on a continuation line",
         "# GHz S RI\n1 0 0 0 0 0 0\n0 0 0 0 0 0 0 0\n", "a.s3p", 1, 3, "the values of matrix row 2 of the frequency on line 2 run on"},
        {"a version 2 frequency with values beyond its matrix",
         "[Version] 2.0\n# GHz S RI\n[Number of Ports] 2\n[Two-Port Data Order] 12_21\n[Number of Frequencies] 1\n"
         "[Network Data]\n1 0 0 0 0\n 0 0 0 0 0 0\n", "a.ts", 1, 8,
         "more than 8 values for the frequency on line 7 where 2 ports take 8"},
        {"a noise line of six values", "# GHz S RI\n2 0 0 1 0 1 0 0 0\n1 1 0.5 30 40\n1.5 1 0.5 30 40 50\n", "a.s2p", 1, 4,
         "more than 5 values on a noise parameter line"},
        {"a version 2 noise line of six values",
         "[Version] 2.0\n# GHz S RI\n[Number of Ports] 2\n[Two-Port Data Order] 12_21\n[Number of Frequencies] 1\n"
         "[Number of Noise Frequencies] 1\n[Network Data]\n1 0 0 0 0 0 0 0 0\n[Noise Data]\n1 1 0.5 30 40 50\n[End]\n",
         "a.ts", 1, 10, "more than 5 values on a noise parameter line"},
        {"two references on the option line of a one-port", "# GHz S RI R 50 50 zero\n", "a.s1p", 1, 1,
         "more reference resistances than the 1 port"},
        {"a continued [Reference] beyond the ports", "[Version] 2.0\n# GHz S RI\n[Number of Ports] 2\n[Reference] 50\n50 50\n",
         "a.ts", 1, 5, "[Reference] gives more resistances than the 2 ports"},
        {"a frequency below 0 of a thousand digits", "# GHz S RI\n-" + std::string(1000, '0') + "1 0 0\n", "a.s1p", 1, 2,
         "the frequency -00000000000000000000000... is below 0"},
        {"a reference of 0 ohm of a thousand digits", "# GHz S RI R " + std::string(1000, '0') + "\n", "a.s1p", 1, 1,
         "a reference resistance of 000000000000000000000000... ohm"},
        {"a keyword named a second time with a thousand blanks in it",
         V2Head + "[Number of" + std::string(1000, ' ') + "Frequencies] 2\n", "a.ts", 1, 5, "...] a second time"},
        {"a keyword of a thousand letters", V2Head + "[" + std::string(1000, 'K') + "]\n", "a.ts", 1, 5,
         "is not one of Touchstone 2.0"},
        {"an option of a thousand letters", "# GHz S RI " + std::string(1000, 'm') + "a\n", "a.s1p", 1, 1,
         "the option line's \"mmmmmmmmmmmmmmmmmmmmmmmm...\" is none of"},
        {"a data order in lower case of a thousand letters", V2Head.substr(0, V2Head.find("[Number of Ports]")) +
         "[Number of Ports] 2\n[Two-Port Data Order] " + std::string(1000, 'x') + "\n", "a.ts", 1, 4,
         "neither 12_21 nor 21_12"},
    };
    return cases;
}

// Every malformed file is refused, with its line and a message that says what is wrong.
TEST(TouchstoneReader, RefusesEveryMalformedFileNamingTheLine) {
    for (const MalformedCase& c : MalformedCases()) {
        SCOPED_TRACE(c.name);
        const LoadReading reading = ReadTouchstone(c.text, c.fileName, c.port);
        ASSERT_FALSE(reading.Ok());
        EXPECT_EQ(reading.Error->Line, c.line) << reading.Error->Text();
        EXPECT_NE(reading.Error->Message.find(c.fragment), std::string::npos) << reading.Error->Text();
        EXPECT_EQ(reading.Error->Text().rfind(c.line > 0 ? "line " + std::to_string(c.line) + ": " : "", 0), 0u);
        EXPECT_TRUE(reading.Load.Samples.empty());
        // A message tells the fault, never the file's text at length.
        EXPECT_LE(reading.Error->Message.size(), 160u) << reading.Error->Text();
    }
}

// The limits of a sensible file: its size and its frequencies.
TEST(TouchstoneReader, RefusesFilesTooLargeToBeALoad) {
    std::string huge = "# GHz S RI\n1 0 0\n";
    huge.resize(MaximumLoadFileBytes + 1, ' ');
    const LoadReading tooLarge = ReadTouchstone(huge, "a.s1p", 1);
    ASSERT_FALSE(tooLarge.Ok());
    EXPECT_EQ(tooLarge.Error->Line, 0);
    EXPECT_NE(tooLarge.Error->Message.find("more than the 64 MiB"), std::string::npos);

    std::string many = "# Hz S RI\n";
    for (std::size_t i = 1; i <= MaximumLoadFrequencies + 1; ++i) many += std::to_string(i) + " 0 0\n";
    const LoadReading tooMany = ReadTouchstone(many, "a.s1p", 1);
    ASSERT_FALSE(tooMany.Ok());
    EXPECT_EQ(tooMany.Error->Line, static_cast<int>(MaximumLoadFrequencies) + 2);
    EXPECT_NE(tooMany.Error->Message.find("more than 100001 frequencies"), std::string::npos);
    many.erase(many.rfind("100002"));
    EXPECT_TRUE(ReadTouchstone(many, "a.s1p", 1).Ok());

    const LoadReading declared = ReadTouchstone("[Version] 2.0\n# GHz S RI\n[Number of Frequencies] 100002\n", "a.ts", 1);
    ASSERT_FALSE(declared.Ok());
    EXPECT_EQ(declared.Error->Line, 3);
}

TEST(TouchstoneReader, ReadsAFileFromDiskAndRefusesWhatIsNoFile) {
    testing::TempDir folder;
    const std::filesystem::path d = folder.Path();
    const std::filesystem::path file = d / "antenna.s1p";
    std::ofstream(file) << "# MHz S RI R 50\n100 0 0\n200 0.5 0\n";
    const LoadReading reading = ReadTouchstoneFile(file, 1);
    ASSERT_TRUE(reading.Ok()) << reading.Error->Text();
    ASSERT_EQ(reading.Load.Samples.size(), 2u);
    EXPECT_EQ(reading.Load.Samples[1].FrequencyGHz, 0.2);

    // Whatever is at the path that is no plain file of at most 64 MiB is
    // refused at once, and named: a pipe without a writer and an endless
    // device are never read. A file one byte too large is refused by the
    // size the open file gives (sparse: it takes no room on the disk).
    ASSERT_EQ(::mkfifo((d / "pipe.s1p").c_str(), 0600), 0);
    std::filesystem::create_directory(d / "folder.s1p");
    std::filesystem::create_symlink(d / "pipe.s1p", d / "link.s1p");
    std::ofstream(d / "large.s1p") << "# GHz S RI\n1 0 0\n";
    std::filesystem::resize_file(d / "large.s1p", MaximumLoadFileBytes + 1);
    const struct {
        const char* name;
        std::filesystem::path file;
        std::string message;
    } refused[] = {
        {"no file", d / "none.s1p", "the file cannot be opened (No such file or directory)"},
        {"no folder", d / "none" / "a.s1p", "the file cannot be opened (No such file or directory)"},
        {"a file for a folder", file / "a.s1p", "the file cannot be opened (Not a directory)"},
        {"a folder", d / "folder.s1p", "it is a folder, not a plain file"},
        {"a named pipe", d / "pipe.s1p", "it is a named pipe, not a plain file"},
        {"a link to a named pipe", d / "link.s1p", "it is a named pipe, not a plain file"},
        {"an endless device", "/dev/zero", "it is a device, not a plain file"},
        {"a file of 64 MiB and a byte", d / "large.s1p",
         "the file holds 67108865 bytes, more than the 64 MiB that load data may have"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        const LoadReading read = ReadTouchstoneFile(r.file, 1);
        ASSERT_FALSE(read.Ok());
        EXPECT_EQ(read.Error->Line, 0);
        EXPECT_EQ(read.Error->Message, r.message);
    }
}

// The open file is asked what it is, not the path before it is opened: a pipe
// renamed onto the path in between would hold the reader for ever. Every read
// finds the plain file's data or refuses the pipe.
TEST(TouchstoneReader, APipeThatTakesThePathWhileItIsOpenedIsRefused) {
    testing::TempDir folder;
    const std::filesystem::path path = folder.Path() / "load.s1p";
    const testing::SwappedReads found =
        testing::ReadWhilePipeAndFileSwap(path, "# GHz S RI\n1 0.5 0\n", [&]() -> std::string {
            const LoadReading r = ReadTouchstoneFile(path, 1);
            if (r.Ok() && r.Load.Samples.size() == 1) return "plain";
            if (!r.Ok() && r.Error->Message == "it is a named pipe, not a plain file") return "pipe";
            return r.Ok() ? "a reading of " + std::to_string(r.Load.Samples.size()) + " samples" : r.Error->Text();
        });
    EXPECT_EQ(found.Others, std::vector<std::string>{});
    EXPECT_GT(found.Plain, 0);
    EXPECT_GT(found.Pipe, 0);
}

// A file the user may not open names the system's reason, not a missing
// file: in a folder without search permission, or without read permission
// itself. Run as the user nobody where the tests run as root, for whom
// permissions do not hold.
TEST(TouchstoneReader, AFileThatMayNotBeOpenedSaysWhy) {
    const std::string found = testing::InChildProcess([]() -> std::string {
        if (std::string why = testing::BecomeUnprivileged(); !why.empty()) return why;
        const std::filesystem::path folder = testing::MakeChildFolder();
        if (folder.empty()) return std::string(testing::SkipPrefix) + "no folder for an unprivileged user";
        namespace fs = std::filesystem;
        fs::create_directory(folder / "closed");
        std::ofstream(folder / "closed" / "load.s1p") << "# GHz S RI\n1 0 0\n";
        std::ofstream(folder / "locked.s1p") << "# GHz S RI\n1 0 0\n";
        fs::permissions(folder / "closed", fs::perms::owner_read | fs::perms::owner_write);
        fs::permissions(folder / "locked.s1p", fs::perms::owner_write);
        std::string wrong;
        for (const fs::path& file : {folder / "closed" / "load.s1p", folder / "locked.s1p"}) {
            const LoadReading r = ReadTouchstoneFile(file, 1);
            const std::string message = r.Ok() ? "read" : r.Error->Text();
            if (message != "the file cannot be opened (Permission denied)") wrong += file.string() + ": " + message + "; ";
        }
        fs::permissions(folder / "closed", fs::perms::owner_all);
        fs::remove_all(folder);
        return wrong;
    });
    if (found.rfind(testing::SkipPrefix, 0) == 0) GTEST_SKIP() << found;
    EXPECT_EQ(found, "");
}

// The band: the file must reach from F1 to F2, hold enough frequencies inside
// it, and give a finite impedance at each of them.
TEST(SamplesInBand, KeepsTheBandsFrequenciesAndRefusesABandTheFileCannotServe) {
    std::string text = "# GHz S RI R 50\n";
    for (int i = 0; i <= 20; ++i) text += std::to_string(1 + 0.1 * i) + " 0.2 0.1\n";  // 1 to 3 GHz
    const MeasuredLoad load = ReadTouchstone(text, "a.s1p", 1).Load;

    const BandSamples band = SamplesInBand(load, 1.5, 2.5);
    ASSERT_TRUE(band.Ok()) << band.Error->Text();
    ASSERT_EQ(band.Samples.size(), 11u);  // the edges included
    EXPECT_EQ(band.Samples.front().FrequencyGHz, 1.5);
    EXPECT_EQ(band.Samples.back().FrequencyGHz, 2.5);
    EXPECT_TRUE(SamplesInBand(load, 1, 3).Ok());

    const struct {
        double f1, f2;
        int line;
        const char* fragment;
    } refused[] = {
        {0.9, 2, 0, "do not cover the band"},
        {2, 3.1, 0, "(line 22), do not cover the band"},
        {1.51, 1.89, 0, "holds 3 frequencies of the file, fewer than 5"},
        {2, 1, 0, "is no band"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(std::to_string(r.f1) + " to " + std::to_string(r.f2));
        const BandSamples b = SamplesInBand(load, r.f1, r.f2);
        ASSERT_FALSE(b.Ok());
        EXPECT_EQ(b.Error->Line, r.line);
        EXPECT_NE(b.Error->Message.find(r.fragment), std::string::npos) << b.Error->Text();
        EXPECT_TRUE(b.Samples.empty());
    }

    // An open circuit inside the band cannot be matched; outside it, it is no matter.
    std::string open = text;
    open.replace(open.find("2.000000 0.2 0.1"), 16, "2.000000 1 0");
    const MeasuredLoad openLoad = ReadTouchstone(open, "a.s1p", 1).Load;
    const BandSamples withOpen = SamplesInBand(openLoad, 1.5, 2.5);
    ASSERT_FALSE(withOpen.Ok());
    EXPECT_EQ(withOpen.Error->Line, 12);
    EXPECT_NE(withOpen.Error->Message.find("no finite impedance at 2 GHz"), std::string::npos) << withOpen.Error->Text();
    EXPECT_TRUE(SamplesInBand(openLoad, 2.1, 2.9).Ok());
}

// Every number is the double nearest to its decimal, whatever its form: the
// plain ones a line of data is read in one pass for (up to 19 digits, an exact
// power of ten), and those beyond them, or on a line with a comment, which
// take the general conversion. Z data of a version 2.0 one-port are ohms as
// written, so the impedance is the number read; strtod is the reference.
TEST(TouchstoneReader, EveryNumberIsTheDoubleNearestToItsDecimal) {
    const char* const numbers[] = {
        "0.1", "-0", "+0.5", "5.", ".5", "0.30000000000000004", "123.456e-20", "1e22", "1e23", "1E-22", "1e-23",
        "9007199254740992", "9007199254740993", "1234567890123456789", "12345678901234567890", "0.000000000000000001",
        "00000000000000000001.5", "3.141592653589793238462643", "1.7976931348623157e308", "2.2250738585072014e-308",
        "1E+0005", "1e0022", "-8.98846567431158e307", "0.1234567E+03", "99999999.99999999", "1234567.8e-9",
    };
    std::string text = "[Version] 2.0\n# GHz Z RI\n[Number of Ports] 1\n[Number of Frequencies] " +
                       std::to_string(2 * std::size(numbers)) + "\n[Network Data]\n";
    int frequency = 0;
    for (const char* number : numbers) {
        text += std::to_string(++frequency) + " " + number + " 0\n";
        text += std::to_string(++frequency) + "\t" + number + "\t-0 ! the same\n";
    }
    text += "[End]\n";
    const LoadReading reading = ReadTouchstone(text, "load.ts", 1);
    ASSERT_TRUE(reading.Ok()) << reading.Error->Text();
    ASSERT_EQ(reading.Load.Samples.size(), 2 * std::size(numbers));
    for (std::size_t i = 0; i < reading.Load.Samples.size(); ++i) {
        const double expected = std::strtod(numbers[i / 2], nullptr);
        const Complex z = reading.Load.Samples[i].ImpedanceOhms;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(z.real()), std::bit_cast<std::uint64_t>(expected))
            << numbers[i / 2] << (i % 2 == 0 ? " on a plain line" : " on a line with a comment");
        EXPECT_TRUE(std::signbit(z.imag()) == (i % 2 == 1)) << numbers[i / 2];
    }
}

// A file is read from the disk a mebibyte at a time, its lines as they come:
// whatever falls on the edge of a block (a CR whose LF opens the next, a line
// of half a block or of several, a refused line far on), the file reads as
// its text in memory reads, its samples, lines and messages alike.
TEST(TouchstoneReader, AFileReadInBlocksReadsAsItsText) {
    constexpr std::size_t Block = std::size_t{1} << 20;
    // Rows of one length, so that a row's line end falls where it is put.
    auto rows = [](std::size_t from, std::size_t count, const char* end) {
        std::string text;
        char row[64];
        for (std::size_t i = 0; i < count; ++i) {
            std::snprintf(row, sizeof row, "%09zu 0.25 -0.5%s", from + i, end);
            text += row;
        }
        return text;
    };
    const std::string head = "# Hz S RI\r\n";
    std::string crOnEdge = head;
    // The CR of a CR LF as the last byte of the first block.
    while (crOnEdge.size() + 22 < Block) crOnEdge += rows(crOnEdge.size(), 1, "\r\n");
    crOnEdge += std::string(Block - 1 - crOnEdge.size() - 2, ' ') + "!\r\n";
    crOnEdge.resize(Block - 1);
    crOnEdge += "\r\n" + rows(Block * 2, 5000, "\r\n");
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"a CR on the edge of a block, its LF in the next", crOnEdge},
        {"rows over three blocks, CR line ends", "# Hz S RI\r" + rows(1, 150000, "\r")},
        {"a comment of half a block between rows",
         head + rows(1, 10, "\n") + "!" + std::string(Block / 2, 'c') + "\n" + rows(100, 10, "\n")},
        {"a comment of three blocks between rows",
         head + rows(1, 10, "\n") + "!" + std::string(3 * Block, 'c') + "\n" + rows(100, 10, "\n")},
        {"a refused row in the third block", head + rows(1, 120000, "\n").replace(2300000, 1, "x")},
        {"more frequencies than the most", head + rows(1, MaximumLoadFrequencies + 10, "\n")},
        {"a last line without its end", head + rows(1, 60000, "\n") + "999999999 0 0"},
    };
    testing::TempDir folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = folder.Path() / "load.s1p";
        std::ofstream(file, std::ios::binary) << c.text;
        const LoadReading fromFile = ReadTouchstoneFile(file, 1);
        const LoadReading fromText = ReadTouchstone(c.text, "load.s1p", 1);
        ASSERT_EQ(fromFile.Ok(), fromText.Ok());
        if (!fromText.Ok()) {
            EXPECT_EQ(fromFile.Error->Text(), fromText.Error->Text());
            continue;
        }
        ASSERT_EQ(fromFile.Load.Samples.size(), fromText.Load.Samples.size());
        for (std::size_t i = 0; i < fromText.Load.Samples.size(); ++i) {
            const LoadSample& a = fromFile.Load.Samples[i];
            const LoadSample& b = fromText.Load.Samples[i];
            ASSERT_TRUE(a.FrequencyGHz == b.FrequencyGHz && a.ImpedanceOhms == b.ImpedanceOhms && a.Line == b.Line)
                << "sample " << i;
        }
    }
}

}  // namespace
}  // namespace zembro
