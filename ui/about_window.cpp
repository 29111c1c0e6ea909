#include "ui/about_window.h"

#include <QShortcut>

#include "ui/look.h"

namespace zembro::ui {

AboutWindow::AboutWindow(QWidget* owner)
    : LayoutWindow("About Zembro Match   -   Version 1.0", 4185, 8820, 5970, 900, Qt::Dialog) {
    setObjectName("AboutZembro");
    // A dialog of the main window: no task bar entry, no minimise or maximise.
    setParent(owner, windowFlags());
    move(Twips(4185), Twips(8820));
    SetColours(this, LightYellow, Black);
    setFont(LayoutFont("Arial", 10.5));

    Label1 = new QLabel("Korvanex Design Tools", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(TwipsRect(1560, 120, 3012, 372));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(LayoutFont("Brush Script MT", 14.25, false, true));
    SetTextColour(Label1, LightYellow);

    // The build's version beside the caption's, and the way to the manual,
    // which the program holds whatever is installed beside it.
    email = new QLabel(this);
    email->setObjectName("email");
    email->setGeometry(TwipsRect(162, 600, 5808, 252));
    email->setAlignment(Qt::AlignCenter);
    email->setFont(LayoutFont("Arial", 11.25, false, true));
    SetTextColour(email, LightYellow);
    email->setText(ContactLine());
    email->setToolTip("The README, with its pictures: Help > Manual in the main window");

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

QString AboutWindow::BuildVersion() { return ZEMBRO_VERSION; }

QString AboutWindow::ContactLine() {
    return QString::fromUtf8("Build %1  \u00B7  the manual: Help > Manual").arg(BuildVersion());
}

}  // namespace zembro::ui
