#include "core/design_format.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "core/enum_names.h"

namespace zembro {

namespace {

// The keys of a design file, in the order the writer writes them.
enum Key {
    F1,
    F2,
    ZHigh,
    ZLow,
    Order,
    TopologyKey,
    Absorption,
    AbsorptionMode,
    Load,
    Element,
    Offset,
    OffsetUnitKey,
    ZeroSides,
    AbsorptionWindow,
    ManualWindow,
    ResponseWindow,
    KeyCount,
};

constexpr std::array<std::string_view, KeyCount> KeyNames = {
    "f1",         "f2",          "zhigh",      "zlow",   "order",  "topology",
    "absorption", "absorption-mode", "load",   "element", "offset", "offset-unit",
    "zero-sides", "absorption-window", "manual-window", "response-window",
};

// A text's quoted value may be this long in a message before it is cut.
constexpr std::size_t QuotedInMessage = 40;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The length of the well-formed UTF-8 sequence of a character beyond ASCII
// that starts at text[at], or 0 where none does (a stray continuation byte, an
// overlong form, a surrogate, a code beyond U+10FFFF, a cut sequence).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char b = byte(at + k);
        if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return 0;
    }
    return length;
}

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// What breaks a line or controls a terminal beyond ASCII, in the well-formed
// sequence of length bytes at text[at]: a C1 control (U+0080 to U+009F, the
// next line U+0085 among them), or the line or the paragraph separator
// (U+2028, U+2029), each of which a text view may take for a line's end.
// Null for any other character.
const char* WideLineBreak(std::string_view text, std::size_t at, std::size_t length) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    if (length == 2 && byte(0) == 0xC2 && byte(1) <= 0x9F) return "a control character";
    if (length == 3 && byte(0) == 0xE2 && byte(1) == 0x80 && (byte(2) == 0xA8 || byte(2) == 0xA9)) {
        return "a line or paragraph separator";
    }
    return nullptr;
}

std::string Hex(unsigned char c) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    return {'\\', 'x', Digits[c >> 4], Digits[c & 0xF]};
}

// A text in double quotes, escaped so that the file stays UTF-8 text of one
// line whatever bytes the text holds.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c == '\t') {
            out += "\\t";
            ++i;
        } else if (c >= 0x80) {
            const std::size_t length = Utf8SequenceLength(text, i);
            if (length > 0 && WideLineBreak(text, i, length) == nullptr) {
                out.append(text.substr(i, length));
                i += length;
            } else {
                // Not UTF-8, or a character that would end the line: its bytes escaped.
                const std::size_t bytes = std::max<std::size_t>(length, 1);
                for (std::size_t k = 0; k < bytes; ++k) out += Hex(static_cast<unsigned char>(text[i + k]));
                i += bytes;
            }
        } else if (IsControl(c)) {
            out += Hex(c);
            ++i;
        } else {
            out += static_cast<char>(c);
            ++i;
        }
    }
    return out + "\"";
}

// A value as a message quotes it: cut at a character's end after
// QuotedInMessage bytes.
std::string Shown(std::string_view value) {
    if (value.size() <= QuotedInMessage) return "\"" + std::string(value) + "\"";
    std::size_t end = QuotedInMessage;
    while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
    return "\"" + std::string(value.substr(0, end)) + "...\"";
}

std::string LineText(std::size_t line) { return "line " + std::to_string(line) + ": "; }

DesignReading Refused(DesignFileFault fault, std::string message) {
    DesignReading reading;
    reading.Fault = fault;
    reading.Message = std::move(message);
    return reading;
}

// Why the text is not UTF-8 text of lines, or nothing: a NUL byte, a control
// character other than the tab (a carriage return only before a line feed),
// a byte outside a well-formed UTF-8 sequence.
std::optional<std::string> TextProblem(std::string_view text) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
        } else if (c == 0) {
            return "line " + std::to_string(line) + " holds a NUL byte";
        } else if (c >= 0x80) {
            const std::size_t length = Utf8SequenceLength(text, i);
            if (length == 0) return "line " + std::to_string(line) + " holds a byte that is not UTF-8";
            if (const char* lineBreak = WideLineBreak(text, i, length)) {
                return "line " + std::to_string(line) + " holds " + lineBreak;
            }
            i += length;
            continue;
        } else if (IsControl(c) && c != '\t' && !(c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            return "line " + std::to_string(line) + " holds a control character";
        }
        ++i;
    }
    return std::nullopt;
}

