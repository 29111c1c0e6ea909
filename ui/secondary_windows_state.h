#pragma once

#include <QColor>
#include <QString>

#include "core/design_request.h"

namespace zembro::ui {

// What the Absorption and Manual placement windows show for a design: which
// of them is shown, the load entry LC_text with its caption LC_label and
// background, and the zero rows of the Manual placement window.
struct SecondaryWindowsState {
    bool AbsorptionShown = false;
    bool ManualShown = false;
    bool LoadEntryExpected = false;  // an element value is typed: white under its caption
    QString LoadCaption;             // "L(nH)=", "C(pF)=" or empty
    bool LoadCaptionKept = false;    // manual placement leaves the caption as the choices left it
    QColor LoadEntryBackground;
    bool LoadEntryCleared = false;   // the modes that use no element value empty the entry
    int ZeroRowsHalfOrder = 1;       // the Manual placement window shows the rows of this half order
};

// The caption of the load entry for a load: its element's unit.
QString LoadEntryCaption(LoadType load);

// The windows' state for the load entry: white under the load's caption when
// an element value is expected, grey without a caption otherwise.
SecondaryWindowsState LoadEntryState(bool expected, LoadType load);

// The windows as a Calculate of the request leaves them: without absorption
// both hidden; in automatic absorption the Absorption window with the load's
// entry; in manual placement both, the load entry grey and empty.
SecondaryWindowsState DeriveSecondaryWindows(const DesignRequest& request);

}  // namespace zembro::ui
