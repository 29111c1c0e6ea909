#include "io/whole_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "io/temporary_files.h"

namespace zembro {

namespace {

// Names are tried until one is free; another process taking the same random
// name twice running is all but impossible.
constexpr int NameAttempts = 100;

// The links followed on the way to a file before the way counts as a loop,
// as the system counts them.
constexpr int LinkHops = 40;

// The system's own folders: the devices, and the kernel's views of its
// processes and devices. A name there is no file of the user's, though it
// may look like one: /dev/stdout is a link through /proc/self/fd to whatever
// the standard output is, a plain file among them. The one folder of /dev
// for users' files, the memory-backed /dev/shm, is as any other folder.
bool IsSystemPath(const std::filesystem::path& absolute) {
    const std::string& p = absolute.native();
    auto within = [&p](std::string_view folder) {
        return p.compare(0, folder.size(), folder) == 0 && (p.size() == folder.size() || p[folder.size()] == '/');
    };
    if (within("/dev/shm")) return false;
    return within("/dev") || within("/proc") || within("/sys");
}

// The kernel's own file systems, wherever they are mounted.
bool IsSystemFileSystem(const std::filesystem::path& path) {
    struct statfs s {};
    if (::statfs(path.c_str(), &s) != 0) return false;
    switch (static_cast<unsigned long>(s.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case SECURITYFS_MAGIC:
    case TRACEFS_MAGIC:
    case BPF_FS_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
        return true;
    default:
        return false;
    }
}

// True when the way from target to the file it names passes through the
// system's folders: target lies in one, or a link on the way (target itself,
// or a folder above it) lies in one or points into one. The way is walked a
// name at a time, each link read and followed, as the system itself resolves
// a path; beyond a name that does not exist, the rest is taken as written.
bool ReachesSystemFiles(const std::filesystem::path& target) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(target, ec);
    if (ec) return false;
    // The names still to walk, the next one last.
    std::vector<std::string> ahead;
    auto pushAhead = [&ahead](const std::filesystem::path& path) {
        std::vector<std::string> names;
        for (const std::filesystem::path& name : path.relative_path()) names.push_back(name.string());
        ahead.insert(ahead.end(), names.rbegin(), names.rend());
    };
    pushAhead(absolute);
    std::filesystem::path walked = "/";
    bool exists = true;
    int hops = 0;
    while (!ahead.empty()) {
        const std::string name = std::move(ahead.back());
        ahead.pop_back();
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            walked = walked.parent_path();
            continue;
        }
        const std::filesystem::path next = walked / name;
        struct stat s {};
        if (!exists || ::lstat(next.c_str(), &s) != 0) {
            exists = false;
            walked = next;
            continue;
        }
        if (!S_ISLNK(s.st_mode)) {
            walked = next;
            continue;
        }
        // A loop of links: the write itself finds that the link names no file.
        if (++hops > LinkHops) return false;
        // A link of the system's, such as /dev/stdout or /proc/self.
        if (IsSystemPath(next) || IsSystemFileSystem(walked)) return true;
        std::string link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(next.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<std::size_t>(length) >= link.size()) return false;
        link.resize(static_cast<std::size_t>(length));
        // An absolute link starts again from the root; a relative one goes
        // on from the folder that holds it.
        if (!link.empty() && link[0] == '/') walked = "/";
        pushAhead(std::filesystem::path(link));
    }
    return IsSystemPath(walked) || IsSystemFileSystem(exists ? walked : walked.parent_path());
}

WholeFileResult Failure(WholeFileFault fault, int error) { return {fault, error}; }

bool WriteAll(int fd, std::string_view text) {
    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, next, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        next += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// The new file takes the owner, group and permissions of the plain file it
// replaces, so that a private file stays private and another user's file
// stays theirs. The owner is kept where the writer may give files away (root),
// the group where the writer is one of its members; otherwise the file is the
// writer's, as any new file. The set-user and set-group bits are not carried
// over to a file of new content.
void KeepOwnerAndPermissions(int fd, const struct stat& replaced) {
    if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0 && errno == EPERM) {
        ::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
    }
    ::fchmod(fd, replaced.st_mode & 0777);
}

// The folder's entry made lasting: the rename reaches the disk.
void SynchroniseFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The name of target in its folder with the folders' links resolved, where
// they exist; the name itself stays as it is.
std::filesystem::path EntryOf(const std::filesystem::path& target) {
    std::error_code ec;
    std::filesystem::path whole = std::filesystem::absolute(target, ec);
    if (ec) whole = target;
    std::filesystem::path folder = std::filesystem::weakly_canonical(whole.parent_path(), ec);
    if (ec) folder = whole.parent_path();
    return (folder / whole.filename()).lexically_normal();
}

}  // namespace

