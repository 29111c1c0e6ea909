#include "ui/secondary_windows_state.h"

#include "ui/look.h"

namespace zembro::ui {

QString LoadEntryCaption(LoadType load) { return IsInductiveLoad(load) ? "L(nH)=" : "C(pF)="; }

SecondaryWindowsState LoadEntryState(bool expected, LoadType load) {
    SecondaryWindowsState state;
    state.LoadEntryExpected = expected;
    state.LoadCaption = expected ? LoadEntryCaption(load) : QString();
    state.LoadEntryBackground = expected ? White : LightGrey;
    return state;
}

SecondaryWindowsState DeriveSecondaryWindows(const DesignRequest& request) {
    const DesignMode mode = DecideMode(request);
    SecondaryWindowsState state = LoadEntryState(mode == DesignMode::AutomaticAbsorption, request.LoadType);
    state.AbsorptionShown = mode != DesignMode::NoAbsorption;
    state.ManualShown = mode == DesignMode::ManualPlacement;
    state.LoadEntryCleared = mode != DesignMode::AutomaticAbsorption;
    state.LoadCaptionKept = mode == DesignMode::ManualPlacement;
    state.ZeroRowsHalfOrder = request.Order / 2;
    return state;
}

}  // namespace zembro::ui
