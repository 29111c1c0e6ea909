#include "ui/absorption_window.h"

#include <QKeyEvent>
#include <QPainter>

#include "ui/look.h"

namespace zembro::ui {

namespace {

// A single black line round a flat cell: a column's heading. A frame in the
// text's white, on the grey of an inactive column, looked like a button. The
// cell is painted from the palette, which holds the column's state: a style
// sheet's border took the filling of the background over, and a window made
// afresh (after its close box) showed both headers unfilled, grey.
class FamilyHeaderLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter painter(this);
            painter.fillRect(rect(), palette().color(QPalette::Window));
            painter.setPen(QPen(Qt::black, 1));
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
        QLabel::paintEvent(event);
    }
};

QLabel* FamilyHeader(QWidget* parent, const char* name, const QString& caption, QRect where) {
    QLabel* header = Place<FamilyHeaderLabel>(parent, name, caption, where);
    header->setAlignment(Qt::AlignCenter);
    header->setContentsMargins(1, 1, 1, 1);  // the text inside the line
    SetColours(header, White, DarkBlue);
    return header;
}

QRadioButton* Load(QWidget* parent, const char* name, const QString& caption, QRect where, bool captionLeft) {
    QRadioButton* option = Place<OptionButton>(parent, name, caption, where);
    SetTextColour(option, Blue);
    if (captionLeft) option->setLayoutDirection(Qt::RightToLeft);
    return option;
}

}  // namespace

AbsorptionWindow::AbsorptionWindow() : LayoutWindow("Absorption", 10275, 7425, 3090, 2430, Qt::Window) {
    setObjectName("Absorption");
    SetBackground(this, LightGrey);
    setFont(LayoutFont("Arial", 7.5, true));

    LC_load = Place<QGroupBox>(this, "LC_load", " Type of Load", TwipsRect(240, 0, 2535, 1455));
    SetTextColour(LC_load, Black);
    QLP_label = FamilyHeader(LC_load, "QLP_label", "Quasi-LP", TwipsRect(240, 360, 852, 252));
    QHP_label = FamilyHeader(LC_load, "QHP_label", "Quasi-HP", TwipsRect(1440, 360, 855, 255));
    SRL = Load(LC_load, "SRL", "Series RL", TwipsRect(120, 720, 1095, 255), true);
    SRC = Load(LC_load, "SRC", "Series RC", TwipsRect(1320, 720, 1095, 255), false);
    PRC = Load(LC_load, "PRC", "Shunt RC", TwipsRect(120, 1080, 1095, 255), true);
    PRL = Load(LC_load, "PRL", "Shunt RL", TwipsRect(1320, 1080, 1092, 252), false);
    SRL->setChecked(true);
    GroupOptions(LC_load, {SRL, SRC, PRC, PRL});

    Label1 = Place<QLabel>(this, "Label1", "ABSORPTION:", TwipsRect(240, 1680, 1212, 252));
    Label1->setAlignment(Qt::AlignCenter);
    SetTextColour(Label1, Red);
    LC_auto = Place<OptionButton>(this, "LC_auto", "Automatic", TwipsRect(1560, 1560, 1212, 252));
    LC_man = Place<OptionButton>(this, "LC_man", "Manual", TwipsRect(1560, 1800, 1212, 252));
    SetTextColour(LC_auto, Red);
    SetTextColour(LC_man, Red);
    LC_auto->setChecked(true);
    GroupOptions(this, {LC_auto, LC_man});

    LC_label = Place<QLabel>(this, "LC_label", "", TwipsRect(720, 2040, 612, 252));
    LC_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LC_text = Place<NumberBox>(this, "LC_text", "", TwipsRect(1560, 2040, 612, 288));
    LC_text->setFrame(false);
    SetColours(LC_text, Black, LightGrey);

    const std::pair<QRadioButton*, LoadType> loads[] = {
        {SRL, LoadType::SRL}, {PRL, LoadType::PRL}, {SRC, LoadType::SRC}, {PRC, LoadType::PRC}};
    for (const auto& [option, load] : loads) {
        connect(option, &QRadioButton::clicked, this, [this, load = load] { emit LoadClicked(load); });
    }
    connect(LC_auto, &QRadioButton::clicked, this, &AbsorptionWindow::AutomaticClicked);
    connect(LC_man, &QRadioButton::clicked, this, &AbsorptionWindow::ManualClicked);
    connect(LC_text, &QLineEdit::returnPressed, this, &AbsorptionWindow::CalculateAsked);
    connect(LC_text, &QLineEdit::textChanged, this, &AbsorptionWindow::InputsChanged);
    // A number typed is one of the unit the caption shows.
    connect(LC_text, &QLineEdit::textEdited, this, [this] {
        valueInductive_ = CaptionInductive();
        RefreshUnitCaution();
    });
    for (QRadioButton* option : {SRL, SRC, PRC, PRL, LC_auto}) {
        connect(option, &QRadioButton::toggled, this, &AbsorptionWindow::InputsChanged);
    }
}

