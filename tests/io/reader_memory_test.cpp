// The memory the readers take: a load file of up to 64 MiB and a design file
// of up to 1 MiB, however their lines are made, are read or refused by a
// process whose resident memory stays under 100 MB all the while. The file
// itself is held once; nothing of a line is gathered before it is counted.
//
// Each file is read in a child process of its own, whose peak resident set
// is set back to what it holds (clear_refs) before the reading and taken
// from the kernel's count (VmHWM) after it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "io/design_files.h"
#include "io/touchstone_reader.h"
#include "support/file_faults.h"
#include "support/test_doubles.h"

#include "support/peak_memory.h"

namespace zembro {
namespace {

namespace fs = std::filesystem;

constexpr long long MostResidentBytes = 100'000'000;

// A file of head, unit repeated and tail, of exactly size bytes (the last
// unit cut where it must be), written a mebibyte at a time.
void WriteFile(const fs::path& file, const std::string& head, const std::string& unit, const std::string& tail,
               std::size_t size) {
    std::ofstream out(file, std::ios::binary);
    out << head;
    std::string chunk;
    while (chunk.size() < (std::size_t{1} << 20)) chunk += unit;
    std::size_t left = size - head.size() - tail.size();
    while (left > 0) {
        const std::size_t n = std::min(left, chunk.size());
        out.write(chunk.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
    out << tail;
}

using testing::PeakResidentBytes;

// Runs read() in a child process and returns "peak <bytes>: <what it said>".
std::string PeakWhile(const std::function<std::string()>& read) {
    return testing::InChildProcess([&]() -> std::string {
        std::ofstream("/proc/self/clear_refs") << "5";
        const std::string said = read();
        return "peak " + std::to_string(PeakResidentBytes()) + ": " + said;
    });
}

void ExpectWithinMemory(const char* name, const std::string& found, const std::string& expected) {
    const std::size_t colon = found.find(": ");
    ASSERT_EQ(found.rfind("peak ", 0), 0u) << found;
    ASSERT_NE(colon, std::string::npos) << found;
    const long long peak = std::atoll(found.c_str() + 5);
    EXPECT_EQ(found.substr(colon + 2), expected);
    EXPECT_GT(peak, 0) << "no peak resident set was read";
    EXPECT_LT(peak, MostResidentBytes) << found;
    std::printf("%s: peak resident set %.1f MB\n", name, static_cast<double>(peak) / 1e6);
}

struct LoadFileCase {
    const char* name;
    const char* fileName;
    std::string head, unit, tail;
    std::string expected;  // the reading's error as text, or the count of its samples
};

TEST(ReaderMemory, ALoadFileOfTheLargestSizeIsReadWithinBoundedMemory) {
#ifdef ZEMBRO_MEMORY_SANITIZED
    GTEST_SKIP() << "the sanitizer's own memory is no measure of the reader's";
#endif
    const std::string v2 = "[Version] 2.0\n# GHz S RI\n[Number of Ports] 2\n";
    const std::string twoPort = v2 + "[Two-Port Data Order] 12_21\n[Number of Frequencies] 1\n";
    std::string frequencies;
    for (std::size_t i = 1; i <= MaximumLoadFrequencies; ++i) frequencies += std::to_string(i) + " 0 0\n";
    const LoadFileCase cases[] = {
        {"a second line of 33 million values", "a.s1p", "# GHz S RI\n1 ", "0 ", "\n",
         "line 2: more than 2 values after the frequency where 1 port takes 2"},
        {"an option line of 22 million references", "a.s2p", "# GHz S RI R ", "50 ", "\n",
         "line 1: the option line gives more reference resistances than the 2 ports"},
        {"an option line of one word", "a.s1p", "# ", "g", "\n",
         "line 1: the option line's \"gggggggggggggggggggggggg...\" is none of the units (Hz, kHz, MHz, GHz), "
         "parameters (S, Y, Z), formats (MA, DB, RI) or R"},
        {"a [Reference] of 22 million resistances", "a.ts", v2 + "[Reference] ", "50 ", "\n",
         "line 4: [Reference] gives more resistances than the 2 ports"},
        {"a noise line of 33 million values", "a.s2p", "# GHz S RI\n2 0 0 0 0 0 0 0 0\n1 1 0.5 30 40\n1.5 ", "1 ",
         "\n", "line 4: more than 5 values on a noise parameter line, which holds 5"},
        {"a continuation row of 33 million values", "a.s3p", "# GHz S RI\n1 0 0 0 0 0 0\n", "0 ", "\n",
         "line 3: the values of matrix row 2 of the frequency on line 2 run on into row 3: each row starts a line"},
        {"a version 2 continuation line of 33 million values", "a.ts", twoPort + "[Network Data]\n1 0 0\n", "0 ", "\n",
         "line 8: more than 8 values for the frequency on line 7 where 2 ports take 8"},
        {"a keyword of 64 MiB in the information", "a.ts", v2 + "[Begin Information]\n[", "a", "]\n",
         "line 5: the file ends without [End]"},
        {"a data order of 64 MiB", "a.ts", v2 + "[Two-Port Data Order] ", "x", "\n",
         "line 4: the two-port data order \"xxxxxxxxxxxxxxxxxxxxxxxx...\" is neither 12_21 nor 21_12"},
        {"a number of 64 MiB", "a.s1p", "# GHz S RI\n1 ", "1", " 0\n",
         "line 2: \"111111111111111111111111...\" lies beyond the range of a double"},
        {"the most frequencies and a comment to fill the file", "a.s1p", "# Hz S RI\n" + frequencies + "!", "c", "\n",
         "100001 samples"},
    };
    testing::TempDir folder;
    for (const LoadFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder.Path() / c.fileName;
        WriteFile(file, c.head, c.unit, c.tail, MaximumLoadFileBytes);
        ASSERT_EQ(fs::file_size(file), MaximumLoadFileBytes);
        ExpectWithinMemory(c.name, PeakWhile([&] {
                               const LoadReading r = ReadTouchstoneFile(file, 1);
                               return r.Ok() ? std::to_string(r.Load.Samples.size()) + " samples" : r.Error->Text();
                           }),
                           c.expected);
        fs::remove(file);
    }
}

TEST(ReaderMemory, ADesignFileOfTheLargestSizeIsReadWithinBoundedMemory) {
#ifdef ZEMBRO_MEMORY_SANITIZED
    GTEST_SKIP() << "the sanitizer's own memory is no measure of the reader's";
#endif
    SavedDesign design;
    design.Request.Order = 4;
    const std::string text = DesignFileText(design);
    const std::size_t f1 = text.find("f1 = \"\"") + 6;
    const struct {
        const char* name;
        std::string head, unit, tail;
        std::string expected;
    } cases[] = {
        {"an f1 of a mebibyte", text.substr(0, f1), "9", text.substr(f1), "read"},
        {"an f1 of a mebibyte of escapes", text.substr(0, f1), "\\x39", text.substr(f1), "read"},
        {"a line of a mebibyte", "zembro-design 1\n", "k", "\n", "line 2: not a \"key = value\" line"},
    };
    testing::TempDir folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder.Path() / "large.zembro";
        // Whole units only, so that no escape is cut.
        const std::size_t units = (MaxDesignFileBytes - c.head.size() - c.tail.size()) / c.unit.size();
        WriteFile(file, c.head, c.unit, c.tail, c.head.size() + units * c.unit.size() + c.tail.size());
        ExpectWithinMemory(c.name, PeakWhile([&] {
                               const DesignReading r = OpenDesignFile(file);
                               return r.Read() ? std::string("read") : r.Message;
                           }),
                           c.expected);
    }
}

// A load file of far more frequencies than the most (1,000,000 beyond them,
// some 18 MB) is refused at the first one too many, having read no more than a
// block beyond it: its process stays under 10 MB.
TEST(ReaderMemory, AFileOfTooManyFrequenciesIsRefusedWithoutBeingReadWhole) {
#ifdef ZEMBRO_MEMORY_SANITIZED
    GTEST_SKIP() << "the sanitizer's own memory is no measure of the reader's";
#endif
    testing::TempDir folder;
    const fs::path file = folder.Path() / "a.s1p";
    {
        std::ofstream out(file, std::ios::binary);
        out << "# Hz S RI\n";
        std::string rows;
        for (std::size_t i = 1; i <= MaximumLoadFrequencies + 1'000'000; ++i) {
            rows += std::to_string(i) + " 0.5 0.25\n";
            if (rows.size() > (1u << 20)) out << rows, rows.clear();
        }
        out << rows;
    }
    const std::string found = PeakWhile([&] { return ReadTouchstoneFile(file, 1).Error->Text(); });
    ASSERT_EQ(found.rfind("peak ", 0), 0u) << found;
    EXPECT_EQ(found.substr(found.find(": ") + 2),
              "line " + std::to_string(MaximumLoadFrequencies + 2) + ": more than " +
                  std::to_string(MaximumLoadFrequencies) + " frequencies");
    const long long peak = std::atoll(found.c_str() + 5);
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 10'000'000) << found;
    std::printf("a file of %zu frequencies, %.0f MB: peak resident set %.1f MB\n", MaximumLoadFrequencies + 1'000'000,
                static_cast<double>(fs::file_size(file)) / 1e6, static_cast<double>(peak) / 1e6);
}

}  // namespace
}  // namespace zembro
