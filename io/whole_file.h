#pragma once

// Every file Zembro reads, load data and designs, is read whole (or, load
// data, a block at a time by FileBlocks), and only a plain file of a bounded size: the path is opened without waiting, and the
// open file itself is asked what it is and how large, before a byte is read.
// Nothing can take the file's place between the asking and the reading, and a
// pipe, a device or a file too large is refused at once rather than waited on
// or read into memory.
//
// Every file Zembro writes, the report and each export, is written whole or
// not at all: the text goes into a new file of its own in the target's folder,
// created exclusively, and that file then takes the target's name in one
// rename. A reader, or another run writing the same file, sees either the old
// file or one whole new one, never a mixture or an empty file; a link found at
// the target is replaced by the new file and never written through. The new
// file keeps the owner, group and permissions of the file it replaces. What
// belongs to the system (its devices, the kernel's views under /proc and /sys,
// and any link into or through them) is never replaced. A write cut short by
// an interruption leaves no new file where the program's handlers are
// installed (InstallTemporaryFileCleanup), and one that nothing could clean up
// is removed from the folder by a later write a day on (io/temporary_files.h).

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zembro {

// Why a file was not written. In every case the target is left as it was and
// no temporary file is left behind.
enum class WholeFileFault {
    None,
    NoFileName,       // the path names no file: it is empty or ends in a folder separator
    NotARegularFile,  // the target is a folder, a device, a pipe or a socket
    SystemFile,       // the target, or a link on the way to it, lies in /dev, /proc or /sys
    ReadOnly,         // the target is a file without write permission for this user, or for anyone
    NoNewFile,        // its folder takes no new file: missing, read-only, without write permission
    WriteFailed,      // the text did not reach the new file whole: a full disk, a file size limit
    ReplaceFailed,    // the new file could not take the target's name
    Abandoned,        // the text given in pieces was given up before its end by the one who made it
};

struct WholeFileResult {
    WholeFileFault Fault = WholeFileFault::None;
    int Error = 0;  // the system's error number of the call that failed; 0 where no call failed
    bool Written() const { return Fault == WholeFileFault::None; }
};

// How far a written file is pushed towards the disk before it takes its name.
enum class Durability {
    // The new file takes the name as soon as it is closed. A crash of the
    // machine right after may lose the new text on some file systems; the
    // report, rewritten by every Calculate, is written so.
    Renamed,
    // The new file's data, and then its folder, are synchronised to the disk
    // (fsync) around the rename: what the user asked to keep survives a
    // crash. The exports are written so.
    Synchronised,
};

// Writes text as the whole content of target: a new file takes the mode 0666
// less the umask, a replaced one keeps its owner, group and permissions.
//
// Where the folder takes no new file, the target is not written even when it
// could be written in place: in place is neither whole nor safe from links. A
// target that exists without write permission is not replaced either, though
// the folder would allow it: its owner marked it to be kept. That holds even
// for a user such as root who may write any file.
WholeFileResult WriteWholeFile(const std::filesystem::path& target, std::string_view text,
                               Durability durability = Durability::Renamed);

// What the maker of a text in pieces says after each piece: more follows,
// that was the last, or the text cannot be completed (a number that may not
// be written came up) and the file is not to be written.
enum class PieceStep { More, Last, Abandon };

// Makes the next piece of a text: appends it to piece, which it finds empty
// (its capacity kept from the last piece).
class PieceMaker {
public:
    virtual ~PieceMaker() = default;
    virtual PieceStep Next(std::string& piece) = 0;
};

// Writes the text that maker gives piece by piece as the whole content of
// target, with every guarantee of WriteWholeFile: the pieces go into the new
// file as they come, so that a text of any length takes the memory of one
// piece, and the new file takes the target's name only once the last piece is
// written. A text abandoned part way leaves the target as it was and no new
// file (WholeFileFault::Abandoned); nothing is asked of maker where the
// target cannot be written. A synchronised text starts its way to the disk
// every few mebibytes as it is written, not all of it at the end.
WholeFileResult WriteWholeFileInPieces(const std::filesystem::path& target, PieceMaker& maker,
                                       Durability durability = Durability::Renamed);

// Why a file was not written, in a few words for a message, e.g. "the file is
// read-only"; empty when it was written.
std::string WholeFileFaultText(const WholeFileResult& result);

// True when a and b name one output: the same name in the same folder once
// the folders' own links are resolved, or, for files that exist, one file by
// two names, a hard link or a symbolic link.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Why a file was not read.
enum class ReadFault {
    None,
    OpenFailed,       // the path could not be opened: missing, a folder without search permission, ...
    NotARegularFile,  // a folder, a pipe, a device or a socket
    TooLarge,         // larger than the reader's limit, by the size the open file gives
    Grew,             // it grew beyond that size while it was read: written meanwhile
    ReadFailed,       // the system failed a read part way
};

struct WholeFileReading {
    std::string Text;  // the whole file; empty unless it was read
    ReadFault Fault = ReadFault::None;
    int Error = 0;            // the system's error number of the call that failed; 0 where none did
    mode_t Kind = 0;          // the file's type bits (S_IFMT of st_mode), where it was opened
    std::uintmax_t Size = 0;  // its size when it was opened
    bool Read() const { return Fault == ReadFault::None; }
};

// Reads the plain file at file whole, at most limit bytes. It is opened first
// (without waiting, so that a pipe without a writer or a device cannot hold
// the reader), the open file's type and size are taken, and only then is it
// read, into one buffer of its size.
WholeFileReading ReadWholeFile(const std::filesystem::path& file, std::size_t limit);

// A plain file read a block at a time, for a reader that need not hold it
// whole: opened, asked its type and size and refused as ReadWholeFile does
// before a byte is read, then read on request. A file that grows beyond the
// size it had when it was opened is refused (ReadFault::Grew) when the read
// reaches it; one cut short meanwhile ends where it now ends.
class FileBlocks {
public:
    FileBlocks(const std::filesystem::path& file, std::size_t limit);
    ~FileBlocks();
    FileBlocks(const FileBlocks&) = delete;
    FileBlocks& operator=(const FileBlocks&) = delete;

    // How the opening went: Fault, Error, Kind and Size as ReadWholeFile
    // gives them; Text stays empty. Where it failed, nothing is read.
    const WholeFileReading& Opening() const { return opening_; }

    // Appends up to most further bytes of the file to text; false when none
    // came: the file has ended, or a read failed (Fault() tells).
    bool ReadMore(std::string& text, std::size_t most);

    bool Ended() const { return ended_; }
    ReadFault Fault() const { return fault_; }
    int Error() const { return error_; }

    // The bytes of the file not yet read, as far as its size when it was opened tells.
    std::uintmax_t Left() const { return got_ < opening_.Size ? opening_.Size - got_ : 0; }

private:
    WholeFileReading opening_;
    int fd_ = -1;
    std::uintmax_t got_ = 0;
    bool ended_ = false;
    ReadFault fault_ = ReadFault::None;
    int error_ = 0;
};

// What a file of the type bits kind is, for a message: "a folder", "a named
// pipe", "a device", "a socket"; "a plain file" for one.
std::string FileKindText(mode_t kind);

}  // namespace zembro
