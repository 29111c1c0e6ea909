#include "ui/manual_window.h"

#include <QFrame>
#include <QKeyEvent>

#include "ui/look.h"

namespace zembro::ui {

namespace {

QLabel* Caption(QWidget* parent, const char* name, const QString& text, QRect where, const QColor& colour) {
    QLabel* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(where);
    label->setAlignment(Qt::AlignCenter);
    SetTextColour(label, colour);
    return label;
}

QFrame* Line(QWidget* parent, const char* name, QRect where) {
    QFrame* line = new QFrame(parent);
    line->setObjectName(name);
    line->setGeometry(where);
    SetBackground(line, Green);
    return line;
}

// The rows from the bottom (1) to the top (5): their top in the window and
// the left positions of their two options, so that the options trace two arcs.
struct RowLayout {
    int top, left, right, width;
};
constexpr RowLayout kRows[MaximumHalfOrder + 1] = {
    {0, 0, 0, 0}, {2256, 288, 1632, 312}, {1920, 96, 1824, 372},
    {1584, 0, 1920, 372}, {1248, 96, 1812, 372}, {960, 288, 1632, 312},
};

// A green ring on the black plane, filled when selected.
const char* const kGreenOption =
    "QRadioButton { background: black; color: rgb(0, 255, 0); }"
    "QRadioButton::indicator { width: 9px; height: 9px; border: 1px solid rgb(0, 255, 0);"
    " border-radius: 5px; background: black; }"
    "QRadioButton::indicator:checked { background: rgb(0, 255, 0); }";

}  // namespace

ManualWindow::ManualWindow() : LayoutWindow("Manual Placement", 10275, 3210, 3090, 3690, Qt::Window) {
    setObjectName("Manual");
    SetColours(this, White, Black);
    setFont(LayoutFont("Arial", 7.5, true));

    Caption(this, "ReflZero", "REFLECTION ZEROS", TwipsRect(720, 120, 1692, 252), White);
    QLabel* left = Caption(this, "Label4", "Left HP", TwipsRect(420, 480, 732, 252), Yellow);
    QLabel* right = Caption(this, "Label1", "Right HP", TwipsRect(1980, 480, 732, 252), Yellow);
    left->setFrameShape(QFrame::Box);
    right->setFrameShape(QFrame::Box);
    QLabel* omega2 = Caption(this, "F2_label", QString::fromUtf8("\u03C92"), TwipsRect(1320, 660, 492, 252), Red);
    QLabel* omega1 = Caption(this, "F1_label", QString::fromUtf8("\u03C91"), TwipsRect(1320, 2496, 492, 252), Red);
    omega2->setFont(LayoutFont("Arial", 12, true));
    omega1->setFont(LayoutFont("Arial", 12, true));


    for (int row = MaximumHalfOrder; row >= 1; --row) {
        const RowLayout& r = kRows[row];
        QWidget* strip = new QWidget(this);
        strip->setObjectName(QString("Zeros%1").arg(row));
        strip->setGeometry(TwipsRect(384, r.top, 2316, 204));
        SetBackground(strip, Black);
        auto option = [&](const QString& name, int leftTwips) {
            QRadioButton* button = new OptionButton(strip);
            button->setObjectName(name);
            button->setGeometry(TwipsRect(leftTwips, 0, r.width, 252));
            button->setCursor(Qt::CrossCursor);
            SetColours(button, Green, Black);
            button->setStyleSheet(kGreenOption);
            return button;
        };
        Zeros[row] = strip;
        Zero_L[row] = option(QString("Zero_L%1").arg(row), r.left);
        Zero_R[row] = option(QString("Zero_R%1").arg(row), r.right);
        GroupOptions(strip, {Zero_L[row], Zero_R[row]});
    }
    Zero_L[3]->setChecked(true);

    // The axes of the plane, over the rows' strips; the axis ends at omega 1 and omega 2.
    Line(this, "Line9", TwipsRect(1560, 528, 30, 2868 - 528));
    Line(this, "Line3", TwipsRect(60, 1680, 300 - 60, 15));
    Line(this, "Line4", TwipsRect(2700, 1680, 2940 - 2700, 15));
    for (QLabel* omega : {omega1, omega2}) {
        SetBackground(omega, Black);
        omega->raise();
    }

    Caption(this, "LC_label", "Offset =", TwipsRect(120, 3180, 972, 252), Green);
    Offset_text = new NumberBox("0.0", this);
    Offset_text->setObjectName("Offset_text");
    Offset_text->setGeometry(TwipsRect(1080, 3120, 492, 288));
    SetColours(Offset_text, White, MidGrey);

    QWidget* frame = new QWidget(this);
    frame->setObjectName("Frame1");
    frame->setGeometry(TwipsRect(1680, 2832, 1212, 660));
    SetBackground(frame, Black);
    VSWR_select = new OptionButton("VSWR", frame);
    VSWR_select->setObjectName("VSWR_select");
    VSWR_select->setGeometry(TwipsRect(144, 192, 972, 252));
    dB_select = new OptionButton("dB", frame);
    dB_select->setObjectName("dB_select");
    dB_select->setGeometry(TwipsRect(144, 384, 972, 252));
    SetColours(VSWR_select, Green, Black);
    SetColours(dB_select, Green, Black);
    VSWR_select->setStyleSheet(kGreenOption);
    dB_select->setStyleSheet(kGreenOption);
    dB_select->setChecked(true);
    GroupOptions(frame, {VSWR_select, dB_select});

    connect(Offset_text, &QLineEdit::returnPressed, this, &ManualWindow::CalculateAsked);
    connect(Offset_text, &QLineEdit::textChanged, this, &ManualWindow::InputsChanged);
    for (int row = 1; row <= MaximumHalfOrder; ++row) {
        for (QRadioButton* side : {Zero_L[row], Zero_R[row]}) {
            connect(side, &QRadioButton::toggled, this, &ManualWindow::InputsChanged);
        }
    }
    connect(dB_select, &QRadioButton::toggled, this, &ManualWindow::InputsChanged);
}

void ManualWindow::keyPressEvent(QKeyEvent* event) {
    // A box has asked already (its Enter comes on here unused).
    const bool fromBox = qobject_cast<QLineEdit*>(focusWidget()) != nullptr;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !fromBox) {
        emit CalculateAsked();
        return;
    }
    LayoutWindow::keyPressEvent(event);
}

