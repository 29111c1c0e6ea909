#include "ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <algorithm>

#include "report/design_report.h"
#include "ui/file_dialogs.h"
#include "ui/look.h"
#include "ui/microstrip_window.h"
#include "ui/qt_print_sink.h"
#include "ui/response_placement.h"
#include "ui/secondary_windows_state.h"

namespace zembro::ui {

namespace {

QLabel* Caption(QWidget* parent, const char* name, const QString& text, QRect where, Qt::Alignment alignment) {
    QLabel* label = Place<QLabel>(parent, name, text, where);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

NumberBox* Entry(QWidget* parent, const char* name, QRect where) {
    NumberBox* box = Place<NumberBox>(parent, name, "", where);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

QRadioButton* Option(QWidget* parent, const char* name, const QString& caption, QRect where) {
    QRadioButton* option = Place<OptionButton>(parent, name, caption, where);
    SetTextColour(option, Blue);
    return option;
}

QGroupBox* Frame(QWidget* parent, const char* name, const QString& caption, QRect where) {
    QGroupBox* frame = Place<QGroupBox>(parent, name, caption, where);
    SetTextColour(frame, Blue);
    return frame;
}

}  // namespace

MainWindow::MainWindow(PrinterFactory makePrinter) {
    setObjectName("Zembro");
    setWindowTitle("Zembro Matching Network");
    setWindowIcon(QIcon(ZembroPicture()));
    setWindowFlags(FixedWindowFlags(Qt::Window));
    if (!makePrinter) makePrinter = [] { return std::make_unique<QtPrintSink>(); };
    // An export asks for its file in a dialog over this window.
    auto chooseFile = [this](const QString& caption, const QString& suggestion, const QString& filter) {
        return ChooseSaveFile(this, caption, suggestion, filter);
    };
    auto chooseOpenFile = [this](const QString& caption, const QString&, const QString& filter) {
        return ChooseOpenFile(this, caption, filter);
    };
    chooseLoadFile_ = [this](const QString& caption, const QString&, const QString& filter) {
        return ChooseOpenFile(this, caption, filter);
    };
    askQuit_ = [this](const QString& unsaved) {
        const QMessageBox::StandardButton answer = QMessageBox::question(
            this, "Quit Zembro", unsaved + "\n\nSave the design before quitting?",
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        return answer == QMessageBox::Save      ? QuitAnswer::Save
               : answer == QMessageBox::Discard ? QuitAnswer::Discard
                                                : QuitAnswer::Cancel;
    };
    controller_ = std::make_unique<DesignController>(*this, std::move(makePrinter), std::move(chooseFile),
                                                     std::move(chooseOpenFile));

    // The client area holds every control at its place; the window takes its size.
    Client = new QWidget(this);
    Client->setObjectName("Client");
    Client->setFixedSize(Twips(5970), Twips(5085));
    SetBackground(Client, LightGrey);
    Client->setFont(LayoutFont("Arial", 7.5, true));
    setCentralWidget(Client);
    // Fixed: the window is as large as its client area and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    Label1 = Caption(Client, "Label1", "Korvanex", TwipsRect(480, 120, 972, 252), Qt::AlignHCenter);
    Label2 = Caption(Client, "Label2", "Design Tools", TwipsRect(240, 360, 1452, 252), Qt::AlignHCenter);
    for (QLabel* maker : {Label1, Label2}) {
        SetTextColour(maker, Red);
        maker->setFont(LayoutFont("Arial", 9.75, true, true));
    }
    Image1 = Place<QLabel>(Client, "Image1", "", TwipsRect(1680, 240, 480, 480));
    Image1->setPixmap(ZembroPicture());
    Image1->setAlignment(Qt::AlignCenter);
    PrintOut = Place<QPushButton>(Client, "PrintOut", "Print", TwipsRect(2280, 240, 492, 372));

    Caption(Client, "F1_label", "Lower Freq.=", TwipsRect(120, 840, 1092, 252), Qt::AlignRight);
    F1_text = Entry(Client, "F1_text", TwipsRect(1320, 840, 972, 288));
    Caption(Client, "GHz_1", "GHz", TwipsRect(2400, 840, 372, 252), Qt::AlignHCenter);
    Caption(Client, "F2_label", "Upper Freq.=", TwipsRect(120, 1200, 1092, 252), Qt::AlignRight);
    F2_text = Entry(Client, "F2_text", TwipsRect(1320, 1200, 972, 288));
    Caption(Client, "GHz_2", "GHz", TwipsRect(2400, 1200, 372, 252), Qt::AlignHCenter);
    Caption(Client, "Z_hi", "High Z Port =", TwipsRect(120, 1560, 1092, 252), Qt::AlignRight);
    Zhigh_text = Entry(Client, "Zhigh_text", TwipsRect(1320, 1560, 972, 288));
    QLabel* ohms1 = Caption(Client, "Ohms1", QString::fromUtf8("\u03A9"), TwipsRect(2400, 1560, 372, 252), Qt::AlignHCenter);
    Caption(Client, "Z_lo", "Low Z Port =", TwipsRect(120, 1920, 1092, 252), Qt::AlignRight);
    Zlow_text = Entry(Client, "Zlow_text", TwipsRect(1320, 1920, 972, 288));
    QLabel* ohms2 = Caption(Client, "Ohms2", QString::fromUtf8("\u03A9"), TwipsRect(2400, 1920, 372, 252), Qt::AlignHCenter);
    ohms1->setFont(LayoutFont("Arial", 9.75));
    ohms2->setFont(LayoutFont("Arial", 9.75));

    N_Order = Frame(Client, "N_Order", "Net.Order", TwipsRect(120, 2400, 972, 2172));
    N2 = Option(N_Order, "N2", "  2", TwipsRect(240, 240, 492, 372));
    N4 = Option(N_Order, "N4", "  4", TwipsRect(240, 600, 492, 372));
    N6 = Option(N_Order, "N6", "  6", TwipsRect(240, 960, 492, 372));
    N8 = Option(N_Order, "N8", "  8", TwipsRect(240, 1320, 492, 372));
    N10 = Option(N_Order, "N10", " 10", TwipsRect(240, 1680, 492, 372));
    N2->setChecked(true);
    GroupOptions(N_Order, {N2, N4, N6, N8, N10});

    Frame1 = Frame(Client, "Frame1", "LC Absorption", TwipsRect(1320, 2400, 1392, 732));
    LC_abs = Option(Frame1, "LC_abs", "Yes", TwipsRect(120, 240, 612, 312));
    LC_noabs = Option(Frame1, "LC_noabs", "No", TwipsRect(720, 240, 492, 312));
    LC_noabs->setLayoutDirection(Qt::RightToLeft);
    LC_noabs->setChecked(true);
    GroupOptions(Frame1, {LC_abs, LC_noabs});

    Frame2 = Frame(Client, "Frame2", "", TwipsRect(1320, 3240, 1392, 912));
    Frame2->setFont(LayoutFont("MS Sans Serif", 8.25, true));
    QLP_select = Option(Frame2, "QLP_select", "Quasi-LowPass", TwipsRect(60, 180, 1272, 312));
    QHP_select = Option(Frame2, "QHP_select", "Quasi-HiPass", TwipsRect(60, 540, 1272, 312));
    for (QRadioButton* family : {QLP_select, QHP_select}) family->setFont(LayoutFont("Arial Narrow", 7.5, true));
    QLP_select->setChecked(true);
    GroupOptions(Frame2, {QLP_select, QHP_select});

    Calc_Zembro = Place<QPushButton>(Client, "Calc_Zembro", "Calculate", TwipsRect(1320, 4260, 1392, 312));
    Calc_Zembro->setDefault(true);
    GetAboutZembro = Place<QPushButton>(Client, "GetAboutZembro", "About Zembro", TwipsRect(192, 4704, 2508, 300));

    Zembro_Out = Place<QPlainTextEdit>(Client, "Zembro_Out", "", TwipsRect(2880, 120, 3012, 4212));
    Zembro_Out->setReadOnly(true);
    Zembro_Out->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Zembro_Out->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Zembro_Out->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Zembro_Out->setLineWrapMode(QPlainTextEdit::NoWrap);
    Zembro_Out->setFont(LayoutFont("Small Fonts", 6.75));
    Zembro_Out->setPalette(QApplication::palette(Zembro_Out));

    Error_text = Place<QLineEdit>(Client, "Error_text", "", TwipsRect(3000, 4380, 2712, 288));
    Error_text->setReadOnly(true);
    Error_text->setFrame(false);
    Error_text->setAlignment(Qt::AlignCenter);
    Error_text->setFocusPolicy(Qt::NoFocus);
    SetColours(Error_text, Red, LightGrey);

    // The controls as the layout places them, the left column from top to
    // bottom and then the panel, every option of a group in the chain (the
    // selected one takes the focus); Enter in a box calculates. The focus
    // starts in the first box, so that typing after start-up gives F1.
    const QList<QWidget*> tabs = {PrintOut, F1_text, F2_text, Zhigh_text, Zlow_text, N2, N4, N6, N8, N10, LC_abs,
                                  LC_noabs, QLP_select, QHP_select, Calc_Zembro, GetAboutZembro, Zembro_Out};
    for (int i = 0; i + 1 < tabs.size(); ++i) QWidget::setTabOrder(tabs[i], tabs[i + 1]);
    for (QLineEdit* box : {F1_text, F2_text, Zhigh_text, Zlow_text}) {
        connect(box, &QLineEdit::returnPressed, this, &MainWindow::Calculate);
        connect(box, &QLineEdit::textChanged, this, [this] { controller_->RefreshStale(); });
    }
    for (QRadioButton* option : {N2, N4, N6, N8, N10, LC_abs, QLP_select}) {
        connect(option, &QRadioButton::toggled, this, [this] { controller_->RefreshStale(); });
    }
    F1_text->setFocus();

    BuildMenus();
    RefreshCommands();
    // Whether a report file is there is looked at again whenever the focus moves.
    connect(qApp, &QApplication::focusChanged, this, &MainWindow::RefreshCommands);
    // With its size fixed before it is placed, the window's frame lands where
    // the layout puts it, as the secondary windows' frames do.
    layout()->activate();
    move(Twips(4185), Twips(3210));

    connect(Calc_Zembro, &QPushButton::clicked, this, &MainWindow::Calculate);
    connect(PrintOut, &QPushButton::clicked, this, [this] { controller_->Print(); });
    connect(GetAboutZembro, &QPushButton::clicked, this, [this] { About()->show(); });
    connect(LC_abs, &QRadioButton::clicked, this, &MainWindow::OnAbsorbYes);
    connect(LC_noabs, &QRadioButton::clicked, this, &MainWindow::OnAbsorbNo);
    for (QRadioButton* order : {N2, N4, N6, N8, N10}) connect(order, &QRadioButton::clicked, this, &MainWindow::OnOrder);
    connect(QLP_select, &QRadioButton::clicked, this, [this] { OnTopology(QLP_select, Topology::QuasiLowpass); });
    connect(QHP_select, &QRadioButton::clicked, this, [this] { OnTopology(QHP_select, Topology::QuasiHighpass); });
}

MainWindow::~MainWindow() {
    // No more looks at the commands, nor at the inputs, while the window's parts go.
    disconnect(qApp, nullptr, this, nullptr);
    for (QObject* part : findChildren<QObject*>()) disconnect(part, nullptr, this, nullptr);
    delete absorption_;
    delete manual_;
    delete help_;
    delete response_;
    delete loadWindow_;
    delete build_;  // stops its run and waits for it
    delete microstrip_;  // waits for its realisation, whose end it would tell the controller
}

void MainWindow::BuildMenus() {
    auto action = [this](QMenu* menu, const char* name, const QString& text, auto slot) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu* file = menuBar()->addMenu("&File");
    connect(file, &QMenu::aboutToShow, this, &MainWindow::RefreshCommands);
    ActionOpenDesign = action(file, "ActionOpenDesign", "&Open design...", [this] { controller_->OpenDesign(); });
    ActionOpenDesign->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    ActionSaveDesign = action(file, "ActionSaveDesign", "&Save design...", [this] { controller_->SaveDesign(); });
    ActionSaveDesign->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    ActionOpenLoad = action(file, "ActionOpenLoad", "Open &load data...", [this] { OpenLoadData(); });
    ActionOpenLoad->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    file->addSeparator();
    ActionPrintDesign = action(file, "ActionPrintDesign", "&Print...", [this] { controller_->PrintDesign(); });
    ActionPrintDesign->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    ActionPrint = action(file, "ActionPrint", "Print &report file", [this] { controller_->Print(); });
    ActionPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    file->addSeparator();
    ActionExportSpice = action(file, "ActionExportSpice", "Export &SPICE netlist...",
                               [this] { controller_->Export(ExportKind::Spice); });
    ActionExportTouchstone = action(file, "ActionExportTouchstone", "Export &Touchstone...",
                                    [this] { controller_->Export(ExportKind::Touchstone); });
    ActionExportTouchstone50 = action(file, "ActionExportTouchstone50", "Export Touchstone at &50 ohm...",
                                      [this] { controller_->Export(ExportKind::Touchstone50Ohm); });
    ActionExportTable = action(file, "ActionExportTable", "Export &element table...",
                               [this] { controller_->Export(ExportKind::ElementTable); });
    ActionExportBillOfMaterials = action(file, "ActionExportBillOfMaterials", "Export &bill of materials...",
                                         [this] { controller_->ExportBillOfMaterials(); });
    file->addSeparator();
    ActionQuit = action(file, "ActionQuit", "&Quit", [this] { close(); });
    ActionQuit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QMenu* view = menuBar()->addMenu("&View");
    ActionResponse = action(view, "ActionResponse", "&Response", [this] { ShowInFront(*Response()); });
    ActionResponse->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    ActionBuild = action(view, "ActionBuild", "&Build", [this] { ShowInFront(*Build()); });
    ActionBuild->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    ActionLoad = action(view, "ActionLoad", "&Load", [this] { ShowInFront(*Load()); });
    ActionMicrostrip = action(view, "ActionMicrostrip", "&Microstrip", [this] { ShowInFront(*Microstrip()); });
    ActionMicrostrip->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    QMenu* help = menuBar()->addMenu("&Help");
    ActionManual = action(help, "ActionManual", "&Manual", [this] {
        Help()->show();
        Help()->raise();
        Help()->activateWindow();
    });
    ActionManual->setShortcut(QKeySequence(Qt::Key_F1));
    ActionAbout = action(help, "ActionAbout", "&About Zembro", [this] { About()->show(); });
    for (QAction* a : {ActionOpenDesign, ActionSaveDesign, ActionOpenLoad, ActionPrint, ActionPrintDesign,
                       ActionExportSpice, ActionExportTouchstone, ActionExportTouchstone50, ActionExportTable,
                       ActionExportBillOfMaterials, ActionQuit, ActionResponse, ActionBuild, ActionLoad,
                       ActionMicrostrip, ActionManual, ActionAbout}) {
        a->setShortcutContext(Qt::ApplicationShortcut);
    }
    // What the last command did, at the menu bar's right: it takes no room of the window's own.
    CommandNoteLabel = new QLabel(menuBar());
    CommandNoteLabel->setObjectName("CommandNote");
    CommandNoteLabel->setFont(menuBar()->font());
    CommandNoteLabel->setContentsMargins(0, 0, 6, 0);
    CommandNoteLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetTextColour(CommandNoteLabel, QColor(0, 110, 0));
    menuBar()->setCornerWidget(CommandNoteLabel, Qt::TopRightCorner);
    CommandNoteLabel->hide();
}

void MainWindow::RefreshCommands() {
    const bool report = QFileInfo(QDir::current().filePath(ReportFileName)).isFile();
    ActionPrint->setEnabled(report);
    const bool listed = controller_->LastDesign().Listed();
    ActionPrintDesign->setEnabled(report || controller_->LastDesign().Present);
    for (QAction* a : {ActionExportSpice, ActionExportTouchstone, ActionExportTouchstone50, ActionExportTable}) {
        a->setEnabled(listed);
    }
    ActionExportBillOfMaterials->setEnabled(controller_->LastBuild() != nullptr);
}

ResponseWindow* MainWindow::Response() {
    if (!response_) {
        response_ = new ResponseWindow();
        response_->setAttribute(Qt::WA_DeleteOnClose);
        PlaceResponseWindow(*response_, *this);
        response_->ShowDesign(controller_->LastDesign());
        if (controller_->LastBuild()) response_->ShowBuild(controller_->LastBuild());
        if (controller_->LastMicrostrip()) response_->ShowMicrostrip(controller_->LastMicrostrip());
    }
    return response_;
}

LoadWindow* MainWindow::Load() {
    if (!loadWindow_) {
        loadWindow_ = new LoadWindow(*this);
        loadWindow_->setAttribute(Qt::WA_DeleteOnClose);
        PlaceLoadWindow(*loadWindow_, *this);
        loadWindow_->ShowDesign(controller_->LastDesign());
    }
    return loadWindow_;
}

void MainWindow::OpenLoadData() {
    const QString chosen =
        chooseLoadFile_("Open load data", "", "Touchstone files (*.s?p *.s??p *.S?P *.S??P *.ts);;All files (*)");
    if (chosen.isEmpty()) return;
    LoadWindow* window = Load();
    window->OpenFile(chosen);
    ShowInFront(*window);
}

BuildWindow* MainWindow::Build() {
    if (!build_) {
        build_ = new BuildWindow();
        build_->setAttribute(Qt::WA_DeleteOnClose);
        PlaceBuildWindow(*build_, *this);
        build_->ShowDesign(controller_->LastDesign());
        build_->ShowBuild(controller_->LastBuild());
        build_->SetBuildHandler(
            [this](std::shared_ptr<const DesignBuild> build) { controller_->SetBuild(std::move(build)); });
    }
    return build_;
}

MicrostripWindow* MainWindow::Microstrip() {
    if (!microstrip_) {
        microstrip_ = new MicrostripWindow();
        microstrip_->setAttribute(Qt::WA_DeleteOnClose);
        PlaceMicrostripWindow(*microstrip_, *this);
        microstrip_->ShowDesign(controller_->LastDesign(), controller_->LastMicrostrip());
        microstrip_->SetRealisedHandler([this](std::shared_ptr<const DesignMicrostrip> strip) {
            controller_->SetMicrostrip(std::move(strip));
        });
    }
    return microstrip_;
}

bool MainWindow::HasMicrostrip() const { return microstrip_ != nullptr; }

void MainWindow::closeEvent(QCloseEvent* event) {
    // Work that is not saved is saved first, or let go, or the program goes on.
    if (const QString unsaved = controller_->UnsavedWork(); !unsaved.isEmpty()) {
        const QuitAnswer answer = askQuit_(unsaved);
        if (answer == QuitAnswer::Cancel || (answer == QuitAnswer::Save && !controller_->SaveDesign())) {
            event->ignore();
            return;
        }
    }
    // The program ends with its main window, and the secondary windows with it.
    if (absorption_) absorption_->hide();
    if (manual_) manual_->hide();
    if (about_) about_->hide();
    if (help_) help_->hide();
    if (response_) response_->hide();
    if (loadWindow_) loadWindow_->hide();
    if (build_) build_->close();  // and its run stopped
    if (microstrip_) microstrip_->close();
    event->accept();
    QApplication::quit();
}

AbsorptionWindow* MainWindow::Absorption() {
    if (!absorption_) {
        absorption_ = new AbsorptionWindow();
        WireAbsorption();
        // Made afresh (at its first use, or after its close box), the window
        // shows what the next Calculate designs: the load column of the selected
        // family, and manual placement while the Manual window shows it.
        FitLoadsToFamily();
        if (manual_ && manual_->isVisible()) absorption_->ChooseManual();
    }
    return absorption_;
}

ManualWindow* MainWindow::Manual() {
    if (!manual_) {
        manual_ = new ManualWindow();
        connect(manual_, &ManualWindow::CalculateAsked, this, &MainWindow::Calculate);
        connect(manual_, &ManualWindow::InputsChanged, this, [this] { controller_->RefreshStale(); });
        // Made afresh, it shows the rows of the selected order, and with manual
        // placement chosen every zero on the left, as choosing "Manual" puts them.
        manual_->ShowRowsOfOrder(SelectedHalfOrder());
        if (absorption_ && absorption_->ManualChosen()) manual_->PutZerosLeft();
    }
    return manual_;
}

AboutWindow* MainWindow::About() {
    if (!about_) about_ = new AboutWindow(this);
    return about_;
}

HelpWindow* MainWindow::Help() {
    if (!help_) {
        help_ = new HelpWindow();
        help_->setAttribute(Qt::WA_DeleteOnClose);
    }
    return help_;
}

void MainWindow::WireAbsorption() {
    AbsorptionWindow* a = absorption_;
    connect(a, &AbsorptionWindow::LoadClicked, this, &MainWindow::ShowLoadEntry);
    connect(a, &AbsorptionWindow::AutomaticClicked, this, &MainWindow::OnAutomatic);
    connect(a, &AbsorptionWindow::ManualClicked, this, &MainWindow::OnManual);
    connect(a, &AbsorptionWindow::CalculateAsked, this, &MainWindow::Calculate);
    connect(a, &AbsorptionWindow::InputsChanged, this, [this] { controller_->RefreshStale(); });
}

int MainWindow::SelectedHalfOrder() const {
    if (N2->isChecked()) return 1;
    if (N4->isChecked()) return 2;
    if (N6->isChecked()) return 3;
    if (N8->isChecked()) return 4;
    return MaximumHalfOrder;
}

DesignRequest MainWindow::ReadRequest() {
    DesignRequest r;
    r.LowerFreqText = F1_text->Bytes();
    r.UpperFreqText = F2_text->Bytes();
    r.HighZText = Zhigh_text->Bytes();
    r.LowZText = Zlow_text->Bytes();
    r.Order = 2 * SelectedHalfOrder();
    r.Topology = QLP_select->isChecked() ? Topology::QuasiLowpass : Topology::QuasiHighpass;
    r.Absorb = LC_abs->isChecked();
    const AbsorptionInputs absorption = Absorption()->Read();
    r.AbsorbAutomatic = absorption.Automatic;
    if (absorption.Load) r.LoadType = *absorption.Load;
    r.LoadElementText = absorption.LoadElementText;
    const ManualInputs manual = Manual()->Read(r.Order / 2);
    r.OffsetText = manual.OffsetText;
    r.OffsetUnit = manual.Unit;
    r.ZeroRight = manual.ZeroRight;
    return r;
}

SavedDesign MainWindow::ReadSavedDesign() {
    SavedDesign d;
    // Before ReadRequest, which makes a window that is not there, hidden.
    d.Windows = {HasAbsorption() && absorption_->isVisible(), HasManual() && manual_->isVisible(),
                 HasResponse() && response_->isVisible()};
    d.Request = ReadRequest();
    return d;
}

void MainWindow::ShowSavedDesign(const SavedDesign& design) {
    const DesignRequest& r = design.Request;
    const std::pair<NumberBox*, const std::string*> texts[] = {
        {F1_text, &r.LowerFreqText}, {F2_text, &r.UpperFreqText}, {Zhigh_text, &r.HighZText}, {Zlow_text, &r.LowZText}};
    for (const auto& [box, text] : texts) box->ShowBytes(*text);
    QRadioButton* orders[] = {N2, N4, N6, N8, N10};
    orders[std::clamp(r.Order / 2, 1, MaximumHalfOrder) - 1]->setChecked(true);
    (r.Topology == Topology::QuasiHighpass ? QHP_select : QLP_select)->setChecked(true);
    (r.Absorb ? LC_abs : LC_noabs)->setChecked(true);

    // The Absorption window: the family's loads offered, the load chosen, and
    // the load entry as the choices leave it: white under its caption while
    // the window shows an automatic absorption, grey without one otherwise (a
    // window hidden in the automatic mode is one closed by its close box,
    // which comes back so).
    AbsorptionWindow* a = Absorption();
    FitLoadsToFamily();
    a->ShowChoices(r.LoadType, r.AbsorbAutomatic, r.LoadElementText);
    a->ShowLoadEntry(
        LoadEntryState(DeriveSecondaryWindows(r).LoadEntryExpected && design.Windows.Absorption, r.LoadType));

    // The Manual placement window: the rows of the order, each zero pair on
    // its side; the rows of other orders on the left, as choosing Manual puts them.
    ManualWindow* m = Manual();
    const int halfOrder = std::clamp(r.Order / 2, 1, MaximumHalfOrder);
    m->ShowChoices(halfOrder, r.ZeroRight, r.OffsetText, r.OffsetUnit);
    controller_->ChooseOrder(ReadRequest());

    // No Calculate has read the boxes: an empty one is not marked for it.
    for (NumberBox* box : {F1_text, F2_text, Zhigh_text, Zlow_text}) box->CalculateRan(false);
    a->MarkLoadEntryRead(false);
    m->MarkOffsetRead(false);

    a->setVisible(design.Windows.Absorption);
    m->setVisible(design.Windows.Manual);
    if (design.Windows.Response) {
        Response()->show();
    } else if (response_) {
        response_->hide();
    }
    RefreshCommands();
}

// ---- Click behaviours

void MainWindow::Calculate() { controller_->CalculateShownDesign(); }

void MainWindow::ShowInputsRead(DesignMode mode) {
    // Every box that the design read: an empty one says that it was read as 0.
    for (NumberBox* box : {F1_text, F2_text, Zhigh_text, Zlow_text}) box->CalculateRan(true);
    Absorption()->MarkLoadEntryRead(mode == DesignMode::AutomaticAbsorption);
    Manual()->MarkOffsetRead(mode == DesignMode::ManualPlacement);
}

void MainWindow::ShowPanel(const QStringList& lines) {
    if (lines.isEmpty()) {
        Zembro_Out->clear();
    } else {
        Zembro_Out->setPlainText(lines.join('\n'));
    }
}

void MainWindow::MarkPanelStale(bool stale) {
    if (stale == panelStale_) return;
    panelStale_ = stale;
    QPalette palette = QApplication::palette(Zembro_Out);
    if (stale) {
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Text, palette.color(QPalette::Disabled, QPalette::Text));
        }
    }
    Zembro_Out->setPalette(palette);
    Zembro_Out->setToolTip(stale ? "The inputs have changed since this design: Calculate designs them." : QString());
}

void MainWindow::ShowStatus(const QString& text, const QString& tip) {
    Error_text->setText(text);
    Error_text->setToolTip(tip);
}

void MainWindow::ShowCommandNote(const QString& text, const QString& tip) {
    // As wide as the menu bar leaves beside its menus.
    const int menus = menuBar()->actionGeometry(menuBar()->actions().last()).right();
    const int room = std::max(40, menuBar()->width() - menus - 16);
    CommandNoteLabel->setText(CommandNoteLabel->fontMetrics().elidedText(text, Qt::ElideMiddle, room));
    CommandNoteLabel->setToolTip(tip.isEmpty() ? text : tip);
    // Shown again, the note is laid out anew beside the menus.
    CommandNoteLabel->hide();
    CommandNoteLabel->setVisible(!text.isEmpty());
}

void MainWindow::GreyLoadEntry() { Absorption()->GreyLoadEntry(); }

void MainWindow::OnAbsorbYes() {
    if (QLP_select->isChecked()) ApplyTopologyToLoads(Topology::QuasiLowpass);
    if (QHP_select->isChecked()) ApplyTopologyToLoads(Topology::QuasiHighpass);
    AbsorptionWindow* a = Absorption();
    a->show();
    Manual()->hide();
    // The entry of the load chosen, white under its caption.
    if (const std::optional<LoadType> load = a->Read().Load) a->ShowLoadEntry(LoadEntryState(true, *load));
    if (a->ManualChosen()) GreyLoadEntry();
}

void MainWindow::OnAbsorbNo() {
    Absorption()->hide();
    Manual()->hide();
    GreyLoadEntry();
}

void MainWindow::OnOrder() {
    controller_->ChooseOrder(ReadRequest());
}

void MainWindow::OnTopology(QRadioButton* option, Topology topology) {
    if (option->isChecked()) ApplyTopologyToLoads(topology);
    if (Absorption()->ManualChosen()) GreyLoadEntry();
}

void MainWindow::ApplyTopologyToLoads(Topology topology) { Absorption()->ApplyTopology(topology); }

void MainWindow::FitLoadsToFamily() {
    // As ApplyTopologyToLoads, on a window not yet shown: its load entry stays
    // as it is until the window is shown.
    absorption_->FitLoadsToFamily(QHP_select->isChecked() ? Topology::QuasiHighpass : Topology::QuasiLowpass);
}

void MainWindow::ShowLoadEntry(LoadType load) {
    AbsorptionWindow* a = Absorption();
    a->ShowLoadEntry(LoadEntryState(true, load));
    if (a->ManualChosen()) GreyLoadEntry();
}

void MainWindow::OnAutomatic() {
    AbsorptionWindow* a = Absorption();
    const AbsorptionInputs in = a->Read();
    if (!in.Automatic) return;
    if (in.Load) {
        a->show();
        Manual()->hide();
        a->ShowLoadEntry(LoadEntryState(true, *in.Load));
    }
}

void MainWindow::OnManual() {
    AbsorptionWindow* a = Absorption();
    if (!a->ManualChosen()) return;
    a->show();
    ManualWindow* m = Manual();
    m->show();
    GreyLoadEntry();
    m->SelectZerosLeft();
}

}  // namespace zembro::ui
