#pragma once

// Designs saved to and opened from files of the format of core/design_format.h.

#include <filesystem>

#include "core/design_format.h"
#include "io/whole_file.h"

namespace zembro {

// Reads the design file at file: a plain file of at most MaxDesignFileBytes,
// read whole and parsed. Where it cannot be, Message says why in one line.
DesignReading OpenDesignFile(const std::filesystem::path& file);

// Writes design whole to file, synchronised to the disk, as an export is: a
// design is saved on the user's word and kept. A design whose text would be
// larger than a design file may be is not written (WriteFailed, EFBIG).
WholeFileResult SaveDesignFile(const std::filesystem::path& file, const SavedDesign& design);

}  // namespace zembro