// One value of the file, where it stands.
struct Entry {
    std::string_view Value;
    std::size_t Line = 0;  // 0: not given
};

// The values of the file read into a design, each refusing what it cannot be.
class ValueReader {
public:
    explicit ValueReader(const std::array<Entry, KeyCount>& entries) : entries_(entries) {}

    std::optional<DesignReading> Read(Key key, SavedDesign& d) {
        DesignRequest& r = d.Request;
        switch (key) {
        case F1: return Text(key, r.LowerFreqText);
        case F2: return Text(key, r.UpperFreqText);
        case ZHigh: return Text(key, r.HighZText);
        case ZLow: return Text(key, r.LowZText);
        case Element: return Text(key, r.LoadElementText);
        case Offset: return Text(key, r.OffsetText);
        case Order: {
            static constexpr std::array<std::string_view, MaximumHalfOrder> Orders = {"2", "4", "6", "8", "10"};
            const auto at = std::find(Orders.begin(), Orders.end(), entries_[key].Value);
            if (at == Orders.end()) return Bad(key, "is not 2, 4, 6, 8 or 10");
            r.Order = 2 * static_cast<int>(at - Orders.begin() + 1);
            return std::nullopt;
        }
        case TopologyKey: return Choice(key, TopologyNames, r.Topology);
        case Absorption: return Choice(key, {"yes", "no"}, [&](int k) { r.Absorb = k == 0; });
        case AbsorptionMode:
            return Choice(key, {"automatic", "manual"}, [&](int k) { r.AbsorbAutomatic = k == 0; });
        case Load: return Choice(key, LoadTypeNames, r.LoadType);
        case OffsetUnitKey: return Choice(key, OffsetUnitNames, r.OffsetUnit);
        case ZeroSides: {
            std::string_view rest = entries_[key].Value;
            sides_.clear();
            while (!(rest = Trimmed(rest)).empty()) {
                std::size_t end = 0;
                while (end < rest.size() && !IsBlank(rest[end])) ++end;
                const std::string_view side = rest.substr(0, end);
                if (side != "left" && side != "right") return Bad(key, "names a side other than left or right");
                sides_.push_back(side == "right");
                rest.remove_prefix(end);
            }
            return std::nullopt;
        }
        case AbsorptionWindow: return Choice(key, {"shown", "hidden"}, [&](int k) { d.Windows.Absorption = k == 0; });
        case ManualWindow: return Choice(key, {"shown", "hidden"}, [&](int k) { d.Windows.Manual = k == 0; });
        case ResponseWindow: return Choice(key, {"shown", "hidden"}, [&](int k) { d.Windows.Response = k == 0; });
        case KeyCount: break;
        }
        return std::nullopt;
    }

    // What the values say together: the load belongs to the family, and one
    // side is given for each zero pair of the order.
    std::optional<DesignReading> Agree(SavedDesign& d) {
        DesignRequest& r = d.Request;
        const bool highpassLoad = FamilyOfLoad(r.LoadType) == Topology::QuasiHighpass;
        if (FamilyOfLoad(r.LoadType) != r.Topology) {
            return Bad(Load, highpassLoad ? "is a load of the quasi-highpass family, the design is quasi-lowpass"
                                          : "is a load of the quasi-lowpass family, the design is quasi-highpass");
        }
        const std::size_t pairs = static_cast<std::size_t>(r.Order / 2);
        if (sides_.size() != pairs) {
            return Bad(ZeroSides, "gives " + std::to_string(sides_.size()) + " sides, order " +
                                      std::to_string(r.Order) + " has " + std::to_string(pairs) +
                                      (pairs == 1 ? " zero pair" : " zero pairs"));
        }
        r.ZeroRight = {};
        for (std::size_t k = 0; k < pairs; ++k) r.ZeroRight[k + 1] = sides_[k];
        return std::nullopt;
    }

private:
    DesignReading Bad(Key key, const std::string& why) const {
        return Refused(DesignFileFault::BadValue, LineText(entries_[key].Line) + std::string(KeyNames[key]) + " " +
                                                      Shown(entries_[key].Value) + " " + why);
    }

    template <typename Set>
    std::optional<DesignReading> Choice(Key key, std::initializer_list<std::string_view> words, Set set) {
        return Choice(key, std::span<const std::string_view>(words.begin(), words.size()), set);
    }

