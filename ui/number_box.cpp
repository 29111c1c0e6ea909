#include "ui/number_box.h"

#include <QStyleOptionFrame>

#include "core/number_parsing.h"
#include "ui/look.h"

namespace zembro::ui {

NumberBox::NumberBox(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    connect(this, &QLineEdit::textChanged, this, [this] { ShowReading(false); });
    ShowReading(false);
}

void NumberBox::CalculateRan(bool readTheBox) { ShowReading(readTheBox); }

void NumberBox::SetCaution(const QString& caution) {
    caution_ = caution;
    ShowReading(readByCalculate_);
}

void NumberBox::ShowBytes(const std::string& bytes) {
    setText(QString::fromStdString(bytes));
    setCursorPosition(0);  // a number longer than the box shows its leading digits
    shownBytes_ = bytes;
    shownText_ = text();
    holdsBytes_ = true;
}

std::string NumberBox::Bytes() const {
    const QString shown = text();
    return holdsBytes_ && shown == shownText_ ? shownBytes_ : shown.toStdString();
}

void NumberBox::ShowReading(bool readByCalculate) {
    readByCalculate_ = readByCalculate;
    const std::string typed = text().toStdString();
    const LeadingNumber reading = ReadLeadingNumber(typed);
    const QString value = QString::number(reading.Value, 'g', 15);
    QString tip;
    if (typed.find_first_not_of(" \t\n") == std::string::npos) {
        if (readByCalculate) tip = "read as 0 (empty)";
    } else if (!reading.HasNumber()) {
        tip = "read as 0 (no number)";
    } else if (!reading.Whole()) {
        const QString rest = QString::fromStdString(typed.substr(reading.Length)).trimmed();
        tip = "read as " + value +
              (rest.startsWith(',') ? " (the decimal point is a period)" : " (what follows the number is ignored)");
    }
    if (!caution_.isEmpty()) tip = tip.isEmpty() ? caution_ : caution_ + "; " + tip;
    const bool marked = !tip.isEmpty();
    setToolTip(tip);
    if (marked != marked_) {
        marked_ = marked;
        update();
    }
}

void NumberBox::initStyleOption(QStyleOptionFrame* option) const {
    QLineEdit::initStyleOption(option);
    // The mark paints the box's panel only: its own colours stay as they are set.
    if (marked_) option->palette.setColor(QPalette::Base, Warning);
}

}  // namespace zembro::ui
