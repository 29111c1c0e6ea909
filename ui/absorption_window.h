#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <optional>
#include <string>

#include "core/design_request.h"
#include "ui/number_box.h"
#include "ui/secondary_window.h"
#include "ui/secondary_windows_state.h"

namespace zembro::ui {

// What the Absorption window holds of a request: the absorption's mode, the
// load chosen (none while the family's change has cleared every option) and
// the load's element value as typed.
struct AbsorptionInputs {
    bool Automatic = true;
    std::optional<LoadType> Load;
    std::string LoadElementText;
};

// The absorption choices: the load to absorb, automatic absorption or manual
// zero placement, and the load's value. The user's choices go out as signals,
// which the main window connects to the behaviours that reach the other windows.
class AbsorptionWindow : public LayoutWindow {
    Q_OBJECT
public:
    AbsorptionWindow();

    AbsorptionInputs Read() const;
    bool ManualChosen() const;

    // The loads of a family offered and the others greyed, the family's
    // headers shaded: ApplyTopology as the family's click leaves them, its
    // first load selected as a click would select it; FitLoadsToFamily on a
    // window not yet shown, its load entry left as it is.
    void ApplyTopology(Topology topology);
    void FitLoadsToFamily(Topology topology);
    // A design's choices: the load, the mode and the element value's text.
    void ShowChoices(LoadType load, bool automatic, const std::string& loadElementText);
    void ChooseManual();
    // The load entry's caption and background as the state gives them.
    void ShowLoadEntry(const SecondaryWindowsState& entry);
    // Grey and empty, without a caption: no element value is expected.
    void GreyLoadEntry();
    // The load entry as a Calculate of a request leaves it.
    void ShowDesign(const SecondaryWindowsState& shown);
    // Whether the last Calculate read the load entry: an empty one says it was read as 0.
    void MarkLoadEntryRead(bool read);

signals:
    void LoadClicked(zembro::LoadType load);
    void AutomaticClicked();
    void ManualClicked();
    void CalculateAsked();
    // The load, the mode or the element value changed.
    void InputsChanged();

protected:
    // Enter designs what the windows show, wherever the focus is in this one.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The value's unit as the caption shows it: true for nH, false for pF,
    // nothing without a caption.
    std::optional<bool> CaptionInductive() const;
    // A number typed (or given) for one kind of load and now read as the
    // other's element is marked until it is typed again or the kind comes back.
    void RefreshUnitCaution();

    std::optional<bool> valueInductive_;  // the kind the value's number was given for

    QGroupBox* LC_load;
    QLabel* QLP_label;
    QLabel* QHP_label;
    QRadioButton* SRL;
    QRadioButton* SRC;
    QRadioButton* PRC;
    QRadioButton* PRL;
    QLabel* Label1;
    QRadioButton* LC_auto;
    QRadioButton* LC_man;
    QLabel* LC_label;
    NumberBox* LC_text;
};

}  // namespace zembro::ui
