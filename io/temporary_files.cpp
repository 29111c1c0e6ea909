#include "io/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <random>

namespace zembro {

namespace {

// Enough of the target's name to tell whose the new file is, within the
// 255 bytes a name may have.
constexpr std::size_t NameStemLength = 200;
constexpr char Mark[] = ".zembro-";
constexpr std::size_t MarkLength = sizeof Mark - 1;
constexpr std::size_t RandomLength = 6;
constexpr char Suffix[] = ".tmp";
constexpr std::size_t SuffixLength = sizeof Suffix - 1;

constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// A temporary file left this long is no write in progress.
constexpr std::time_t StaleAgeSeconds = 24 * 60 * 60;

constexpr int Interruptions[] = {SIGINT, SIGTERM, SIGHUP};

// The registry of the files being written. A signal handler can reach no
// object that a caller owns, so this is the program's one shared state: a
// fixed array, whose paths are copied in before their place is marked taken,
// and which the handler only reads.
constexpr int Places = 32;
constexpr std::size_t PathCapacity = 4096;

enum PlaceState : int { Free = 0, Filling = 1, Taken = 2 };

struct Place {
    std::atomic<int> State{Free};
    char Path[PathCapacity];
};

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the places' states");

Place Registry[Places];

bool IsLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

extern "C" void RemoveTemporaryFilesAndEnd(int signal) {
    const int savedErrno = errno;
    for (Place& place : Registry) {
        if (place.State.load(std::memory_order_acquire) == Taken) ::unlink(place.Path);
    }
    // The signal again, now with its usual action: the program ends as it
    // would have without this handler, and its parent sees the signal.
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    sigemptyset(&usual.sa_mask);
    ::sigaction(signal, &usual, nullptr);
    ::raise(signal);
    errno = savedErrno;
}

}  // namespace

std::string TemporaryFileName(const std::string& targetName) {
    thread_local std::mt19937_64 random{
        std::random_device{}() ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    std::string name = "." + targetName.substr(0, NameStemLength) + Mark;
    for (std::size_t i = 0; i < RandomLength; ++i) name += Letters[random() % (sizeof Letters - 1)];
    return name + Suffix;
}

bool IsTemporaryFileName(const std::string& name) {
    // ".", a stem of at least one byte, the mark, the random letters, ".tmp".
    constexpr std::size_t Tail = MarkLength + RandomLength + SuffixLength;
    if (name.size() < 2 + Tail || name[0] != '.') return false;
    const std::size_t mark = name.size() - Tail;
    if (name.compare(mark, MarkLength, Mark) != 0) return false;
    if (name.compare(name.size() - SuffixLength, SuffixLength, Suffix) != 0) return false;
    for (std::size_t i = mark + MarkLength; i < name.size() - SuffixLength; ++i) {
        if (!IsLetterOrDigit(name[i])) return false;
    }
    return true;
}

void InstallTemporaryFileCleanup() {
    for (const int signal : Interruptions) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0) continue;
        const bool usual = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
        if (!usual) continue;
        struct sigaction cleanup {};
        cleanup.sa_handler = RemoveTemporaryFilesAndEnd;
        sigemptyset(&cleanup.sa_mask);
        // Every interruption waits while one is being handled.
        for (const int other : Interruptions) sigaddset(&cleanup.sa_mask, other);
        ::sigaction(signal, &cleanup, nullptr);
    }
}

InterruptionsDeferred::InterruptionsDeferred() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : Interruptions) sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

InterruptionsDeferred::~InterruptionsDeferred() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

TemporaryFileGuard::TemporaryFileGuard(const std::filesystem::path& file) {
    const std::string& path = file.native();
    if (path.size() >= PathCapacity) return;
    for (int i = 0; i < Places; ++i) {
        int expected = Free;
        if (Registry[i].State.compare_exchange_strong(expected, Filling, std::memory_order_acquire)) {
            std::memcpy(Registry[i].Path, path.c_str(), path.size() + 1);
            Registry[i].State.store(Taken, std::memory_order_release);
            slot_ = i;
            return;
        }
    }
}

void TemporaryFileGuard::Forget() {
    if (slot_ < 0) return;
    Registry[slot_].State.store(Free, std::memory_order_release);
    slot_ = -1;
}

void RemoveStaleTemporaryFiles(const std::filesystem::path& folder) {
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    DIR* entries = ::fdopendir(dirFd);
    if (entries == nullptr) {
        ::close(dirFd);
        return;
    }
    const std::time_t staleBefore = std::time(nullptr) - StaleAgeSeconds;
    const uid_t user = ::geteuid();
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (!IsTemporaryFileName(name)) continue;
        struct stat s {};
        if (::fstatat(dirFd, name.c_str(), &s, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(s.st_mode) || s.st_uid != user || s.st_mtime >= staleBefore) continue;
        ::unlinkat(dirFd, name.c_str(), 0);
    }
    ::closedir(entries);
}

}  // namespace zembro
