#pragma once

// The new files that a whole-file write makes beside its target, before they
// take the target's name: how they are named, removed when the program is
// interrupted in mid-write, and removed by a later run when a program that
// could not clean up (a SIGKILL, a power cut) left them behind.

#include <signal.h>

#include <filesystem>
#include <string>

namespace zembro {

// The name of a new file for the target named targetName:
// ".zembro.prt.zembro-k3Jx9Q.tmp", hidden, named after its target and marked
// as this program's, with six random letters and digits.
std::string TemporaryFileName(const std::string& targetName);

// True when name has the form of TemporaryFileName's names.
bool IsTemporaryFileName(const std::string& name);

// Installs the handlers that remove the temporary files being written when
// the program is interrupted (SIGINT, SIGTERM, SIGHUP) and then end it as
// the signal would have. A signal that the program ignores (nohup) stays
// ignored, and one that has a handler of its own keeps it. Called once, early
// in main, before any thread starts.
void InstallTemporaryFileCleanup();

// Holds back SIGINT, SIGTERM and SIGHUP for the calling thread while it
// lives, so that a file made and its registration below (or a rename and the
// forgetting) happen together: an interruption comes just before or after.
class InterruptionsDeferred {
public:
    InterruptionsDeferred();
    ~InterruptionsDeferred();
    InterruptionsDeferred(const InterruptionsDeferred&) = delete;
    InterruptionsDeferred& operator=(const InterruptionsDeferred&) = delete;

private:
    sigset_t previous_;
};

// The temporary files being written, as a signal handler can reach them. A
// path is registered once its file has been made and forgotten once the file
// has taken its target's name or has been removed. Where every place is taken
// (many writes at once) or the path is too long, nothing is registered and
// the file is only left if the program is interrupted.
class TemporaryFileGuard {
public:
    explicit TemporaryFileGuard(const std::filesystem::path& file);
    ~TemporaryFileGuard() { Forget(); }
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;
    void Forget();

private:
    int slot_ = -1;
};

// Removes, from folder, the temporary files of this program that are older
// than a day: only entries with TemporaryFileName's form that are plain files
// (no link, no folder) owned by the user running the program. A write still
// in progress is never that old. Every fault is ignored: the folder is only
// tidied.
void RemoveStaleTemporaryFiles(const std::filesystem::path& folder);

}  // namespace zembro