// Writes what write puts into the new file descriptor as the whole content of
// target. write returns the fault of its own (None when the text went whole)
// with the system's error number.
template <class Write>
WholeFileResult WriteThroughNewFile(const std::filesystem::path& target, Durability durability, Write&& write) {
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..") return Failure(WholeFileFault::NoFileName, 0);

    // Nothing of the system's is replaced, nor written through a link.
    if (ReachesSystemFiles(target)) return Failure(WholeFileFault::SystemFile, 0);

    struct stat existing {};
    if (::lstat(target.c_str(), &existing) == 0) {
        // Anything but a plain file is left alone. A link is replaced, never
        // followed, unless it names something that is no plain file: a link
        // such as /dev/stdout is a part of the system, not a planted file.
        if (S_ISDIR(existing.st_mode) || (!S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode))) {
            return Failure(WholeFileFault::NotARegularFile, 0);
        }
        struct stat named {};
        if (S_ISLNK(existing.st_mode) && ::stat(target.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
            return Failure(WholeFileFault::NotARegularFile, 0);
        }
        if (S_ISREG(existing.st_mode)) {
            if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return Failure(WholeFileFault::ReadOnly, 0);
            if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno != EROFS) {
                return Failure(WholeFileFault::ReadOnly, errno);
            }
        }
    } else if (errno != ENOENT) {
        return Failure(WholeFileFault::NoNewFile, errno);
    }

    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    RemoveStaleTemporaryFiles(folder);
    std::filesystem::path fresh;
    int fd = -1;
    std::optional<TemporaryFileGuard> registered;
    for (int attempt = 0; attempt < NameAttempts && fd < 0; ++attempt) {
        fresh = folder / TemporaryFileName(name);
        // Made and registered together: an interruption finds it registered or not yet made.
        const InterruptionsDeferred deferred;
        // Exclusive: the name must be new, and no link at it is followed.
        fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return Failure(WholeFileFault::NoNewFile, errno);
        if (fd >= 0) registered.emplace(fresh);
    }
    if (fd < 0) return Failure(WholeFileFault::NoNewFile, EEXIST);
    if (S_ISREG(existing.st_mode)) KeepOwnerAndPermissions(fd, existing);

    const auto [written, writeError] = write(fd);
    WholeFileFault fault = written;
    bool whole = fault == WholeFileFault::None;
    int error = writeError;
    if (whole && durability == Durability::Synchronised && ::fsync(fd) != 0) {
        whole = false;
        error = errno;
    }
    // A file system may report a failed write only when the file is closed.
    if (::close(fd) != 0 && whole) {
        whole = false;
        error = errno;
    }
    if (!whole && fault == WholeFileFault::None) fault = WholeFileFault::WriteFailed;
    {
        // Removed or renamed, and forgotten with it.
        const InterruptionsDeferred deferred;
        if (!whole) {
            ::unlink(fresh.c_str());
            registered.reset();
            return Failure(fault, error);
        }
        if (::rename(fresh.c_str(), target.c_str()) != 0) {
            error = errno;
            ::unlink(fresh.c_str());
            registered.reset();
            return Failure(WholeFileFault::ReplaceFailed, error);
        }
        registered.reset();
    }
    if (durability == Durability::Synchronised) SynchroniseFolder(folder);
    return {};
}

WholeFileResult WriteWholeFile(const std::filesystem::path& target, std::string_view text, Durability durability) {
    return WriteThroughNewFile(target, durability, [text](int fd) {
        const bool whole = WriteAll(fd, text);
        return std::pair{whole ? WholeFileFault::None : WholeFileFault::WriteFailed, whole ? 0 : errno};
    });
}

WholeFileResult WriteWholeFileInPieces(const std::filesystem::path& target, PieceMaker& maker,
                                       Durability durability) {
    return WriteThroughNewFile(target, durability, [&maker, durability](int fd) {
        // A file to be synchronised goes to the disk as it is written, a few
        // mebibytes at a time, while the next pieces are made: the disk's
        // work overlaps the making, and the synchronisation at the end waits
        // only for the last of it.
        constexpr std::uintmax_t WriteOutBytes = std::uintmax_t{8} << 20;
        std::uintmax_t written = 0;
        std::uintmax_t writtenOut = 0;
        std::string piece;
        for (;;) {
            piece.clear();
            const PieceStep step = maker.Next(piece);
            if (step == PieceStep::Abandon) return std::pair{WholeFileFault::Abandoned, 0};
            if (!WriteAll(fd, piece)) return std::pair{WholeFileFault::WriteFailed, errno};
            written += piece.size();
            if (durability == Durability::Synchronised && written - writtenOut >= WriteOutBytes) {
                // Only a start of the write-out: its errors are the final fsync's to report.
                ::sync_file_range(fd, static_cast<off_t>(writtenOut), static_cast<off_t>(written - writtenOut),
                                  SYNC_FILE_RANGE_WRITE);
                writtenOut = written;
            }
            if (step == PieceStep::Last) return std::pair{WholeFileFault::None, 0};
        }
    });
}

