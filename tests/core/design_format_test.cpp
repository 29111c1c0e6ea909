// The design file's format: every field written and read back as it was, the
// texts byte for byte; every file that is not a design of this version
// refused with what is wrong and where.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "core/design_format.h"

namespace zembro {
namespace {

using namespace std::string_literals;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The texts of input boxes that a format might garble: blanks at either end,
// tabs, commas, quotes, backslashes and what looks like an escape, the key
// and comment signs, UTF-8, bytes that are not UTF-8, a very long text.
const std::vector<std::string> kAwkwardTexts = {
    "",
    "2",
    " 2 ",
    "   ",
    "\t2.4\t",
    "2,5",
    "1,5e3 GHz",
    "\"",
    "\"quoted\"",
    "x\"",
    "\\",
    "back\\slash",
    "\\x41 is not A",
    "\\t is not a tab",
    "a = b",
    "# not a comment",
    "=",
    "&H1F",
    "\xce\xa9 \xc2\xb5H \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x93\xa1",  // a Greek omega, micro, CJK, an emoji
    "\xff\xfe",                                                    // bytes that are never UTF-8
    "2\xc3",                                                       // a sequence cut short
    "\xc0\xaf",                                                    // an overlong form
    "\xed\xa0\x80",                                                // a surrogate
    "\xf4\x90\x80\x80",                                            // beyond U+10FFFF
    "\x80",                                                        // a lone continuation byte
    "1\x85" "2",                                                   // the byte of a next line, not UTF-8 of one
    "\xe2\x80",                                                    // a line separator cut short
    "\xc2\xa0" "2\xe2\x80\xaf",                                    // no-break spaces, which break no line
    std::string(32767, '9'),
};

SavedDesign ExampleDesign() {
    SavedDesign d;
    d.Request.LowerFreqText = "2";
    d.Request.UpperFreqText = "4";
    d.Request.HighZText = "50";
    d.Request.LowZText = "12.5";
    d.Request.Order = 4;
    return d;
}

std::string Printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text.substr(0, 60)) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", c);
            out += hex;
        }
    }
    return out;
}

// Each awkward text in each of the six boxes, the others holding the
// following texts of the table: read back byte for byte, the file one line a
// key whatever the texts hold.
TEST(DesignFormat, EveryTextReadsBackByteForByte) {
    for (std::size_t i = 0; i < kAwkwardTexts.size(); ++i) {
        for (int box = 0; box < 6; ++box) {
            SCOPED_TRACE("text " + Printable(kAwkwardTexts[i]) + " in box " + std::to_string(box));
            SavedDesign d = ExampleDesign();
            std::string* boxes[] = {&d.Request.LowerFreqText, &d.Request.UpperFreqText, &d.Request.HighZText,
                                    &d.Request.LowZText,      &d.Request.LoadElementText, &d.Request.OffsetText};
            for (int k = 0; k < 6; ++k) *boxes[k] = kAwkwardTexts[(i + static_cast<std::size_t>((k - box + 6) % 6)) %
                                                                   kAwkwardTexts.size()];
            const std::string text = DesignFileText(d);
            EXPECT_EQ(Lines(text).size(), 19u);  // the first line, two comments, 16 keys
            const DesignReading back = ParseDesignFile(text);
            ASSERT_TRUE(back.Read()) << back.Message;
            EXPECT_EQ(back.Design, d);
        }
    }
}

