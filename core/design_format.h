#pragma once

// A design as a file of text: the texts of the input boxes exactly as typed
// and every choice of the windows, so that opening it shows the windows as
// they were saved. The format, version 1:
//
//     zembro-design 1
//     # any comment
//     f1 = "2"
//     order = 4
//     ...
//
// The first line names the format and its version. Every further line is
// blank, a comment starting with "#", or "key = value"; blanks and tabs
// around the key and the value do not count, lines may end in LF or CR LF.
// Every key below is given exactly once, in any order:
//
//   f1, f2, zhigh, zlow, element, offset   the texts, in double quotes
//   order                                  2, 4, 6, 8 or 10
//   topology                               lowpass or highpass
//   absorption                             yes or no
//   absorption-mode                        automatic or manual
//   load                                   SRL or PRC (lowpass), SRC or PRL (highpass)
//   offset-unit                            db or vswr
//   zero-sides                             left or right for each zero pair 1 to N/2
//   absorption-window, manual-window,
//   response-window                        shown or hidden
//
// Within the quotes a text is taken byte for byte but for "\\" (a backslash),
// "\"" (a double quote), "\t" (a tab) and "\xHH" (the byte of two hexadecimal
// digits). The writer escapes every byte that would not be plain UTF-8 text
// of one line; the reader refuses a text holding a control character other
// than the tab, a C1 control or a line or paragraph separator, which no input
// box holds and the report could not print on one line, as zembro-batch
// refuses such a text. A text's bytes that are not UTF-8 are kept as they are.
//
// The engine's standard library reads and writes it; no other library, so
// that the windows and zembro-batch read a design by the one reader.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/design_request.h"

namespace zembro {

// The secondary windows that show.
struct ShownWindows {
    bool Absorption = false;
    bool Manual = false;
    bool Response = false;
    bool operator==(const ShownWindows&) const = default;
};

// What a design file holds: the request as the windows stand (the zero sides
// of the order's pairs; those beyond the order are left) and which secondary
// windows show.
struct SavedDesign {
    DesignRequest Request;
    ShownWindows Windows;
    bool operator==(const SavedDesign&) const = default;
};

inline constexpr std::string_view DesignFormatName = "zembro-design";
inline constexpr int DesignFormatVersion = 1;
// The longest design file read: six texts of the longest an input box holds
// come to some 600 KiB.
inline constexpr std::size_t MaxDesignFileBytes = 1024 * 1024;

// Why a design file was not read.
enum class DesignFileFault {
    None,
    Unreadable,      // no plain file there, or it cannot be read
    TooLarge,        // more than MaxDesignFileBytes
    NotText,         // a byte that is not UTF-8, a NUL or another control character
    NotADesign,      // the first line does not name the format
    UnknownVersion,  // a version of the format other than this one
    BadLine,         // a line that is neither blank, a comment nor "key = value", or a key given twice
    UnknownKey,
    MissingKey,
    BadValue,
};

// A design read, or why not: Message says in one line what is wrong and where,
// e.g. "line 7: unknown key \"colour\"".
struct DesignReading {
    SavedDesign Design;
    DesignFileFault Fault = DesignFileFault::None;
    std::string Message;
    bool Read() const { return Fault == DesignFileFault::None; }
};

// The whole text of a design file.
std::string DesignFileText(const SavedDesign& design);

// A design from the whole text of a design file.
DesignReading ParseDesignFile(std::string_view text);

// The refusal of a file larger than MaxDesignFileBytes, told by its size
// before it is read.
DesignReading TooLargeDesignFile();

// A text that an input box can hold and the report prints on one line: no
// control character but the tab, of ASCII or the C1 controls (U+0080 to
// U+009F, the next line U+0085 among them), and neither the line nor the
// paragraph separator (U+2028, U+2029). Bytes that are not UTF-8 are no
// characters and break no line: such a text is kept as it is.
bool IsSingleLineText(std::string_view text);

// Why text is no such text, in a few words ("a control character other than
// the tab", "a line or paragraph separator"); null when it is one.
const char* SingleLineProblem(std::string_view text);

}  // namespace zembro
