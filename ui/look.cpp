#include "ui/look.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <cmath>

#include "ui/zembro_icon.xpm"

namespace zembro::ui {

namespace {

double PixelsPerTwip() {
    double dpi = 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) dpi = screen->logicalDotsPerInch();
    return dpi / 1440.0;
}

// Text boxes and panels paint their text area with Base and Text; labels and
// buttons with Window and WindowText.
bool PaintsBase(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QPlainTextEdit*>(widget) != nullptr;
}

}  // namespace

int Twips(int twips) { return static_cast<int>(std::lround(twips * PixelsPerTwip())); }

QRect TwipsRect(int left, int top, int width, int height) {
    return {Twips(left), Twips(top), Twips(width), Twips(height)};
}

Qt::WindowFlags FixedWindowFlags(Qt::WindowFlags kind) {
    Qt::WindowFlags flags = kind | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint;
    if ((kind & Qt::WindowType_Mask) != Qt::Dialog) flags |= Qt::WindowMinimizeButtonHint;
    return flags & ~(Qt::WindowMaximizeButtonHint | Qt::WindowFullscreenButtonHint);
}

void InstallFontSubstitutions() {
    QFont::insertSubstitution("Arial", "Liberation Sans");
    QFont::insertSubstitution("Arial Narrow", "Liberation Sans Narrow");
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    QFont::insertSubstitution("Small Fonts", "Liberation Sans");
    QFont::insertSubstitutions("Brush Script MT", {"Kaushan Script", "Liberation Serif"});
}

QString InstalledFamily(const QString& family) {
    // Asked for a family that is not installed, the font system first ranks
    // every installed font for a stand-in, twice for each size and style, and
    // only then turns to the substitutes: asking for the substitute at once
    // gives the face the mapping names without that search.
    const QStringList installed = QFontDatabase::families();
    if (installed.contains(family, Qt::CaseInsensitive)) return family;
    for (const QString& substitute : QFont::substitutes(family)) {
        if (installed.contains(substitute, Qt::CaseInsensitive)) return substitute;
    }
    return family;
}

QFont LayoutFont(const QString& family, double pointSize, bool bold, bool italic) {
    QFont font(InstalledFamily(family));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void SetTextColour(QWidget* widget, const QColor& text) {
    // Enabled controls only: a disabled one keeps the style's grey.
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
    }
    // Readable on the windows' grey, yet plainly not available.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, MidGrey);
    }
    palette.setColor(QPalette::Disabled, QPalette::Light, LightGrey);
    widget->setPalette(palette);
}

void SetBackground(QWidget* widget, const QColor& background) {
    QPalette palette = widget->palette();
    palette.setColor(PaintsBase(widget) ? QPalette::Base : QPalette::Window, background);
    widget->setPalette(palette);
    if (!PaintsBase(widget)) widget->setAutoFillBackground(true);
}

void SetColours(QWidget* widget, const QColor& text, const QColor& background) {
    SetTextColour(widget, text);
    SetBackground(widget, background);
}

QColor BackgroundOf(const QWidget* widget) {
    return widget->palette().color(PaintsBase(widget) ? QPalette::Base : QPalette::Window);
}

void SelectOption(QRadioButton* option) {
    if (option->isChecked()) return;
    option->setChecked(true);
    emit option->clicked(true);
}

void GroupOptions(QWidget* owner, std::initializer_list<QRadioButton*> options) {
    auto* group = new QButtonGroup(owner);
    for (QRadioButton* option : options) group->addButton(option);
    // Tab enters the group at its selected option (at its first while none is
    // selected); the arrow keys move within it.
    auto followSelection = [group] {
        QAbstractButton* selected = group->checkedButton();
        if (selected == nullptr && !group->buttons().isEmpty()) selected = group->buttons().front();
        for (QAbstractButton* option : group->buttons()) {
            option->setFocusPolicy(option == selected ? Qt::StrongFocus : Qt::ClickFocus);
        }
    };
    QObject::connect(group, &QButtonGroup::buttonToggled, group, followSelection);
    followSelection();
}

void DeselectOption(QRadioButton* option) {
    QButtonGroup* group = option->group();
    if (group) group->setExclusive(false);
    option->setChecked(false);
    if (group) group->setExclusive(true);
}

QPixmap ZembroPicture() { return QPixmap(zembro_icon_xpm); }

}  // namespace zembro::ui