void AbsorptionWindow::keyPressEvent(QKeyEvent* event) {
    // A box has asked already (its Enter comes on here unused).
    const bool fromBox = qobject_cast<QLineEdit*>(focusWidget()) != nullptr;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !fromBox) {
        emit CalculateAsked();
        return;
    }
    LayoutWindow::keyPressEvent(event);
}

AbsorptionInputs AbsorptionWindow::Read() const {
    AbsorptionInputs in;
    in.Automatic = LC_auto->isChecked();
    if (SRL->isChecked()) {
        in.Load = LoadType::SRL;
    } else if (PRL->isChecked()) {
        in.Load = LoadType::PRL;
    } else if (SRC->isChecked()) {
        in.Load = LoadType::SRC;
    } else if (PRC->isChecked()) {
        in.Load = LoadType::PRC;
    }
    in.LoadElementText = LC_text->Bytes();
    return in;
}

bool AbsorptionWindow::ManualChosen() const { return LC_man->isChecked(); }

void AbsorptionWindow::ApplyTopology(Topology topology) {
    const bool highpass = topology == Topology::QuasiHighpass;
    SRC->setEnabled(highpass);
    PRL->setEnabled(highpass);
    SetBackground(QHP_label, highpass ? DarkBlue : LightGrey);
    if (highpass) {
        SelectOption(SRC);
        DeselectOption(SRL);
    } else {
        DeselectOption(SRC);
        SelectOption(SRL);
    }
    SRL->setEnabled(!highpass);
    PRC->setEnabled(!highpass);
    SetBackground(QLP_label, highpass ? LightGrey : DarkBlue);
}

void AbsorptionWindow::FitLoadsToFamily(Topology topology) {
    const bool highpass = topology == Topology::QuasiHighpass;
    for (QRadioButton* load : {SRC, PRL}) load->setEnabled(highpass);
    for (QRadioButton* load : {SRL, PRC}) load->setEnabled(!highpass);
    SetBackground(QHP_label, highpass ? DarkBlue : LightGrey);
    SetBackground(QLP_label, highpass ? LightGrey : DarkBlue);
    (highpass ? SRC : SRL)->setChecked(true);
}

void AbsorptionWindow::ShowChoices(LoadType load, bool automatic, const std::string& loadElementText) {
    QRadioButton* loads[] = {SRL, SRC, PRL, PRC};
    loads[static_cast<int>(load)]->setChecked(true);
    (automatic ? LC_auto : LC_man)->setChecked(true);
    LC_text->ShowBytes(loadElementText);
    valueInductive_ = IsInductiveLoad(load);
    RefreshUnitCaution();
}

void AbsorptionWindow::ChooseManual() { LC_man->setChecked(true); }

void AbsorptionWindow::ShowLoadEntry(const SecondaryWindowsState& entry) {
    SetBackground(LC_text, entry.LoadEntryBackground);
    LC_label->setText(entry.LoadCaption);
    RefreshUnitCaution();
}

void AbsorptionWindow::GreyLoadEntry() {
    const SecondaryWindowsState grey = LoadEntryState(false, LoadType::SRL);
    SetBackground(LC_text, grey.LoadEntryBackground);
    LC_text->clear();
    LC_label->setText(grey.LoadCaption);
    valueInductive_.reset();
    RefreshUnitCaution();
}

void AbsorptionWindow::ShowDesign(const SecondaryWindowsState& shown) {
    if (!shown.LoadCaptionKept) LC_label->setText(shown.LoadCaption);
    SetBackground(LC_text, shown.LoadEntryBackground);
    if (shown.LoadEntryCleared) {
        LC_text->clear();
        valueInductive_.reset();
    }
    RefreshUnitCaution();
}

std::optional<bool> AbsorptionWindow::CaptionInductive() const {
    const QString caption = LC_label->text();
    if (caption.startsWith('L')) return true;
    if (caption.startsWith('C')) return false;
    return std::nullopt;
}

void AbsorptionWindow::RefreshUnitCaution() {
    const std::optional<bool> now = CaptionInductive();
    if (LC_text->text().trimmed().isEmpty() || !valueInductive_ || !now || *now == *valueInductive_) {
        LC_text->SetCaution({});
        return;
    }
    // The number stays as typed, as the load's click leaves it; the box says
    // what it now stands for, so that nanohenries are not built as picofarads.
    const QString number = LC_text->text().trimmed();
    LC_text->SetCaution(*valueInductive_
                            ? QString("%1 was typed in nH for an inductance: this load reads it as %1 pF").arg(number)
                            : QString("%1 was typed in pF for a capacitance: this load reads it as %1 nH").arg(number));
}

void AbsorptionWindow::MarkLoadEntryRead(bool read) { LC_text->CalculateRan(read); }

}  // namespace zembro::ui
