// A file written whole or not at all: what stands at the target before, and
// what the target, the folder and any file outside it hold after.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "io/temporary_files.h"
#include "io/whole_file.h"
#include "support/file_faults.h"
#include "support/test_doubles.h"

namespace zembro {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;

constexpr const char* OldText = "the old text\r\n";
constexpr const char* NewText = "        ZEMBRO IMPEDANCE MATCH\r\n\r\n        R=50 Ohm\r\n";

void Put(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// A folder "work" that the file is written into, beside a folder "outside"
// that links at the target may point into.
struct Place {
    TempDir root;
    fs::path work = root.Path() / "work";
    fs::path outside = root.Path() / "outside";
    fs::path target = work / "zembro.prt";
    fs::path victim = outside / "victim.txt";
    Place() {
        fs::create_directory(work);
        fs::create_directory(outside);
        Put(victim, "the victim's own text\n");
    }
};

TEST(WholeFile, ALinkAtTheTargetIsReplacedAndWhatItNamesIsKept) {
    const struct {
        const char* name;
        std::function<void(const Place&)> plant;
    } cases[] = {
        {"nothing", [](const Place&) {}},
        {"an earlier file", [](const Place& p) { Put(p.target, OldText); }},
        {"a link to a file outside", [](const Place& p) { fs::create_symlink(p.victim, p.target); }},
        {"a hard link to a file outside", [](const Place& p) { fs::create_hard_link(p.victim, p.target); }},
        {"a dangling link", [](const Place& p) { fs::create_symlink(p.outside / "made.txt", p.target); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Place p;
        c.plant(p);
        const WholeFileResult result = WriteWholeFile(p.target, NewText);
        EXPECT_TRUE(result.Written()) << WholeFileFaultText(result);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(p.target)));
        EXPECT_EQ(ReadFile(p.target), NewText);
        EXPECT_EQ(fs::hard_link_count(p.target), 1u);
        // Outside, everything stays as it was.
        EXPECT_EQ(ReadFile(p.victim), "the victim's own text\n");
        EXPECT_EQ(Names(p.outside), std::set<std::string>{"victim.txt"});
        EXPECT_EQ(Names(p.work), std::set<std::string>{"zembro.prt"});
    }
}

// Targets that are not replaced: the target and its folder keep what they
// held, and no new file is left behind.
TEST(WholeFile, ATargetThatCannotBeReplacedIsLeftAsItWas) {
    const struct {
        const char* name;
        std::function<fs::path(const Place&)> plant;  // gives the path to write
        WholeFileFault fault;
    } cases[] = {
        {"a folder",
         [](const Place& p) {
             fs::create_directory(p.target);
             return p.target;
         },
         WholeFileFault::NotARegularFile},
        {"a pipe",
         [](const Place& p) {
             ::mkfifo(p.target.c_str(), 0644);
             return p.target;
         },
         WholeFileFault::NotARegularFile},
        // A link to what is no plain file is no planted file: neither it nor
        // what it names is touched.
        {"a link to a folder outside",
         [](const Place& p) {
             fs::create_symlink(p.outside, p.target);
             return p.target;
         },
         WholeFileFault::NotARegularFile},
        {"a file without write permission",
         [](const Place& p) {
             Put(p.target, OldText);
             fs::permissions(p.target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
             return p.target;
         },
         WholeFileFault::ReadOnly},
        {"a missing folder", [](const Place& p) { return p.work / "missing" / "zembro.prt"; },
         WholeFileFault::NoNewFile},
        {"a folder name", [](const Place& p) { return p.work / ""; }, WholeFileFault::NoFileName},
        {"no name at all", [](const Place&) { return fs::path(); }, WholeFileFault::NoFileName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Place p;
        const fs::path target = c.plant(p);
        const std::set<std::string> before = Names(p.work);
        const fs::file_status status = fs::symlink_status(p.target);
        const WholeFileResult result = WriteWholeFile(target, NewText);
        EXPECT_EQ(result.Fault, c.fault) << WholeFileFaultText(result);
        EXPECT_FALSE(WholeFileFaultText(result).empty());
        EXPECT_EQ(Names(p.work), before);
        EXPECT_EQ(fs::symlink_status(p.target).type(), status.type());
        if (fs::is_regular_file(status)) {
            EXPECT_EQ(ReadFile(p.target), OldText);
        }
    }
}

// The system's own names, and links into or through them, as an attacker or
// a mistyped option may give them: nothing is replaced, nothing written
// through, whatever the link resolves to. /dev/stdout is such a link, through
// /proc/self/fd/1 to the standard output, which may be a plain file.
TEST(WholeFile, TheSystemsFilesAndLinksIntoThemAreKept) {
    // A plain file outside, open in this process, so that /proc/self/fd
    // names it as /dev/stdout names a redirected output.
    const struct {
        const char* name;
        std::function<fs::path(const Place&, int fd)> plant;  // gives the path to write
    } cases[] = {
        {"the null device", [](const Place&, int) { return fs::path("/dev/null"); }},
        {"a new name in the kernel's folder of the process",
         [](const Place&, int) { return fs::path("/proc/self/zembro.prt"); }},
        {"the open file by its name in /proc",
         [](const Place&, int fd) { return fs::path("/proc/self/fd") / std::to_string(fd); }},
        {"a link to the open file through /proc/self/fd",
         [](const Place& p, int fd) {
             fs::create_symlink(fs::path("/proc/self/fd") / std::to_string(fd), p.target);
             return p.target;
         }},
        {"a link to the null device",
         [](const Place& p, int) {
             fs::create_symlink("/dev/null", p.target);
             return p.target;
         }},
        {"a link to the full device",
         [](const Place& p, int) {
             fs::create_symlink("/dev/full", p.target);
             return p.target;
         }},
        {"a link into /sys",
         [](const Place& p, int) {
             fs::create_symlink("/sys/kernel/zembro.prt", p.target);
             return p.target;
         }},
        {"a relative link that climbs into /proc",
         [](const Place& p, int fd) {
             fs::path up;
             for (auto it = ++p.work.begin(); it != p.work.end(); ++it) up /= "..";
             fs::create_symlink(up / "proc" / "self" / "fd" / std::to_string(fd), p.target);
             return p.target;
         }},
        {"a link to a link outside that leads through /proc",
         [](const Place& p, int fd) {
             fs::create_symlink(fs::path("/proc/self/fd") / std::to_string(fd), p.outside / "hop");
             fs::create_symlink(p.outside / "hop", p.target);
             return p.target;
         }},
        {"a new name in a linked folder that is /proc/self",
         [](const Place& p, int) {
             fs::create_directory_symlink("/proc/self", p.work / "self");
             return p.work / "self" / "zembro.prt";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Place p;
        const int fd = ::open(p.victim.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const fs::path target = c.plant(p, fd);
        const std::set<std::string> before = Names(p.work);
        const fs::path link = fs::is_symlink(p.target) ? fs::read_symlink(p.target) : fs::path();
        const WholeFileResult result = WriteWholeFile(target, NewText);
        ::close(fd);
        EXPECT_EQ(result.Fault, WholeFileFault::SystemFile) << WholeFileFaultText(result);
        EXPECT_NE(WholeFileFaultText(result).find("system"), std::string::npos);
        EXPECT_EQ(Names(p.work), before);
        if (!link.empty()) {
            ASSERT_TRUE(fs::is_symlink(p.target));
            EXPECT_EQ(fs::read_symlink(p.target), link);
        }
        EXPECT_EQ(ReadFile(p.victim), "the victim's own text\n");
        EXPECT_EQ(Names(p.outside).count("victim.txt"), 1u);
    }
}

// /dev/shm is the one folder under /dev for users' files, memory-backed,
// where a file is written as anywhere else.
TEST(WholeFile, TheSharedMemoryFolderTakesFilesAsAnyFolder) {
    if (::access("/dev/shm", W_OK) != 0) GTEST_SKIP() << "no /dev/shm to write";
    char pattern[] = "/dev/shm/zembro-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    const WholeFileResult result = WriteWholeFile(folder / "zembro.prt", NewText);
    EXPECT_TRUE(result.Written()) << WholeFileFaultText(result);
    EXPECT_EQ(ReadFile(folder / "zembro.prt"), NewText);
    fs::remove_all(folder);
}

// A replaced file keeps who may read it: a private report or export stays
// private, a group's file stays the group's. As root, the owner and group of
// another user's file are kept as well.
TEST(WholeFile, AReplacedFileKeepsItsOwnerGroupAndPermissions) {
    const bool asRoot = ::geteuid() == 0;
    // Another user's file where root writes; the writer's own otherwise.
    const uid_t owner = asRoot ? 65534 : ::geteuid();
    const gid_t group = asRoot ? 65534 : ::getegid();
    const struct {
        const char* name;
        mode_t mode;      // of the file at the target
        bool linked;      // the target is a link to that file outside, not the file
        mode_t expected;  // of the new file, with the umask 022
    } cases[] = {
        {"a private file", 0600, false, 0600},
        {"a file of the group", 0640, false, 0640},
        {"a file the group may write", 0664, false, 0664},
        {"a file anyone may write", 0666, false, 0666},
        {"a file others may read but not the group", 0604, false, 0604},
        {"a program that runs as its owner: the bit is not carried over", 04755, false, 0755},
        {"a link to a private file: the link is replaced by a new file", 0600, true, 0644},
    };
    const mode_t previous = ::umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Place p;
        const fs::path file = c.linked ? p.victim : p.target;
        Put(file, OldText);
        ASSERT_EQ(::chown(file.c_str(), owner, group), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        if (c.linked) fs::create_symlink(p.victim, p.target);
        const WholeFileResult result = WriteWholeFile(p.target, NewText);
        ASSERT_TRUE(result.Written()) << WholeFileFaultText(result);
        EXPECT_EQ(ReadFile(p.target), NewText);
        struct stat s {};
        ASSERT_EQ(::lstat(p.target.c_str(), &s), 0);
        EXPECT_TRUE(S_ISREG(s.st_mode));
        EXPECT_EQ(s.st_mode & 07777, c.expected);
        EXPECT_EQ(s.st_uid, c.linked ? ::geteuid() : owner);
        EXPECT_EQ(s.st_gid, c.linked ? ::getegid() : group);
    }
    ::umask(previous);
}

TEST(WholeFile, TheNewFileTakesTheUsualModeLessTheUmask) {
    for (const mode_t mask : {mode_t{0}, mode_t{002}, mode_t{022}, mode_t{027}, mode_t{077}}) {
        SCOPED_TRACE(mask);
        Place p;
        const mode_t previous = ::umask(mask);
        const WholeFileResult result = WriteWholeFile(p.target, NewText);
        ::umask(previous);
        ASSERT_TRUE(result.Written());
        struct stat s {};
        ASSERT_EQ(::stat(p.target.c_str(), &s), 0);
        EXPECT_EQ(s.st_mode & 07777, 0666 & ~mask);
    }
}

// A disk that fills, a write cut short by the file size limit: the earlier
// file stays whole and the new one is gone.
TEST(WholeFile, AWriteThatFailsPartWayLeavesTheEarlierFile) {
    const struct {
        const char* name;
        std::function<std::string(const fs::path& folder)> fault;
    } cases[] = {
        {"a full disk (a private tmpfs filled to the brim)",
         [](const fs::path& folder) {
             if (std::string why = testing::MountPrivateTmpfs(folder, 64); !why.empty()) return why;
             Put(folder / "zembro.prt", OldText);
             return testing::FillToTheBrim(folder);
         }},
        {"a file size limit below the text",
         [](const fs::path& folder) {
             Put(folder / "zembro.prt", OldText);
             return testing::LimitFileSize(16);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        const std::string found = testing::InChildProcess([&]() -> std::string {
            if (std::string why = c.fault(root.Path()); !why.empty()) return why;
            const std::set<std::string> before = Names(root.Path());
            const WholeFileResult result = WriteWholeFile(root.Path() / "zembro.prt", std::string(8192, 'x'));
            if (result.Fault != WholeFileFault::WriteFailed) return "not a failed write: " + WholeFileFaultText(result);
            if (ReadFile(root.Path() / "zembro.prt") != OldText) return "the earlier file changed";
            if (Names(root.Path()) != before) return "a new file was left behind";
            return "";
        });
        if (found.rfind(testing::SkipPrefix, 0) == 0) {
            std::cout << "[ skipped  ] " << c.name << ": " << found << "\n";
            continue;
        }
        EXPECT_EQ(found, "");
    }
}

// A text made piece by piece: the given pieces in order, then the last one,
// or given up after them.
struct Pieces : PieceMaker {
    std::vector<std::string> Given;
    bool AbandonAtEnd = false;
    std::size_t Asked = 0;
    PieceStep Next(std::string& piece) override {
        if (!piece.empty()) return PieceStep::Abandon;  // each piece starts empty
        if (Asked == Given.size()) return ++Asked, PieceStep::Abandon;
        piece += Given[Asked++];
        if (Asked < Given.size()) return PieceStep::More;
        return AbandonAtEnd ? PieceStep::Abandon : PieceStep::Last;
    }
};

// Written in pieces, a file keeps every guarantee of a whole text: a link at
// the target replaced and what it names kept, a private file's permissions
// kept; a text given up part way, a write that fails part way and a target
// that is no file leave the target and its folder as they were.
TEST(WholeFileInPieces, IsWrittenWholeOrNotAtAll) {
    const std::string big(3 << 20, 'y');
    const struct {
        const char* name;
        std::vector<std::string> pieces;
        bool abandon;
        std::function<std::string(const Place&)> plant;  // "" or why the case cannot run here
        WholeFileFault fault;
    } cases[] = {
        {"pieces, an empty one among them, over a link to a file outside",
         {"frequency_ghz\n", "", "1,2\n", big, "3,4\n"}, false,
         [](const Place& p) { return fs::create_symlink(p.victim, p.target), std::string(); }, WholeFileFault::None},
        {"over a private file", {"a\n", "b\n"}, false,
         [](const Place& p) { return Put(p.target, OldText), ::chmod(p.target.c_str(), 0600), std::string(); },
         WholeFileFault::None},
        {"given up after a large piece", {"a\n", big}, true,
         [](const Place& p) { return Put(p.target, OldText), std::string(); }, WholeFileFault::Abandoned},
        {"a file size limit below the text", {"a\n", big}, false,
         [](const Place& p) { return Put(p.target, OldText), testing::LimitFileSize(1 << 20); },
         WholeFileFault::WriteFailed},
        {"a folder at the target", {"a\n"}, false,
         [](const Place& p) { return fs::create_directory(p.target), std::string(); },
         WholeFileFault::NotARegularFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Place p;
        const std::string found = testing::InChildProcess([&]() -> std::string {
            if (std::string why = c.plant(p); !why.empty()) return why;
            const bool wasFile = fs::is_regular_file(fs::symlink_status(p.target));
            const std::string before = wasFile ? ReadFile(p.target) : "";
            const std::set<std::string> names = Names(p.work);
            Pieces maker;
            maker.Given = c.pieces;
            maker.AbandonAtEnd = c.abandon;
            const WholeFileResult result = WriteWholeFileInPieces(p.target, maker, Durability::Synchronised);
            if (result.Fault != c.fault) return "fault: " + WholeFileFaultText(result);
            if (ReadFile(p.victim) != "the victim's own text\n") return "the file outside changed";
            if (c.fault == WholeFileFault::NotARegularFile && maker.Asked != 0) return "a piece was asked for";
            if (c.fault != WholeFileFault::None) {
                if (Names(p.work) != names) return "the folder changed";
                if (wasFile && ReadFile(p.target) != before) return "the earlier file changed";
                return "";
            }
            std::string whole;
            for (const std::string& piece : c.pieces) whole += piece;
            if (!fs::is_regular_file(fs::symlink_status(p.target)) || ReadFile(p.target) != whole) return "not whole";
            if (Names(p.work) != std::set<std::string>{"zembro.prt"}) return "a new file was left behind";
            struct stat st {};
            ::stat(p.target.c_str(), &st);
            if (wasFile && (st.st_mode & 0777) != 0600) return "the permissions were not kept";
            return "";
        });
        if (found.rfind(testing::SkipPrefix, 0) == 0) {
            std::cout << "[ skipped  ] " << c.name << ": " << found << "\n";
            continue;
        }
        EXPECT_EQ(found, "");
    }
}

// A folder on a read-only file system (a private tmpfs, remounted read-only
// in a child process): no new file, though root could write the file in place.
TEST(WholeFile, AFolderOfAReadOnlyFileSystemTakesNoNewFile) {
    TempDir root;
    const std::string found = testing::InChildProcess([&]() -> std::string {
        if (std::string why = testing::MountPrivateTmpfs(root.Path(), 64); !why.empty()) return why;
        Put(root.Path() / "zembro.prt", OldText);
        if (::mount(nullptr, root.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            return std::string(testing::SkipPrefix) + "the tmpfs cannot be made read-only: " + std::strerror(errno);
        }
        const WholeFileResult result = WriteWholeFile(root.Path() / "zembro.prt", NewText);
        if (result.Fault != WholeFileFault::NoNewFile || result.Error != EROFS) {
            return "not refused for its folder: " + WholeFileFaultText(result);
        }
        if (ReadFile(root.Path() / "zembro.prt") != OldText) return "the file changed";
        if (Names(root.Path()) != std::set<std::string>{"zembro.prt"}) return "a new file was left behind";
        return "";
    });
    if (found.rfind(testing::SkipPrefix, 0) == 0) GTEST_SKIP() << found;
    EXPECT_EQ(found, "");
}

// The signal that interrupts the child's write, sent from within the write:
// the write beyond the file size limit raises SIGXFSZ, whose handler sends it.
volatile std::sig_atomic_t Interruption = 0;
extern "C" void Interrupt(int) { ::raise(Interruption); }

// A run interrupted in mid-write, by Ctrl+C (SIGINT) or the system's request
// to end (SIGTERM): the new file, written in part, goes with the run, the
// target keeps its earlier text, and the run ends by that signal. Without the
// handlers the part-written file stays behind, with a name that tells it is
// this program's.
TEST(WholeFile, AnInterruptedWriteLeavesNoNewFile) {
    const struct {
        const char* name;
        int signal;
        bool handlers;
    } cases[] = {
        {"SIGTERM", SIGTERM, true},
        {"SIGINT", SIGINT, true},
        {"SIGTERM without the handlers", SIGTERM, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Place p;
        Put(p.target, OldText);
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (c.handlers) InstallTemporaryFileCleanup();
            Interruption = c.signal;
            ::signal(SIGXFSZ, Interrupt);
            const rlimit limit{16384, 16384};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            WriteWholeFile(p.target, std::string(1 << 20, 'x'));
            ::_exit(0);  // not reached: the write is interrupted
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child was not ended by a signal: " << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);
        EXPECT_EQ(ReadFile(p.target), OldText);
        std::set<std::string> left = Names(p.work);
        left.erase("zembro.prt");
        if (c.handlers) {
            EXPECT_TRUE(left.empty()) << *left.begin();
        } else {
            ASSERT_EQ(left.size(), 1u);
            EXPECT_TRUE(IsTemporaryFileName(*left.begin())) << *left.begin();
        }
    }
}

// Temporary files that a run could not remove (a SIGKILL, a power cut) are
// removed by a later write into their folder once they are a day old; every
// other file is kept: a recent one, which may be a write in progress, names
// that are not this program's, links, folders, another user's files.
TEST(WholeFile, AWriteRemovesTheFoldersStaleTemporaryFiles) {
    const bool asRoot = ::geteuid() == 0;
    const struct {
        const char* name;
        std::function<void(const fs::path&, const Place&)> make;
        bool old;
        bool removed;
    } entries[] = {
        {".zembro.prt.zembro-k3Jx9Q.tmp", [](const fs::path& f, const Place&) { Put(f, "part"); }, true, true},
        {".match.s2p.zembro-000000.tmp", [](const fs::path& f, const Place&) { Put(f, "part"); }, true, true},
        {".zembro.prt.zembro-Fresh1.tmp", [](const fs::path& f, const Place&) { Put(f, "part"); }, false, false},
        {".zembro.prt.zembro-k3Jx9.tmp", [](const fs::path& f, const Place&) { Put(f, "x"); }, true, false},
        {".zembro.prt.zembro-k3Jx9_.tmp", [](const fs::path& f, const Place&) { Put(f, "x"); }, true, false},
        {".zembro.prt.k3Jx9Q.tmp", [](const fs::path& f, const Place&) { Put(f, "x"); }, true, false},
        {"zembro.prt.zembro-k3Jx9Q.tmp", [](const fs::path& f, const Place&) { Put(f, "x"); }, true, false},
        {".zembro-k3Jx9Q.tmp", [](const fs::path& f, const Place&) { Put(f, "x"); }, true, false},
        {".link.zembro-Link01.tmp", [](const fs::path& f, const Place& p) { fs::create_symlink(p.victim, f); }, true,
         false},
        {".folder.zembro-Fold01.tmp", [](const fs::path& f, const Place&) { fs::create_directory(f); }, true, false},
        {".others.zembro-Other1.tmp",
         [asRoot](const fs::path& f, const Place&) {
             Put(f, "x");
             if (asRoot) {
                 EXPECT_EQ(::chown(f.c_str(), 65534, 65534), 0);
             }
         },
         true, !asRoot},
    };
    Place p;
    const timespec now{0, UTIME_NOW};
    const timespec twoDaysAgo{std::time(nullptr) - 2 * 24 * 60 * 60, 0};
    for (const auto& e : entries) {
        const fs::path file = p.work / e.name;
        e.make(file, p);
        const timespec times[2] = {e.old ? twoDaysAgo : now, e.old ? twoDaysAgo : now};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << e.name;
    }
    const WholeFileResult result = WriteWholeFile(p.target, NewText);
    ASSERT_TRUE(result.Written()) << WholeFileFaultText(result);
    std::set<std::string> expected{"zembro.prt"};
    for (const auto& e : entries) {
        if (!e.removed) expected.insert(e.name);
    }
    EXPECT_EQ(Names(p.work), expected);
    EXPECT_EQ(ReadFile(p.victim), "the victim's own text\n");
}

// Permissions as a user without the privileges of root (a child process
// becomes such a user when the tests run as root): a folder that takes no new
// file keeps a file that could have been written in place, and a file that
// this user may not write is kept although the folder would let it be replaced.
TEST(WholeFile, PermissionsOfTheFolderAndTheFileAreKept) {
    // Made by root for the unprivileged user: a folder of its own holding a file of root's.
    TempDir root;
    const bool asRoot = ::geteuid() == 0;
    const fs::path shared = root.Path() / "shared";
    if (asRoot) {
        fs::create_directory(shared);
        Put(shared / "zembro.prt", OldText);
        fs::permissions(shared, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_all);
        fs::permissions(root.Path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    }
    const std::string found = testing::InChildProcess([&]() -> std::string {
        if (std::string why = testing::BecomeUnprivileged(); !why.empty()) return why;
        const fs::path folder = testing::MakeChildFolder();
        if (folder.empty()) return std::string(testing::SkipPrefix) + "no folder for an unprivileged user";
        std::string wrong;
        // The folder without write permission, its file writable.
        Put(folder / "zembro.prt", OldText);
        fs::permissions(folder / "zembro.prt", fs::perms::all);
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        const WholeFileResult inPlace = WriteWholeFile(folder / "zembro.prt", NewText);
        fs::permissions(folder, fs::perms::owner_all);
        if (inPlace.Fault != WholeFileFault::NoNewFile) wrong += "folder: " + WholeFileFaultText(inPlace) + "; ";
        if (ReadFile(folder / "zembro.prt") != OldText) wrong += "the file in the closed folder changed; ";
        fs::remove_all(folder);
        // Another user's file in a folder this user may write.
        if (asRoot) {
            const WholeFileResult others = WriteWholeFile(shared / "zembro.prt", NewText);
            if (others.Fault != WholeFileFault::ReadOnly) wrong += "root's file: " + WholeFileFaultText(others) + "; ";
            if (ReadFile(shared / "zembro.prt") != OldText) wrong += "root's file changed; ";
            if (Names(shared) != std::set<std::string>{"zembro.prt"}) wrong += "a new file was left behind; ";
        }
        return wrong;
    });
    if (found.rfind(testing::SkipPrefix, 0) == 0) GTEST_SKIP() << found;
    EXPECT_EQ(found, "");
}

// Two names are one output when they lead to one entry of one folder, or to
// one existing file.
TEST(WholeFile, SameFileComparesTheEntryAndTheFile) {
    TempDir root;
    const fs::path d = root.Path();
    fs::create_directory(d / "sub");
    fs::create_directory_symlink(d / "sub", d / "linked");
    Put(d / "a.csv", "a");
    fs::create_hard_link(d / "a.csv", d / "hard.csv");
    fs::create_symlink(d / "a.csv", d / "soft.csv");
    Put(d / "b.csv", "a");
    const struct {
        fs::path a, b;
        bool same;
    } cases[] = {
        {d / "a.csv", d / "a.csv", true},
        {d / "a.csv", d / "." / "a.csv", true},
        {d / "a.csv", d / "sub" / ".." / "a.csv", true},
        {d / "sub" / "new.csv", d / "linked" / "new.csv", true},  // not there yet, one folder
        {d / "new.csv", d / "sub" / ".." / "new.csv", true},
        {d / "a.csv", d / "hard.csv", true},
        {d / "a.csv", d / "soft.csv", true},
        {d / "a.csv", d / "b.csv", false},                        // the same text, two files
        {d / "new.csv", d / "sub" / "new.csv", false},
        {d / "a.csv", d / "A.csv", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.string() + " / " + c.b.string());
        EXPECT_EQ(SameFile(c.a, c.b), c.same);
        EXPECT_EQ(SameFile(c.b, c.a), c.same);
    }
    // A relative name and the absolute one.
    const fs::path here = fs::current_path();
    EXPECT_TRUE(SameFile("zembro-relative.csv", here / "zembro-relative.csv"));
}

// A file read whole: a plain file up to the limit, by the size its open
// descriptor gives; what is larger, what is no plain file and what does not
// keep to its size refused, with why.
TEST(WholeFileReading, ReadsAPlainFileOfAtMostTheLimit) {
    TempDir folder;
    const fs::path d = folder.Path();
    Put(d / "limit", std::string(4096, 'x'));
    Put(d / "beyond", std::string(4097, 'x'));
    Put(d / "empty", "");
    Put(d / "lines", NewText);
    ASSERT_EQ(::mkfifo((d / "pipe").c_str(), 0600), 0);
    const struct {
        const char* name;
        fs::path file;
        ReadFault fault;
        std::string text;
        std::uintmax_t size;
        mode_t kind;
        int error;
    } cases[] = {
        {"a file of the limit", d / "limit", ReadFault::None, std::string(4096, 'x'), 4096, S_IFREG, 0},
        {"an empty file", d / "empty", ReadFault::None, "", 0, S_IFREG, 0},
        {"a file's bytes as they are", d / "lines", ReadFault::None, NewText, std::string(NewText).size(), S_IFREG, 0},
        {"a byte beyond the limit", d / "beyond", ReadFault::TooLarge, "", 4097, S_IFREG, 0},
        {"no file", d / "none", ReadFault::OpenFailed, "", 0, 0, ENOENT},
        {"a named pipe", d / "pipe", ReadFault::NotARegularFile, "", 0, S_IFIFO, 0},
        {"a folder", d, ReadFault::NotARegularFile, "", 0, S_IFDIR, 0},
        {"a terminal's device, never made the process's own", "/dev/tty", ReadFault::NotARegularFile, "", 0, S_IFCHR, 0},
        // A file of the system that says it is empty and holds more.
        {"more bytes than its size", "/proc/self/status", ReadFault::Grew, "", 0, S_IFREG, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WholeFileReading r = ReadWholeFile(c.file, 4096);
        if (c.file == "/dev/tty" && r.Fault == ReadFault::OpenFailed) continue;  // no terminal to open here
        EXPECT_EQ(r.Fault, c.fault);
        EXPECT_EQ(r.Text, c.text);
        EXPECT_EQ(r.Size, c.size);
        EXPECT_EQ(r.Kind, c.kind);
        EXPECT_EQ(r.Error, c.error);
    }
}

}  // namespace
}  // namespace zembro
