#pragma once

// A path whose file changes under a reader: a plain file and a named pipe
// take the name in turn, each in one rename, as fast as the system renames,
// while a reader opens the path again and again. A reader that looks at the
// path and then opens it blocking meets the pipe in between and waits for a
// writer; one that asks the open file what it is never waits.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace zembro::testing {

// What the reads at a swapping path found.
struct SwappedReads {
    int Plain = 0;                    // reads of the plain file's text
    int Pipe = 0;                     // refusals of the pipe as no plain file
    std::vector<std::string> Others;  // anything else, as read() told it
};

// Calls read() until it has met the plain file and the pipe at path at least
// `each` times apiece, or `most` times in all. read() returns "plain" for the
// plain file's text, "pipe" for the refusal of a pipe, or what it found. A
// read held on the pipe is let go by a writer that opens and closes it at
// once, so that it ends with the pipe's empty text rather than for ever.
inline SwappedReads ReadWhilePipeAndFileSwap(const std::filesystem::path& path, const std::string& plainText,
                                             const std::function<std::string()>& read, int each = 50,
                                             int most = 200000) {
    namespace fs = std::filesystem;
    const fs::path folder = path.parent_path();
    const fs::path plain = folder / "swap.plain";
    const fs::path pipe = folder / "swap.pipe";
    std::ofstream(plain, std::ios::binary) << plainText;
    SwappedReads found;
    if (::mkfifo(pipe.c_str(), 0600) != 0) {
        found.Others.push_back("no named pipe could be made");
        return found;
    }
    std::error_code ignored;
    fs::copy_file(plain, path, fs::copy_options::overwrite_existing, ignored);
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        const fs::path nextPlain = folder / "swap.next-plain";
        const fs::path nextPipe = folder / "swap.next-pipe";
        while (!done) {
            // Hard links to the two files, each renamed onto the path: the
            // path never stands empty.
            ::link(plain.c_str(), nextPlain.c_str());
            ::rename(nextPlain.c_str(), path.c_str());
            ::link(pipe.c_str(), nextPipe.c_str());
            ::rename(nextPipe.c_str(), path.c_str());
        }
    });
    std::thread releaser([&] {
        while (!done) {
            const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
            std::this_thread::yield();
        }
    });
    for (int n = 0; n < most && (found.Plain < each || found.Pipe < each); ++n) {
        const std::string what = read();
        if (what == "plain") {
            ++found.Plain;
        } else if (what == "pipe") {
            ++found.Pipe;
        } else if (found.Others.size() < 10) {
            found.Others.push_back(what);
        }
    }
    done = true;
    swapper.join();
    releaser.join();
    return found;
}

}  // namespace zembro::testing
