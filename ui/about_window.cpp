#include "ui/about_window.h"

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

    email = new QLabel("See Zembro's README.md", this);
    email->setObjectName("email");
    email->setGeometry(TwipsRect(1560, 600, 3012, 252));
    email->setAlignment(Qt::AlignCenter);
    email->setFont(LayoutFont("Arial", 11.25, false, true));
    SetTextColour(email, LightYellow);
}

}  // namespace zembro::ui