// Every choice of the windows, each combination, and every side of every
// zero pair of each order.
TEST(DesignFormat, EveryChoiceReadsBack) {
    int combinations = 0;
    for (int order = 2; order <= 10; order += 2) {
        for (int sides = 0; sides < 1 << (order / 2); ++sides) {
            for (int choice = 0; choice < 1 << 8; ++choice) {
                SavedDesign d = ExampleDesign();
                DesignRequest& r = d.Request;
                r.Order = order;
                for (int k = 1; k <= order / 2; ++k) r.ZeroRight[static_cast<std::size_t>(k)] = (sides >> (k - 1)) & 1;
                r.Topology = choice & 1 ? Topology::QuasiHighpass : Topology::QuasiLowpass;
                // The family's two loads: series and shunt.
                r.LoadType = choice & 1 ? (choice & 2 ? LoadType::PRL : LoadType::SRC)
                                        : (choice & 2 ? LoadType::PRC : LoadType::SRL);
                r.Absorb = choice & 4;
                r.AbsorbAutomatic = choice & 8;
                r.OffsetUnit = choice & 16 ? OffsetUnit::Vswr : OffsetUnit::Decibel;
                d.Windows = {(choice & 32) != 0, (choice & 64) != 0, (choice & 128) != 0};
                const DesignReading back = ParseDesignFile(DesignFileText(d));
                ASSERT_TRUE(back.Read()) << back.Message << "\n" << DesignFileText(d);
                ASSERT_EQ(back.Design, d) << DesignFileText(d);
                ++combinations;
            }
        }
    }
    EXPECT_EQ(combinations, (2 + 4 + 8 + 16 + 32) * 256);
}

// The file as a person reads and writes it: its first lines, a key a line.
TEST(DesignFormat, TheFileReadsAsItsKeysAndValues) {
    SavedDesign d = ExampleDesign();
    d.Request.Absorb = true;
    d.Request.AbsorbAutomatic = false;
    d.Request.OffsetText = "0.3";
    d.Request.ZeroRight[2] = true;
    d.Request.LoadElementText = "a \"b\"\\\t\x01";
    d.Windows = {true, true, false};
    EXPECT_EQ(DesignFileText(d),
              "zembro-design 1\n"
              "# A Zembro design: the texts of the input boxes as typed, in double quotes, and every\n"
              "# choice of the windows. File > Open design... or zembro-batch --design opens it.\n"
              "f1 = \"2\"\n"
              "f2 = \"4\"\n"
              "zhigh = \"50\"\n"
              "zlow = \"12.5\"\n"
              "order = 4\n"
              "topology = lowpass\n"
              "absorption = yes\n"
              "absorption-mode = manual\n"
              "load = SRL\n"
              "element = \"a \\\"b\\\"\\\\\\t\\x01\"\n"
              "offset = \"0.3\"\n"
              "offset-unit = db\n"
              "zero-sides = left right\n"
              "absorption-window = shown\n"
              "manual-window = shown\n"
              "response-window = hidden\n");
}

// A line of the example's file replaced, taken away or added.
std::string Replaced(const std::string& key, const std::string& line) {
    std::string out;
    for (const std::string& l : Lines(DesignFileText(ExampleDesign()))) {
        if (l.rfind(key + " =", 0) == 0) {
            if (!line.empty()) out += line + "\n";
        } else {
            out += l + "\n";
        }
    }
    return out;
}
std::string Without(const std::string& key) { return Replaced(key, ""); }
std::string Plus(const std::string& line) { return DesignFileText(ExampleDesign()) + line + "\n"; }

