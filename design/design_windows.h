#pragma once

#include <string>

#include "core/design_request.h"
#include "core/design_state.h"

namespace zembro {

// Background of the load entry LC_text.
enum class EntryShade {
    White,      // RGB 255, 255, 255: an element value is expected
    LightGrey,  // RGB 192, 192, 192: no element value is used
};

// What Calculate needs of the secondary windows (Absorption and Manual
// placement). The windows implement it; the batch front end and the tests use
// headless doubles, so the engine never touches a toolkit.
class DesignWindows {
public:
    virtual ~DesignWindows() = default;

    virtual void ShowAbsorptionWindow(bool visible) = 0;
    virtual void ShowManualWindow(bool visible) = 0;
    virtual void SetLoadCaption(const std::string& caption) = 0;  // LC_label
    virtual void SetLoadEntryShade(EntryShade shade) = 0;         // LC_text background
    virtual void ClearLoadEntry() = 0;                            // LC_text text
    virtual void SetOffsetText(const std::string& text) = 0;      // corrected Offset_text

    // Tells the Manual placement window the order, so that it shows the zero rows of it.
    virtual void RefreshZeroRows(int halfOrder) = 0;

    // Writes HalfOrder and ZeroSide[1..5] from the zero rows (-1 left, +1 right).
    // Without a Manual placement window the request's ZeroRight flags are the rows.
    virtual void CollectZeroSides(const DesignRequest& request, DesignState& state) {
        state.HalfOrder = request.Order / 2;
        RefreshZeroRows(state.HalfOrder);
        for (int k = 1; k <= 5; ++k) state.ZeroSide[k] = request.ZeroRight[k] ? 1 : -1;
    }
};

// A design run with no secondary windows, as the batch front end runs one: the
// zero rows are the request's ZeroRight flags.
class NoSecondaryWindows : public DesignWindows {
public:
    void ShowAbsorptionWindow(bool) override {}
    void ShowManualWindow(bool) override {}
    void SetLoadCaption(const std::string&) override {}
    void SetLoadEntryShade(EntryShade) override {}
    void ClearLoadEntry() override {}
    void SetOffsetText(const std::string&) override {}
    void RefreshZeroRows(int) override {}
};

}  // namespace zembro
