// The design file's reader on arbitrary bytes. Every input is read or
// refused; a refusal says why in one line and takes nothing of the file; a
// design read holds only what the windows can show (texts of one line, an
// order offered, a load of its family), and written again it reads back as
// the same design.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/design_format.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "invariant: %s: %s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    using namespace zembro;
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    const DesignReading reading = ParseDesignFile(text);
    if (!reading.Read()) {
        if (reading.Message.empty() || reading.Message.find('\n') != std::string::npos) {
            Fail("a refusal without its one line", reading.Message);
        }
        // A message quotes at most the start of a value: it never grows with the file.
        if (reading.Message.size() > 200) Fail("a refusal's message of the file's length", reading.Message.substr(0, 200));
        if (!(reading.Design == SavedDesign{})) Fail("a refusal that took part of the file", reading.Message);
        return 0;
    }
    const DesignRequest& r = reading.Design.Request;
    for (const std::string* t : {&r.LowerFreqText, &r.UpperFreqText, &r.HighZText, &r.LowZText, &r.LoadElementText,
                                 &r.OffsetText}) {
        if (!IsSingleLineText(*t)) Fail("a text that no box holds", *t);
    }
    if (r.Order < 2 || r.Order > 10 || r.Order % 2 != 0) Fail("an order not offered", std::to_string(r.Order));
    const bool highpassLoad = r.LoadType == LoadType::SRC || r.LoadType == LoadType::PRL;
    if (highpassLoad != (r.Topology == Topology::QuasiHighpass)) Fail("a load of the other family", "");
    for (int k = r.Order / 2 + 1; k <= 5; ++k) {
        if (r.ZeroRight[static_cast<std::size_t>(k)]) Fail("a side beyond the order", std::to_string(k));
    }
    const std::string again = DesignFileText(reading.Design);
    const DesignReading back = ParseDesignFile(again);
    if (!back.Read()) Fail("a design written that does not read back", back.Message);
    if (!(back.Design == reading.Design)) Fail("a design that reads back as another", again);
    return 0;
}
