// Designs saved into files and opened from them: written whole, read back as
// they were; whatever is at the path that is not a design file refused with
// why, without waiting on it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "io/design_files.h"
#include "support/file_faults.h"
#include "support/swapped_file.h"
#include "support/test_doubles.h"

namespace zembro {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;

SavedDesign ManualDesign() {
    SavedDesign d;
    DesignRequest& r = d.Request;
    r = testing::Request(" 2,0", "4 GHz", "50", "12.5", 6, Topology::QuasiHighpass);
    r.Absorb = true;
    r.AbsorbAutomatic = false;
    r.LoadType = LoadType::PRL;
    r.OffsetText = "1.2";
    r.OffsetUnit = OffsetUnit::Vswr;
    r.ZeroRight[1] = r.ZeroRight[3] = true;
    d.Windows = {true, true, true};
    return d;
}

void WriteText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

TEST(DesignFiles, ASavedDesignOpensAsItWasSaved) {
    TempDir folder;
    const fs::path file = folder.Path() / "match.zembro";
    const SavedDesign d = ManualDesign();
    ASSERT_TRUE(SaveDesignFile(file, d).Written());
    EXPECT_EQ(ReadFile(file), DesignFileText(d));
    const DesignReading back = OpenDesignFile(file);
    ASSERT_TRUE(back.Read()) << back.Message;
    EXPECT_EQ(back.Design, d);
    // Saved again over it: the new design replaces the old whole.
    SavedDesign other = d;
    other.Request.LowerFreqText = "3";
    ASSERT_TRUE(SaveDesignFile(file, other).Written());
    EXPECT_EQ(OpenDesignFile(file).Design, other);
    // Through a link to it.
    fs::create_symlink(file, folder.Path() / "linked.zembro");
    EXPECT_EQ(OpenDesignFile(folder.Path() / "linked.zembro").Design, other);
}

// Whatever stands at the path that is no plain file of a design: refused at
// once, never read (a pipe or a device would keep a reader waiting or
// feed it for ever).
TEST(DesignFiles, WhatIsNotAPlainDesignFileIsRefused) {
    TempDir folder;
    const fs::path d = folder.Path();
    ASSERT_EQ(::mkfifo((d / "pipe").c_str(), 0600), 0);
    fs::create_directory(d / "folder");
    const std::string design = DesignFileText(ManualDesign());
    WriteText(d / "large", design + std::string(MaxDesignFileBytes, '#'));
    WriteText(d / "report", "        ZEMBRO IMPEDANCE MATCH\r\n");
    const struct {
        const char* name;
        fs::path file;
        DesignFileFault fault;
        std::string message;
    } cases[] = {
        {"no file", d / "missing.zembro", DesignFileFault::Unreadable,
         "cannot be read (No such file or directory)"},
        {"a folder", d / "folder", DesignFileFault::Unreadable, "not a plain file"},
        {"a named pipe", d / "pipe", DesignFileFault::Unreadable, "not a plain file"},
        {"an endless device", "/dev/zero", DesignFileFault::Unreadable, "not a plain file"},
        {"a file beyond the largest design", d / "large", DesignFileFault::TooLarge,
         "larger than 1 MiB, more than any design file holds"},
        {"a report file", d / "report", DesignFileFault::NotADesign,
         "not a Zembro design file: its first line is not \"zembro-design 1\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DesignReading r = OpenDesignFile(c.file);
        EXPECT_EQ(r.Fault, c.fault);
        EXPECT_EQ(r.Message, c.message);
    }
}

// A file the user may not open says so with the system's reason: without
// read permission, or in a folder without search permission (no "missing
// file"). Run as the user nobody where the tests run as root.
TEST(DesignFiles, AFileThatMayNotBeOpenedIsRefusedWithWhy) {
    const std::string design = DesignFileText(ManualDesign());
    const std::string found = testing::InChildProcess([&]() -> std::string {
        if (std::string why = testing::BecomeUnprivileged(); !why.empty()) return why;
        const fs::path folder = testing::MakeChildFolder();
        if (folder.empty()) return std::string(testing::SkipPrefix) + "no folder for an unprivileged user";
        fs::create_directory(folder / "closed");
        WriteText(folder / "closed" / "match.zembro", design);
        WriteText(folder / "locked.zembro", design);
        fs::permissions(folder / "closed", fs::perms::owner_read | fs::perms::owner_write);
        fs::permissions(folder / "locked.zembro", fs::perms::none);
        std::string wrong;
        for (const fs::path& file : {folder / "closed" / "match.zembro", folder / "locked.zembro"}) {
            const DesignReading r = OpenDesignFile(file);
            if (r.Fault != DesignFileFault::Unreadable || r.Message != "cannot be read (Permission denied)") {
                wrong += file.string() + ": " + r.Message + "; ";
            }
        }
        fs::permissions(folder / "closed", fs::perms::owner_all);
        fs::remove_all(folder);
        return wrong;
    });
    if (found.rfind(testing::SkipPrefix, 0) == 0) GTEST_SKIP() << found;
    EXPECT_EQ(found, "");
}

// The open file is asked what it is: a pipe renamed onto the path while it is
// opened is refused as no plain file, never waited on.
TEST(DesignFiles, APipeThatTakesThePathWhileItIsOpenedIsRefused) {
    TempDir folder;
    const fs::path path = folder.Path() / "match.zembro";
    const SavedDesign d = ManualDesign();
    const testing::SwappedReads found = testing::ReadWhilePipeAndFileSwap(path, DesignFileText(d), [&]() -> std::string {
        const DesignReading r = OpenDesignFile(path);
        if (r.Read() && r.Design == d) return "plain";
        if (r.Fault == DesignFileFault::Unreadable && r.Message == "not a plain file") return "pipe";
        return r.Read() ? "another design" : r.Message;
    });
    EXPECT_EQ(found.Others, std::vector<std::string>{});
    EXPECT_GT(found.Plain, 0);
    EXPECT_GT(found.Pipe, 0);
}

// A design is written whole or not at all, as every file of the program.
TEST(DesignFiles, ADesignThatCannotBeSavedLeavesTheFileAsItWas) {
    TempDir folder;
    const fs::path kept = folder.Path() / "kept.zembro";
    WriteText(kept, "the earlier design\n");
    fs::permissions(kept, fs::perms::owner_read);
    const WholeFileResult readOnly = SaveDesignFile(kept, ManualDesign());
    EXPECT_EQ(readOnly.Fault, WholeFileFault::ReadOnly);
    EXPECT_EQ(ReadFile(kept), "the earlier design\n");

    EXPECT_EQ(SaveDesignFile(folder.Path() / "missing" / "a.zembro", ManualDesign()).Fault,
              WholeFileFault::NoNewFile);

    // Texts too long for any design file (no input box holds them).
    SavedDesign huge = ManualDesign();
    huge.Request.LowerFreqText = std::string(MaxDesignFileBytes, '1');
    const WholeFileResult tooLarge = SaveDesignFile(folder.Path() / "huge.zembro", huge);
    EXPECT_EQ(tooLarge.Fault, WholeFileFault::WriteFailed);
    EXPECT_EQ(tooLarge.Error, EFBIG);
    EXPECT_FALSE(fs::exists(folder.Path() / "huge.zembro"));
    // Nothing left behind in the folder but the kept file.
    int entries = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(folder.Path())) entries += e.path() != kept;
    EXPECT_EQ(entries, 0);
}

}  // namespace
}  // namespace zembro
