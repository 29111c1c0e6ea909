#include "io/design_files.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace zembro {

namespace {

DesignReading Unreadable(std::string message) {
    DesignReading reading;
    reading.Fault = DesignFileFault::Unreadable;
    reading.Message = std::move(message);
    return reading;
}

}  // namespace

DesignReading OpenDesignFile(const std::filesystem::path& file) {
    const WholeFileReading read = ReadWholeFile(file, MaxDesignFileBytes);
    switch (read.Fault) {
    case ReadFault::None: return ParseDesignFile(read.Text);
    case ReadFault::OpenFailed:
    case ReadFault::ReadFailed: return Unreadable(std::string("cannot be read (") + std::strerror(read.Error) + ")");
    case ReadFault::NotARegularFile: return Unreadable("not a plain file");
    case ReadFault::TooLarge: return TooLargeDesignFile();
    case ReadFault::Grew: return Unreadable("cannot be read: it grew while it was read");
    }
    return Unreadable("cannot be read");
}

WholeFileResult SaveDesignFile(const std::filesystem::path& file, const SavedDesign& design) {
    const std::string text = DesignFileText(design);
    if (text.size() > MaxDesignFileBytes) return {WholeFileFault::WriteFailed, EFBIG};
    return WriteWholeFile(file, text, Durability::Synchronised);
}

}  // namespace zembro