ManualInputs ManualWindow::Read(int halfOrder) const {
    ManualInputs in;
    in.OffsetText = Offset_text->Bytes();
    in.Unit = dB_select->isChecked() ? OffsetUnit::Decibel : OffsetUnit::Vswr;
    for (int zero = 1; zero <= halfOrder; ++zero) {
        in.ZeroRight[static_cast<std::size_t>(zero)] = Zero_R[RowOfZero(halfOrder, zero)]->isChecked();
    }
    return in;
}

void ManualWindow::ShowChoices(int halfOrder, const std::array<bool, MaximumHalfOrder + 1>& zeroRight,
                               const std::string& offsetText, OffsetUnit unit) {
    PutZerosLeft();
    for (int zero = 1; zero <= halfOrder; ++zero) {
        if (zeroRight[static_cast<std::size_t>(zero)]) Zero_R[RowOfZero(halfOrder, zero)]->setChecked(true);
    }
    ShowRowsOfOrder(halfOrder);
    Offset_text->ShowBytes(offsetText);
    (unit == OffsetUnit::Vswr ? VSWR_select : dB_select)->setChecked(true);
}

void ManualWindow::PutZerosLeft() {
    for (int row = 1; row <= MaximumHalfOrder; ++row) Zero_L[row]->setChecked(true);
}

void ManualWindow::SelectZerosLeft() {
    for (int row = 1; row <= MaximumHalfOrder; ++row) SelectOption(Zero_L[row]);
}

void ManualWindow::ShowOffsetText(const QString& text) { Offset_text->setText(text); }

void ManualWindow::MarkOffsetRead(bool read) { Offset_text->CalculateRan(read); }

int ManualWindow::RowOfZero(int halfOrder, int zero) {
    static constexpr int kRowsOfOrder[MaximumHalfOrder + 1][MaximumHalfOrder + 1] = {
        {}, {0, 3}, {0, 2, 4}, {0, 1, 3, 5}, {0, 1, 2, 4, 5}, {0, 1, 2, 3, 4, 5},
    };
    return kRowsOfOrder[halfOrder][zero];
}

void ManualWindow::ShowRowsOfOrder(int halfOrder) {
    for (int row = 1; row <= MaximumHalfOrder; ++row) Zeros[row]->setVisible(false);
    for (int zero = 1; zero <= halfOrder; ++zero) Zeros[RowOfZero(halfOrder, zero)]->setVisible(true);
}

}  // namespace zembro::ui