    template <typename Set>
    std::optional<DesignReading> Choice(Key key, std::span<const std::string_view> words, Set set) {
        int k = 0;
        for (std::string_view word : words) {
            if (entries_[key].Value == word) {
                set(k);
                return std::nullopt;
            }
            ++k;
        }
        std::string names;
        k = 0;
        for (std::string_view word : words) {
            names += (k == 0 ? "" : k + 1 == static_cast<int>(words.size()) ? " or " : ", ") + std::string(word);
            ++k;
        }
        return Bad(key, "is not " + names);
    }

    // A choice named by an enum's table, in the table's order.
    template <typename E, std::size_t Rows>
    std::optional<DesignReading> Choice(Key key, const EnumNames<E, Rows>& table, E& value) {
        std::array<std::string_view, Rows> words{};
        for (std::size_t k = 0; k < Rows; ++k) words[k] = table[k].Text[0];
        return Choice(key, words, [&](int k) { value = table[static_cast<std::size_t>(k)].Value; });
    }

    // A text in double quotes, its escapes undone.
    std::optional<DesignReading> Text(Key key, std::string& text) {
        const std::string_view value = entries_[key].Value;
        if (value.empty() || value.front() != '"') return Bad(key, "is not a text in double quotes");
        std::string out;
        std::size_t i = 1;
        for (;; ++i) {
            if (i >= value.size()) return Bad(key, "has no closing quote");
            const char c = value[i];
            if (c == '"') break;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (++i >= value.size()) return Bad(key, "has no closing quote");
            const char e = value[i];
            if (e == '\\' || e == '"') {
                out += e;
            } else if (e == 't') {
                out += '\t';
            } else if (e == 'x' && i + 2 < value.size() && IsHexDigit(value[i + 1]) && IsHexDigit(value[i + 2])) {
                out += static_cast<char>(HexValue(value[i + 1]) * 16 + HexValue(value[i + 2]));
                i += 2;
            } else {
                return Bad(key, "holds an escape other than \\\\, \\\", \\t and \\xHH");
            }
        }
        if (i + 1 != value.size()) return Bad(key, "goes on after its closing quote");
        if (const char* problem = SingleLineProblem(out)) {
            return Bad(key, "holds " + std::string(problem) + ", which no input box holds");
        }
        text = std::move(out);
        return std::nullopt;
    }

    static bool IsHexDigit(char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
    static int HexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return c - 'A' + 10;
    }

    const std::array<Entry, KeyCount>& entries_;
    std::vector<bool> sides_;
};

}  // namespace

const char* SingleLineProblem(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsControl(c) && c != '\t') return "a control character other than the tab";
        // A byte outside a well-formed sequence is no character: it breaks no line.
        const std::size_t length = c >= 0x80 ? Utf8SequenceLength(text, i) : 0;
        if (const char* lineBreak = length > 0 ? WideLineBreak(text, i, length) : nullptr) return lineBreak;
        i += std::max<std::size_t>(length, 1);
    }
    return nullptr;
}

bool IsSingleLineText(std::string_view text) { return SingleLineProblem(text) == nullptr; }

std::string DesignFileText(const SavedDesign& d) {
    const DesignRequest& r = d.Request;
    std::string zeroSides;
    for (int k = 1; k <= r.Order / 2 && k <= MaximumHalfOrder; ++k) {
        zeroSides += (k > 1 ? " " : "") + std::string(r.ZeroRight[static_cast<std::size_t>(k)] ? "right" : "left");
    }
    const auto shown = [](bool visible) { return visible ? "shown" : "hidden"; };
    const std::array<std::string, KeyCount> values = {
        Quoted(r.LowerFreqText),
        Quoted(r.UpperFreqText),
        Quoted(r.HighZText),
        Quoted(r.LowZText),
        std::to_string(r.Order),
        std::string(ToText(TopologyNames, r.Topology)),
        r.Absorb ? "yes" : "no",
        r.AbsorbAutomatic ? "automatic" : "manual",
        std::string(ToText(LoadTypeNames, r.LoadType)),
        Quoted(r.LoadElementText),
        Quoted(r.OffsetText),
        std::string(ToText(OffsetUnitNames, r.OffsetUnit)),
        zeroSides,
        shown(d.Windows.Absorption),
        shown(d.Windows.Manual),
        shown(d.Windows.Response),
    };
    std::string text = std::string(DesignFormatName) + " " + std::to_string(DesignFormatVersion) + "\n";
    text += "# A Zembro design: the texts of the input boxes as typed, in double quotes, and every\n";
    text += "# choice of the windows. File > Open design... or zembro-batch --design opens it.\n";
    for (int k = 0; k < KeyCount; ++k) text += std::string(KeyNames[k]) + " = " + values[k] + "\n";
    return text;
}