// What a person or another tool may do to the file and still have the design:
// other line ends, blanks, comments, another order of the keys, escapes in
// either case, a tab as it is.
TEST(DesignFormat, TheReaderTakesTheFileAsAPersonMayWriteIt) {
    const SavedDesign example = ExampleDesign();
    std::string crlf;
    for (const std::string& l : Lines(DesignFileText(example))) crlf += l + "\r\n";
    std::vector<std::string> reversed = Lines(DesignFileText(example));
    std::reverse(reversed.begin() + 1, reversed.end());
    std::string backwards;
    for (const std::string& l : reversed) backwards += l + "\n";
    const struct {
        const char* name;
        std::string text;
        std::string f1;
    } cases[] = {
        {"CR LF line ends", crlf, "2"},
        {"no line end at the end", DesignFileText(example).substr(0, DesignFileText(example).size() - 1), "2"},
        {"the keys backwards", backwards, "2"},
        {"blanks and tabs around key and value", Replaced("f1", " \t f1\t=  \"2\" \t"), "2"},
        {"no blanks around the sign", Replaced("f1", "f1=\"2\""), "2"},
        {"comments and blank lines", Replaced("f1", "\n# the band\n   # indented\n\nf1 = \"2\"\n"), "2"},
        {"escapes in lower case", Replaced("f1", "f1 = \"\\xce\\xa9\""), "\xce\xa9"},
        {"a tab as it is", Replaced("f1", "f1 = \"\t2\""), "\t2"},
        {"a sign within the text", Replaced("f1", "f1 = \"a = b\""), "a = b"},
        {"a blank after the version", "zembro-design 1 " + DesignFileText(example).substr(15), "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DesignReading back = ParseDesignFile(c.text);
        ASSERT_TRUE(back.Read()) << back.Message;
        SavedDesign expected = example;
        expected.Request.LowerFreqText = c.f1;
        EXPECT_EQ(back.Design, expected);
    }
}

// Each file that is no design of this version: refused with its fault and a
// message of one line that says what is wrong and where.
TEST(DesignFormat, EveryBadFileIsRefusedWithWhatIsWrong) {
    using F = DesignFileFault;
    const std::string example = DesignFileText(ExampleDesign());
    const struct {
        const char* name;
        std::string text;
        F fault;
        std::string message;
    } cases[] = {
        {"an empty file", "", F::NotADesign, "not a Zembro design file: its first line is not \"zembro-design 1\""},
        {"another format", "[Version] 2.0\n", F::NotADesign,
         "not a Zembro design file: its first line is not \"zembro-design 1\""},
        {"the name without a version", "zembro-design\n" + example.substr(16), F::NotADesign,
         "not a Zembro design file: its first line is not \"zembro-design 1\""},
        {"the name run into the version", "zembro-design1\n" + example.substr(16), F::NotADesign,
         "not a Zembro design file: its first line is not \"zembro-design 1\""},
        {"a comment first", "# design\n" + example, F::NotADesign,
         "not a Zembro design file: its first line is not \"zembro-design 1\""},
        {"a later version", "zembro-design 2\n" + example.substr(16), F::UnknownVersion,
         "a design file of version \"2\", this Zembro reads version 1"},
        {"a version that is no number", "zembro-design 1.0\n" + example.substr(16), F::UnknownVersion,
         "a design file of version \"1.0\", this Zembro reads version 1"},
        {"an unknown key", Plus("colour = red"), F::UnknownKey, "line 20: unknown key \"colour\""},
        {"a key in another case", Replaced("order", "Order = 4"), F::UnknownKey, "line 8: unknown key \"Order\""},
        {"a key given twice", Plus("f1 = \"3\""), F::BadLine,
         "line 20: f1 is given a second time (first on line 4)"},
        {"a line without a sign", Replaced("f1", "f1 \"2\""), F::BadLine, "line 4: not a \"key = value\" line"},
        {"a value without a key", Replaced("f1", " = \"2\""), F::BadLine, "line 4: not a \"key = value\" line"},
        {"a key missing", Without("zero-sides"), F::MissingKey, "no line gives zero-sides"},
        {"a text missing", Without("offset"), F::MissingKey, "no line gives offset"},
        {"an order not offered", Replaced("order", "order = 5"), F::BadValue,
         "line 8: order \"5\" is not 2, 4, 6, 8 or 10"},
        {"an order in words", Replaced("order", "order = four"), F::BadValue,
         "line 8: order \"four\" is not 2, 4, 6, 8 or 10"},
        {"a family not offered", Replaced("topology", "topology = bandpass"), F::BadValue,
         "line 9: topology \"bandpass\" is not lowpass or highpass"},
        {"absorption neither yes nor no", Replaced("absorption", "absorption = maybe"), F::BadValue,
         "line 10: absorption \"maybe\" is not yes or no"},
        {"a mode not offered", Replaced("absorption-mode", "absorption-mode = auto"), F::BadValue,
         "line 11: absorption-mode \"auto\" is not automatic or manual"},
        {"a load not offered", Replaced("load", "load = srl"), F::BadValue,
         "line 12: load \"srl\" is not SRL, SRC, PRL or PRC"},
        {"a highpass load in a lowpass design", Replaced("load", "load = PRL"), F::BadValue,
         "line 12: load \"PRL\" is a load of the quasi-highpass family, the design is quasi-lowpass"},
        {"a lowpass load in a highpass design", Replaced("topology", "topology = highpass"), F::BadValue,
         "line 12: load \"SRL\" is a load of the quasi-lowpass family, the design is quasi-highpass"},
        {"a unit not offered", Replaced("offset-unit", "offset-unit = dB"), F::BadValue,
         "line 15: offset-unit \"dB\" is not db or vswr"},
        {"a side not offered", Replaced("zero-sides", "zero-sides = left up"), F::BadValue,
         "line 16: zero-sides \"left up\" names a side other than left or right"},
        {"too many sides", Replaced("zero-sides", "zero-sides = left left right"), F::BadValue,
         "line 16: zero-sides \"left left right\" gives 3 sides, order 4 has 2 zero pairs"},
        {"too few sides", Replaced("zero-sides", "zero-sides ="), F::BadValue,
         "line 16: zero-sides \"\" gives 0 sides, order 4 has 2 zero pairs"},
        {"a window neither shown nor hidden", Replaced("manual-window", "manual-window = visible"), F::BadValue,
         "line 18: manual-window \"visible\" is not shown or hidden"},
        {"a text without quotes", Replaced("f1", "f1 = 2"), F::BadValue,
         "line 4: f1 \"2\" is not a text in double quotes"},
        {"a text without its closing quote", Replaced("f2", "f2 = \"4"), F::BadValue,
         "line 5: f2 \"\"4\" has no closing quote"},
        {"a text ending in an escaped quote", Replaced("f2", "f2 = \"4\\\""), F::BadValue,
         "line 5: f2 \"\"4\\\"\" has no closing quote"},
        {"more after the closing quote", Replaced("zhigh", "zhigh = \"50\" ohm"), F::BadValue,
         "line 6: zhigh \"\"50\" ohm\" goes on after its closing quote"},
        {"an escape not offered", Replaced("zlow", "zlow = \"12\\.5\""), F::BadValue,
         "line 7: zlow \"\"12\\.5\"\" holds an escape other than \\\\, \\\", \\t and \\xHH"},
        {"a byte escape of one digit", Replaced("element", "element = \"\\x4\""), F::BadValue,
         "line 13: element \"\"\\x4\"\" holds an escape other than \\\\, \\\", \\t and \\xHH"},
        {"an escaped line feed", Replaced("offset", "offset = \"0.3\\x0A\""), F::BadValue,
         "line 14: offset \"\"0.3\\x0A\"\" holds a control character other than the tab, which no input box "
         "holds"},
        {"an escaped NUL", Replaced("f1", "f1 = \"\\x00\""), F::BadValue,
         "line 4: f1 \"\"\\x00\"\" holds a control character other than the tab, which no input box holds"},
        {"a long value cut in the message", Replaced("f1", "f1 = " + std::string(50, '7')), F::BadValue,
         "line 4: f1 \"" + std::string(40, '7') + "...\" is not a text in double quotes"},
        {"a NUL byte", Replaced("f1", "f1 = \"2\0\""s), F::NotText, "not a text file: line 4 holds a NUL byte"},
        {"a byte that is not UTF-8", Replaced("f2", "f2 = \"\xff\""), F::NotText,
         "not a text file: line 5 holds a byte that is not UTF-8"},
        {"an escape character", Replaced("zhigh", "zhigh = \"\x1b[2J\""), F::NotText,
         "not a text file: line 6 holds a control character"},
        {"a carriage return within a line", Replaced("zlow", "zlow = \"1\r2\""), F::NotText,
         "not a text file: line 7 holds a control character"},
        {"a binary file", "\x7f" "ELF\x02\x01\x01", F::NotText, "not a text file: line 1 holds a control character"},
        // Characters beyond ASCII that a text view takes for a line's end.
        {"a next line", Replaced("f1", "f1 = \"2\xc2\x85" "4\""), F::NotText, "not a text file: line 4 holds a control character"},
        {"a C1 control", Replaced("f1", "f1 = \"\xc2\x9b" "2J\""), F::NotText, "not a text file: line 4 holds a control character"},
        {"a line separator", Replaced("f2", "f2 = \"2\xe2\x80\xa8" "4\""), F::NotText,
         "not a text file: line 5 holds a line or paragraph separator"},
        {"a paragraph separator in a comment", Replaced("f2", "# \xe2\x80\xa9"), F::NotText,
         "not a text file: line 5 holds a line or paragraph separator"},
        {"an escaped next line", Replaced("f1", "f1 = \"2\\xC2\\x85" "4\""), F::BadValue,
         "line 4: f1 \"\"2\\xC2\\x854\"\" holds a control character, which no input box holds"},
        {"an escaped line separator", Replaced("zlow", "zlow = \"\\xe2\\x80\\xa8\""), F::BadValue,
         "line 7: zlow \"\"\\xe2\\x80\\xa8\"\" holds a line or paragraph separator, which no input box holds"},
        {"one byte beyond the largest file", example + std::string(MaxDesignFileBytes - example.size() + 1, '#'),
         F::TooLarge, "larger than 1 MiB, more than any design file holds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DesignReading r = ParseDesignFile(c.text);
        EXPECT_EQ(r.Fault, c.fault);
        EXPECT_EQ(r.Message, c.message);
        EXPECT_EQ(std::count(r.Message.begin(), r.Message.end(), '\n'), 0);
        EXPECT_EQ(r.Design, SavedDesign{});  // nothing of the file taken
    }
    // The largest file that may be a design is one.
    std::string largest = example + std::string(MaxDesignFileBytes - example.size() - 1, '#') + "\n";
    ASSERT_EQ(largest.size(), MaxDesignFileBytes);
    EXPECT_TRUE(ParseDesignFile(largest).Read()) << ParseDesignFile(largest).Message;
}

// The texts that no input box holds, with a control character other than the
// tab: written escaped, so that the file stays text, and refused on reading
// as zembro-batch refuses them on its command line.
TEST(DesignFormat, ControlCharactersAreWrittenEscapedAndRefusedOnReading) {
    for (const std::string& text : {"a\nb"s, "1\r"s, "\0"s, "\x1b[2J"s, "9\x7f"s, "1\xc2\x85" "2"s, "\xc2\x80"s,
                                    "\xc2\x9f"s, "2\xe2\x80\xa8" "4"s, "\xe2\x80\xa9"s}) {
        SCOPED_TRACE(Printable(text));
        SavedDesign d = ExampleDesign();
        d.Request.OffsetText = text;
        const std::string file = DesignFileText(d);
        EXPECT_EQ(Lines(file).size(), 19u);
        EXPECT_TRUE(std::none_of(file.begin(), file.end(), [](char c) {
            return (static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F;
        }));
        // Nor any character beyond ASCII of a line's end: the file is plain text of its lines.
        EXPECT_EQ(ParseDesignFile(file).Fault, DesignFileFault::BadValue);
        for (const char* wide : {"\xc2\x85", "\xc2\x80", "\xc2\x9f", "\xe2\x80\xa8", "\xe2\x80\xa9"}) {
            EXPECT_EQ(file.find(wide), std::string::npos);
        }
        const DesignReading r = ParseDesignFile(file);
        EXPECT_EQ(r.Fault, DesignFileFault::BadValue);
        EXPECT_NE(r.Message.find("line 14: offset"), std::string::npos) << r.Message;
        EXPECT_FALSE(IsSingleLineText(text));
    }
    // Tabs, characters beyond ASCII and bytes that are not UTF-8 break no line.
    for (const std::string& text : {"\t2.4 GHz\xce\xa9"s, "\xc2\xa0\xc2\xa1"s, "\xe2\x80\xa7\xe2\x80\xaa"s, "\x85"s,
                                    "\xc2"s, "\xe2\x80"s}) {
        SCOPED_TRACE(Printable(text));
        EXPECT_TRUE(IsSingleLineText(text));
    }
}

}  // namespace
}  // namespace zembro