std::string WholeFileFaultText(const WholeFileResult& result) {
    const std::string cause = result.Error != 0 ? std::string(" (") + std::strerror(result.Error) + ")" : "";
    switch (result.Fault) {
    case WholeFileFault::None: return "";
    case WholeFileFault::NoFileName: return "the path names no file";
    case WholeFileFault::NotARegularFile: return "it is not a plain file";
    case WholeFileFault::SystemFile: return "it is one of the system's files (under /dev, /proc or /sys) and is kept as it is";
    case WholeFileFault::ReadOnly: return "the file is read-only and is kept as it is";
    case WholeFileFault::NoNewFile: return "its folder takes no new file" + cause;
    case WholeFileFault::WriteFailed: return "the text could not be written whole" + cause;
    case WholeFileFault::ReplaceFailed: return "the new file could not take its name" + cause;
    case WholeFileFault::Abandoned: return "its text could not be completed";
    }
    return "";
}

FileBlocks::FileBlocks(const std::filesystem::path& file, std::size_t limit) {
    auto fail = [this](ReadFault fault, int error) {
        opening_.Fault = fault;
        opening_.Error = error;
        ended_ = true;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    };
    // Not waiting on the open, as ReadWholeFile opens.
    fd_ = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        fail(ReadFault::OpenFailed, errno);
        return;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        fail(ReadFault::ReadFailed, errno);
        return;
    }
    opening_.Kind = info.st_mode & S_IFMT;
    if (!S_ISREG(info.st_mode)) {
        fail(ReadFault::NotARegularFile, 0);
        return;
    }
    opening_.Size = static_cast<std::uintmax_t>(info.st_size);
    if (opening_.Size > limit) fail(ReadFault::TooLarge, 0);
}

FileBlocks::~FileBlocks() {
    if (fd_ >= 0) ::close(fd_);
}

bool FileBlocks::ReadMore(std::string& text, std::size_t most) {
    if (ended_ || most == 0) return false;
    // No more than the size and a byte: a byte beyond it is one the file did
    // not have when it was opened.
    const std::uintmax_t room = opening_.Size + 1 - got_;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uintmax_t>(most, room));
    const std::size_t before = text.size();
    text.resize(before + want);
    std::size_t n = 0;
    while (n < want) {
        const ssize_t r = ::read(fd_, text.data() + before + n, want - n);
        if (r < 0) {
            if (errno == EINTR) continue;
            fault_ = ReadFault::ReadFailed;
            error_ = errno;
            break;
        }
        if (r == 0) break;
        n += static_cast<std::size_t>(r);
    }
    text.resize(before + n);
    got_ += n;
    if (got_ > opening_.Size) {
        fault_ = ReadFault::Grew;
        text.resize(before);
        n = 0;
    }
    if (n < want || fault_ != ReadFault::None) {
        ended_ = true;
        ::close(fd_);
        fd_ = -1;
    }
    return n > 0;
}

WholeFileReading ReadWholeFile(const std::filesystem::path& file, std::size_t limit) {
    WholeFileReading reading;
    auto fail = [&](ReadFault fault, int error) {
        reading.Text.clear();
        reading.Text.shrink_to_fit();
        reading.Fault = fault;
        reading.Error = error;
        return std::move(reading);
    };
    // Not waiting on the open: a pipe opens at once without a writer, a
    // terminal does not become the process's own. Reads of a plain file do
    // not wait either way.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return fail(ReadFault::OpenFailed, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(ReadFault::ReadFailed, error);
    }
    reading.Kind = info.st_mode & S_IFMT;
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(ReadFault::NotARegularFile, 0);
    }
    reading.Size = static_cast<std::uintmax_t>(info.st_size);
    if (reading.Size > limit) {
        ::close(fd);
        return fail(ReadFault::TooLarge, 0);
    }
    // One buffer of the size and a byte more: a byte read into the last
    // place is one the file did not have when it was opened.
    reading.Text.resize(static_cast<std::size_t>(reading.Size) + 1);
    std::size_t got = 0;
    while (got < reading.Text.size()) {
        const ssize_t n = ::read(fd, reading.Text.data() + got, reading.Text.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return fail(ReadFault::ReadFailed, error);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got > reading.Size) return fail(ReadFault::Grew, 0);
    reading.Text.resize(got);  // a file cut short meanwhile is read as it now is
    return reading;
}

std::string FileKindText(mode_t kind) {
    switch (kind & S_IFMT) {
    case S_IFREG: return "a plain file";
    case S_IFDIR: return "a folder";
    case S_IFIFO: return "a named pipe";
    case S_IFCHR:
    case S_IFBLK: return "a device";
    case S_IFSOCK: return "a socket";
    case S_IFLNK: return "a symbolic link";
    }
    return "no plain file";
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (EntryOf(a) == EntryOf(b)) return true;
    // One existing file, as std::filesystem::equivalent finds it, but with a's
    // file held open while b is looked up: a run writing the same folder may
    // replace a in between, and its freed inode number may at once be the
    // number of a new file at b, which two plain lookups would take for one.
    const int held = ::open(a.c_str(), O_PATH | O_CLOEXEC);
    if (held < 0) return false;
    struct stat first {};
    struct stat second {};
    const bool same = ::fstat(held, &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
                      first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    ::close(held);
    return same;
}

}  // namespace zembro
