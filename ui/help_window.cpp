#include "ui/help_window.h"

#include <QFile>
#include <QIcon>
#include <QVBoxLayout>

#include "ui/look.h"

// The manual's resources are compiled into an object of their own, which a
// static library links in only where something names it: this does.
static void LoadManualResources() { Q_INIT_RESOURCE(zembro_manual); }

namespace zembro::ui {

namespace {

// Where the program's resources hold the README and the docs/ folder of its pictures.
const char* const ManualFolder = ":/manual";

}  // namespace

HelpWindow::HelpWindow() : QWidget(nullptr, Qt::Window) {
    LoadManualResources();
    setObjectName("Help");
    setWindowTitle("Zembro Manual");
    setWindowIcon(QIcon(ZembroPicture()));
    Text = new QTextBrowser(this);
    Text->setObjectName("ManualText");
    Text->setOpenExternalLinks(true);
    // Read at length: the layout's regular face, not the controls' small bold one.
    Text->setFont(LayoutFont("Arial", 10));
    // The README's pictures (docs/...) are found beside it among the resources.
    Text->setSearchPaths({ManualFolder});
    Text->document()->setMetaInformation(QTextDocument::DocumentUrl, QString("qrc%1/").arg(ManualFolder));
    Text->setMarkdown(ManualText());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Text);
    resize(PreferredSize());
}

QString HelpWindow::ManualText() {
    LoadManualResources();
    QFile readme(QString(ManualFolder) + "/README.md");
    if (!readme.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(readme.readAll());
}

}  // namespace zembro::ui