namespace {

// The first line: the format's name, a blank, the version's digits. Why it
// is not this format's, or nothing.
std::optional<DesignReading> FirstLineProblem(std::string_view line) {
    const std::string expected = std::string(DesignFormatName) + " " + std::to_string(DesignFormatVersion);
    const std::size_t blank = line.find_first_of(" \t");
    const std::string_view name = line.substr(0, blank);
    const std::string_view version = blank == std::string_view::npos ? "" : Trimmed(line.substr(blank));
    if (name != DesignFormatName || version.empty()) {
        return Refused(DesignFileFault::NotADesign,
                       "not a Zembro design file: its first line is not \"" + expected + "\"");
    }
    if (version != std::to_string(DesignFormatVersion)) {
        return Refused(DesignFileFault::UnknownVersion, "a design file of version " + Shown(version) +
                                                            ", this Zembro reads version " +
                                                            std::to_string(DesignFormatVersion));
    }
    return std::nullopt;
}

// A line after the first, trimmed: a blank line or a comment, or one
// "key = value" taken into entries. Why it cannot be, or nothing.
std::optional<DesignReading> EntryLineProblem(std::string_view line, std::size_t number,
                                              std::array<Entry, KeyCount>& entries) {
    if (line.empty() || line.front() == '#') return std::nullopt;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || Trimmed(line.substr(0, equals)).empty()) {
        return Refused(DesignFileFault::BadLine, LineText(number) + "not a \"key = value\" line");
    }
    const std::string_view key = Trimmed(line.substr(0, equals));
    const auto known = std::find(KeyNames.begin(), KeyNames.end(), key);
    if (known == KeyNames.end()) {
        return Refused(DesignFileFault::UnknownKey, LineText(number) + "unknown key " + Shown(key));
    }
    Entry& entry = entries[static_cast<std::size_t>(known - KeyNames.begin())];
    if (entry.Line != 0) {
        return Refused(DesignFileFault::BadLine, LineText(number) + std::string(key) +
                                                     " is given a second time (first on line " +
                                                     std::to_string(entry.Line) + ")");
    }
    entry = {Trimmed(line.substr(equals + 1)), number};
    return std::nullopt;
}

// Every key's value read into a design, in the order of their lines so that
// the first bad one is named, then the values checked against each other.
DesignReading ReadEntries(const std::array<Entry, KeyCount>& entries) {
    for (int k = 0; k < KeyCount; ++k) {
        if (entries[static_cast<std::size_t>(k)].Line == 0) {
            return Refused(DesignFileFault::MissingKey, "no line gives " + std::string(KeyNames[k]));
        }
    }
    std::array<Key, KeyCount> byLine{};
    for (int k = 0; k < KeyCount; ++k) byLine[static_cast<std::size_t>(k)] = static_cast<Key>(k);
    std::sort(byLine.begin(), byLine.end(), [&](Key a, Key b) { return entries[a].Line < entries[b].Line; });
    DesignReading reading;
    ValueReader values(entries);
    for (Key key : byLine) {
        if (std::optional<DesignReading> bad = values.Read(key, reading.Design)) return *bad;
    }
    if (std::optional<DesignReading> bad = values.Agree(reading.Design)) return *bad;
    return reading;
}

}  // namespace

DesignReading TooLargeDesignFile() {
    return Refused(DesignFileFault::TooLarge, "larger than 1 MiB, more than any design file holds");
}

DesignReading ParseDesignFile(std::string_view text) {
    if (text.size() > MaxDesignFileBytes) return TooLargeDesignFile();
    if (const std::optional<std::string> problem = TextProblem(text)) {
        return Refused(DesignFileFault::NotText, "not a text file: " + *problem);
    }
    std::array<Entry, KeyCount> entries{};
    std::size_t number = 0;
    for (std::size_t start = 0; start < text.size() || number == 0;) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = Trimmed(line);
        std::optional<DesignReading> problem =
            number == 1 ? FirstLineProblem(line) : EntryLineProblem(line, number, entries);
        if (problem) return *problem;
    }
    return ReadEntries(entries);
}

}  // namespace zembro
