#pragma once

#include <QLineEdit>

#include <string>

namespace zembro::ui {

// A box for a number text, read by the one reading rule (ParseLeadingNumber).
// Where the rule reads the text only in part (characters after its number,
// or no number at all) the box shows it as the text changes: a warning
// background and a tooltip that tells the value read. An empty box reads as
// 0 too, but says so only once a Calculate has read it, so that a new user's
// empty window is not all warnings.
class NumberBox : public QLineEdit {
public:
    NumberBox(const QString& text, QWidget* parent);

    // Whether the box shows that its text was read in part.
    bool Marked() const { return marked_; }
    // A Calculate ran: an empty box that it read says that it was read as 0;
    // one that it did not read (a load or offset that the mode leaves alone)
    // drops what an earlier Calculate said.
    void CalculateRan(bool readTheBox);

    // A caution beside the reading (what the text stands for has changed):
    // the box is marked and its tooltip says it; empty takes it away.
    void SetCaution(const QString& caution);
    const QString& Caution() const { return caution_; }

    // Shows a text given as bytes, as a design file holds it: bytes that are
    // not UTF-8 show as the replacement character, and the box keeps the
    // bytes themselves for as long as its text stays as shown, so that a
    // design opened and saved again keeps its texts byte for byte.
    void ShowBytes(const std::string& bytes);
    // The box's text as bytes: those ShowBytes gave while the text is as it
    // showed them, else the text as typed, in UTF-8.
    std::string Bytes() const;

protected:
    void initStyleOption(QStyleOptionFrame* option) const override;

private:
    void ShowReading(bool readByCalculate);

    bool marked_ = false;
    bool readByCalculate_ = false;
    QString caution_;
    std::string shownBytes_;
    QString shownText_;
    bool holdsBytes_ = false;
};

}  // namespace zembro::ui
