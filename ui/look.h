#pragma once

#include <QColor>
#include <QFont>
#include <QRadioButton>
#include <QRect>
#include <QString>
#include <QWidget>
#include <initializer_list>
#include <string_view>


namespace zembro::ui {

// The windows' colours.
inline const QColor White(255, 255, 255);
inline const QColor LightGrey(192, 192, 192);  // the windows' own background
inline const QColor DarkBlue(0, 0, 192);
inline const QColor Blue(0, 0, 255);
inline const QColor Red(255, 0, 0);
inline const QColor Green(0, 255, 0);
inline const QColor Yellow(255, 255, 0);
inline const QColor MidGrey(128, 128, 128);
inline const QColor Black(0, 0, 0);
inline const QColor LightYellow(255, 255, 128);
inline const QColor Warning(240, 128, 0);  // a number box whose text is read in part

// A name from an enum's table (core/enum_names.h) as a window shows it.
inline QString ShownName(std::string_view name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// The flags of a fixed-size top-level window of the given kind (Qt::Window or
// Qt::Dialog): a title with the system menu and a close box, a minimise box
// for a window, and never a maximise box.
Qt::WindowFlags FixedWindowFlags(Qt::WindowFlags kind);

// Layouts are given in twips, 1/1440 inch: 15 twips to a pixel at 96 dpi,
// scaled with the screen's logical dpi so that the windows keep their
// proportions on any screen.
int Twips(int twips);
QRect TwipsRect(int left, int top, int width, int height);

// Maps the font names of the layout to installed fonts (Liberation Sans for
// "Arial", Liberation Sans Narrow for "Arial Narrow", a script font for "Brush
// Script MT"); called once when the application starts.
void InstallFontSubstitutions();
// The family a font of the layout is drawn in: the layout's own where it is
// installed, else the first installed one of its substitutes.
QString InstalledFamily(const QString& family);
QFont LayoutFont(const QString& family, double pointSize, bool bold = false, bool italic = false);

// Foreground and background of a label, text box or button.
void SetColours(QWidget* widget, const QColor& text, const QColor& background);
void SetTextColour(QWidget* widget, const QColor& text);
void SetBackground(QWidget* widget, const QColor& background);
QColor BackgroundOf(const QWidget* widget);

// An option button that takes a click anywhere on it, its caption's blank
// space included, as the layout's option buttons do.
class OptionButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// Makes the options one exclusive group of their own, whatever widget holds them.
void GroupOptions(QWidget* owner, std::initializer_list<QRadioButton*> options);

// A control with its name and caption at its place in its container.
template <typename T>
T* Place(QWidget* parent, const char* name, const QString& caption, QRect where) {
    T* control = new T(caption, parent);
    control->setObjectName(name);
    control->setGeometry(where);
    return control;
}

// Selecting an option from the program runs its click behaviour as a user's
// click does, when it was not selected before; disabled options too.
void SelectOption(QRadioButton* option);
// Clears an option without selecting another of its group.
void DeselectOption(QRadioButton* option);

// The 32 by 32 picture of the main window, also the windows' icon.
QPixmap ZembroPicture();

}  // namespace zembro::ui
