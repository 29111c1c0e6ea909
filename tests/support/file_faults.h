#pragma once

// Faults of the file system that a test cannot make in its own process: a
// user without the permissions of root, a disk that is full, a file size
// limit. Each runs a body in a child process, which reports what it found as
// text through a pipe: empty when every check held, "SKIP: why" when the
// fault cannot be made here, otherwise what went wrong.

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace zembro::testing {

inline constexpr const char* SkipPrefix = "SKIP: ";

// Runs body in a child process and returns what it reported; the child's end
// by a signal or an exit without a report is reported too.
inline std::string InChildProcess(const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "no pipe to a child process";
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return "no child process";
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string found;
        try {
            found = body();
        } catch (const std::exception& e) {
            found = std::string("exception: ") + e.what();
        }
        const char* next = found.data();
        std::size_t left = found.size();
        while (left > 0) {
            const ssize_t n = ::write(pipeEnds[1], next, left);
            if (n <= 0) break;
            next += n;
            left -= static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string found;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        found.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child process ended abnormally: " + found;
    return found;
}

// In a child process: gives up root for the unprivileged user "nobody"
// (65534), so that file permissions apply. Nothing to do for another user.
inline std::string BecomeUnprivileged() {
    if (::geteuid() != 0) return "";
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
        return std::string(SkipPrefix) + "root cannot become the user nobody here";
    }
    return "";
}

// A folder of its own for an unprivileged child, under the system's
// temporary folder; empty when none can be made.
inline std::filesystem::path MakeChildFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zembro-child-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

// In a child process: mounts a tmpfs of kibibytes KiB, private to the
// process, over folder (in a user and mount namespace of its own, so that no
// privilege is needed where the system allows such namespaces).
inline std::string MountPrivateTmpfs(const std::filesystem::path& folder, int kibibytes) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        return std::string(SkipPrefix) + "no user and mount namespace: " + std::strerror(errno);
    }
    auto put = [](const char* file, const std::string& text) {
        const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        return ok;
    };
    // The user keeps its identity inside the namespace, so that the files it makes have an owner.
    if (!put("/proc/self/setgroups", "deny") || !put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        return std::string(SkipPrefix) + "the namespace's user map cannot be written";
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string(SkipPrefix) + "mounts cannot be made private: " + std::strerror(errno);
    }
    const std::string options = "size=" + std::to_string(kibibytes) + "k,mode=0755";
    if (::mount("zembro-test", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        return std::string(SkipPrefix) + "no tmpfs can be mounted: " + std::strerror(errno);
    }
    return "";
}

// Fills the file system of folder to the last byte with a file "filler".
inline std::string FillToTheBrim(const std::filesystem::path& folder) {
    const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return std::string("no filler file: ") + std::strerror(errno);
    const std::string block(4096, 'f');
    for (;;) {
        const ssize_t n = ::write(fd, block.data(), block.size());
        if (n < 0 && errno == ENOSPC) break;
        if (n < 0) {
            const std::string why = std::strerror(errno);
            ::close(fd);
            return "filling the disk failed: " + why;
        }
    }
    // The last partial block as well.
    while (::write(fd, "f", 1) == 1) {
    }
    ::close(fd);
    return "";
}

// In a child process: limits every file it writes to bytes, and lets a write
// beyond the limit fail (EFBIG) rather than end the process.
inline std::string LimitFileSize(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no file size limit: ") + std::strerror(errno);
    return "";
}

}  // namespace zembro::testing
