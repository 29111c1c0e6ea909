// The windows driven as a user drives them: clicks and typing.

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "report/design_report.h"
#include "support/designs.h"
#include "ui/look.h"
#include "ui_support.h"

using namespace zembro;
using namespace zembro::ui;
using namespace zembro::ui::testing;

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

QStringList PanelOf(const zembro::testing::DesignRun& run) {
    QStringList lines;
    for (const std::string& line : run.View.Panel) lines << Text(line);
    return lines;
}

QRadioButton* LoadOption(AbsorptionWindow* a, LoadType load) {
    switch (load) {
    case LoadType::SRL: return a->SRL;
    case LoadType::SRC: return a->SRC;
    case LoadType::PRL: return a->PRL;
    case LoadType::PRC: return a->PRC;
    }
    return nullptr;
}

// Whether a box is painted, somewhere, in a colour.
bool Shows(QWidget* box, const QColor& colour) {
    const QImage picture = box->grab().toImage();
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixelColor(x, y) == colour) return true;
        }
    }
    return false;
}

// A property of a window as xprop reads it; a null text on the offscreen
// platform or without xprop.
QString WindowProperty(QWidget* window, const char* property) {
    if (QGuiApplication::platformName() != "xcb") return {};
    const QString xprop = QStandardPaths::findExecutable("xprop");
    if (xprop.isEmpty()) return {};
    QProcess process;
    process.start(xprop, {"-id", QString::number(window->winId()), property});
    process.waitForFinished(5000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The actions that the window manager allows on a window; null where
// WindowProperty has none to read.
QString WindowManagerActions(QWidget* window) {
    QString offered = WindowProperty(window, "_NET_WM_ALLOWED_ACTIONS");
    // The manager sets them once it has taken the window on.
    for (int attempt = 0; attempt < 50 && !offered.isNull() && !offered.contains("_NET_WM_ACTION"); ++attempt) {
        QTest::qWait(100);
        offered = WindowProperty(window, "_NET_WM_ALLOWED_ACTIONS");
    }
    return offered;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

}  // namespace

class Windows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(*qApp); }

    void startsInItsInitialState() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        QCOMPARE(w.windowTitle(), QString("Zembro Matching Network"));
        QVERIFY(w.N2->isChecked());
        QVERIFY(w.LC_noabs->isChecked());
        QVERIFY(w.QLP_select->isChecked());
        for (QLineEdit* box : std::initializer_list<QLineEdit*>{w.F1_text, w.F2_text, w.Zhigh_text, w.Zlow_text, w.Error_text}) {
            QVERIFY(box->text().isEmpty());
        }
        QVERIFY(w.Zembro_Out->toPlainText().isEmpty());
        QVERIFY(!w.HasAbsorption());
        QVERIFY(!w.HasManual());
        QCOMPARE(w.Client->size(), QSize(Twips(5970), Twips(5085)));
        QCOMPARE(w.Zembro_Out->geometry(), TwipsRect(2880, 120, 3012, 4212));
        QCOMPARE(w.N10->geometry(), TwipsRect(240, 1680, 492, 372));  // within its frame
        QCOMPARE(w.Error_text->palette().color(QPalette::Text), ui::Red);
        QCOMPARE(BackgroundOf(w.Error_text), LightGrey);
        QCOMPARE(w.Label1->text(), QString("Korvanex"));
        QVERIFY(!w.Image1->pixmap().isNull());
        QCOMPARE(w.Image1->pixmap().size(), QSize(32, 32));
        QVERIFY(w.findChild<QLabel*>("Ohms1")->text() == QString::fromUtf8("\u03A9"));
        QVERIFY(w.Zembro_Out->isReadOnly());
        QVERIFY(w.Zembro_Out->textInteractionFlags() & Qt::TextSelectableByMouse);
    }

    void yesWithTheHighpassFamilyOffersItsLoads() {
        MainWindowFixture f;
        Click(f.window->QHP_select);
        Click(f.window->LC_abs);
        AbsorptionWindow* a = f.window->Absorption();
        QVERIFY(a->isVisible());
        QVERIFY(a->SRC->isChecked());
        QVERIFY(a->SRC->isEnabled());
        QVERIFY(a->PRL->isEnabled());
        QVERIFY(!a->SRL->isEnabled());
        QVERIFY(!a->PRC->isEnabled());
        QCOMPARE(BackgroundOf(a->QHP_label), DarkBlue);
        QCOMPARE(BackgroundOf(a->QLP_label), LightGrey);
        QCOMPARE(a->LC_label->text(), QString("C(pF)="));
        QCOMPARE(BackgroundOf(a->LC_text), ui::White);
        // A load that the family does not allow cannot be chosen.
        Click(a->SRL);
        QVERIFY(a->SRC->isChecked());
    }

    void theTopologyDecidesTheLoadsAndTheCaption() {
        MainWindowFixture f;
        Click(f.window->LC_abs);
        AbsorptionWindow* a = f.window->Absorption();
        QVERIFY(a->SRL->isChecked());
        QCOMPARE(a->LC_label->text(), QString("L(nH)="));
        Click(a->PRC);
        QCOMPARE(a->LC_label->text(), QString("C(pF)="));
        Click(f.window->QHP_select);
        QVERIFY(a->SRC->isChecked());
        QCOMPARE(a->LC_label->text(), QString("C(pF)="));
        Click(a->PRL);
        QCOMPARE(a->LC_label->text(), QString("L(nH)="));
        Click(f.window->QLP_select);
        QVERIFY(a->SRL->isChecked());  // the family's series load replaces the one chosen before
        QVERIFY(!a->PRL->isEnabled());
        QCOMPARE(a->LC_label->text(), QString("L(nH)="));
        QCOMPARE(BackgroundOf(a->QLP_label), DarkBlue);

        // In the manual mode the load entry stays grey and empty.
        Click(a->LC_man);
        Click(f.window->QHP_select);
        QCOMPARE(BackgroundOf(a->LC_text), LightGrey);
        QVERIFY(a->LC_text->text().isEmpty());
        QVERIFY(a->LC_label->text().isEmpty());
        Click(a->SRC);
        QCOMPARE(BackgroundOf(a->LC_text), LightGrey);
        QVERIFY(a->LC_label->text().isEmpty());
    }

    void manualAndAutomaticSwitchTheWindows() {
        MainWindowFixture f;
        Click(f.window->LC_abs);
        AbsorptionWindow* a = f.window->Absorption();
        QTest::keyClicks(a->LC_text, "2.2");
        Click(a->LC_man);
        ManualWindow* m = f.window->Manual();
        QVERIFY(m->isVisible());
        QCOMPARE(BackgroundOf(a->LC_text), LightGrey);
        QVERIFY(a->LC_text->text().isEmpty());
        QVERIFY(a->LC_label->text().isEmpty());
        for (int row = 1; row <= 5; ++row) QVERIFY(m->Zero_L[row]->isChecked());

        Click(a->LC_auto);
        QVERIFY(!m->isVisible());
        QVERIFY(a->isVisible());
        QCOMPARE(BackgroundOf(a->LC_text), ui::White);
        QCOMPARE(a->LC_label->text(), QString("L(nH)="));
        QVERIFY(a->LC_text->text().isEmpty());

        // "Yes" always hides the manual window; "No" hides both and clears the entry.
        Click(a->LC_man);
        Click(f.window->LC_abs);
        QVERIFY(!m->isVisible());
        QVERIFY(a->isVisible());
        Click(f.window->LC_noabs);
        QVERIFY(!a->isVisible());
        QVERIFY(!m->isVisible());
        QCOMPARE(BackgroundOf(a->LC_text), LightGrey);
        QVERIFY(a->LC_label->text().isEmpty());
    }

    // Without and with manual placement chosen, an order button shows the rows of its order at once.
    void zeroRowsFollowTheOrder() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const struct {
            QRadioButton* order;
            QList<int> rows;
        } cases[] = {
            {w.N2, {3}}, {w.N4, {2, 4}}, {w.N6, {1, 3, 5}}, {w.N8, {1, 2, 4, 5}}, {w.N10, {1, 2, 3, 4, 5}},
        };
        ManualWindow* m = w.Manual();
        for (const bool manual : {false, true}) {
            if (manual) {
                Click(w.LC_abs);
                Click(w.Absorption()->LC_man);
            }
            for (const auto& c : cases) {
                Click(c.order);
                for (int row = 1; row <= 5; ++row) {
                    QCOMPARE(m->Zeros[row]->isVisibleTo(m), c.rows.contains(row));
                }
                QCOMPARE(w.ReadRequest().Order / 2, static_cast<int>(c.rows.size()));
            }
        }
    }

    // A Calculate shows the rows of the half order its request names,
    // whichever order button is selected, and designs with the request's zero
    // sides; the rows' own options are not read and stay as they are.
    void theWindowsFollowTheOrderCalculateNames() {
        const struct {
            int halfOrder;
            QList<int> rows;
            QList<int> sides;  // ZeroSide[1..5]
        } cases[] = {
            {1, {3}, {1, -1, -1, -1, -1}},
            {2, {2, 4}, {-1, 1, -1, -1, -1}},
            {3, {1, 3, 5}, {1, -1, 1, -1, -1}},
            {4, {1, 2, 4, 5}, {-1, 1, -1, 1, -1}},
            {5, {1, 2, 3, 4, 5}, {1, -1, 1, 1, -1}},
        };
        for (const auto& c : cases) {
            MainWindowFixture f;
            MainWindow& w = *f.window;
            Click(c.halfOrder == 1 ? w.N10 : w.N2);  // a button of another order
            ManualWindow* m = w.Manual();
            for (int row = 1; row <= MaximumHalfOrder; ++row) m->Zero_L[row]->setChecked(true);

            DesignRequest request;
            request.LowerFreqText = "2";
            request.UpperFreqText = "4";
            request.HighZText = "50";
            request.LowZText = "12.5";
            request.Order = 2 * c.halfOrder;
            request.Absorb = true;
            request.AbsorbAutomatic = false;
            request.OffsetText = "0.1";
            for (int k = 1; k <= MaximumHalfOrder; ++k) request.ZeroRight[static_cast<std::size_t>(k)] = c.sides[k - 1] == 1;
            w.Controller().Calculate(request);

            for (int row = 1; row <= MaximumHalfOrder; ++row) {
                QCOMPARE(m->Zeros[row]->isVisibleTo(m), c.rows.contains(row));
                QVERIFY(m->Zero_L[row]->isChecked());
            }
            const DesignState& state = w.Controller().LastDesign().State;
            QCOMPARE(state.HalfOrder, c.halfOrder);
            for (int k = 1; k <= MaximumHalfOrder; ++k) QCOMPARE(state.ZeroSide[k], c.sides[k - 1]);
        }
    }

    void zeroRowsGiveTheZeroSides() {
        const struct {
            const char* name;
            int order;
            QList<int> rightRows;
            QList<int> sides;  // ZeroSide[1..5]
        } cases[] = {
            {"order 2, middle row right", 2, {3}, {1, -1, -1, -1, -1}},
            {"order 6, rows 1 and 5 right", 6, {1, 5}, {1, -1, 1, -1, -1}},
            {"order 10, row 4 right", 10, {4}, {-1, -1, -1, 1, -1}},
            {"order 8, hidden row 3 right", 8, {3}, {-1, -1, -1, -1, -1}},
            {"order 4, rows 2 and 4 right", 4, {2, 4}, {1, 1, -1, -1, -1}},
        };
        for (const auto& c : cases) {
            MainWindowFixture f;
            MainWindow& w = *f.window;
            Click(w.LC_abs);
            Click(w.Absorption()->LC_man);
            ManualWindow* m = w.Manual();
            QRadioButton* orders[] = {nullptr, w.N2, w.N4, w.N6, w.N8, w.N10};
            Click(w.N10);
            for (int row : c.rightRows) Click(m->Zero_R[row]);
            // An order button with "Manual" selected: the rows of its order.
            Click(orders[c.order / 2]);
            // The request read from the windows carries the sides of the rows of its order.
            const DesignRequest request = w.ReadRequest();
            for (int k = 1; k <= 5; ++k) {
                QVERIFY2(request.ZeroRight[static_cast<std::size_t>(k)] == (c.sides[k - 1] == 1), c.name);
            }
        }
    }

    void aChangeOfOrderKeepsTheRowsChoices() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        Click(w.N10);
        ManualWindow* m = w.Manual();
        m->show();
        Click(m->Zero_R[1]);
        Click(m->Zero_R[3]);
        Click(m->Zero_L[5]);
        Click(w.N4);
        Click(w.N10);
        QVERIFY(m->Zero_R[1]->isChecked());
        QVERIFY(m->Zero_R[3]->isChecked());
        QVERIFY(m->Zero_L[5]->isChecked());
        QVERIFY(!m->Zero_L[2]->isChecked() && !m->Zero_R[2]->isChecked());  // never chosen
    }

    // Closed with its close box, the Absorption window comes back afresh, but
    // with the load column of the selected family: the loads that the family
    // cannot absorb cannot be chosen, and the next Calculate designs the load shown.
    void theAbsorptionWindowAfterItsCloseBoxOffersTheFamilysLoads() {
        const struct {
            const char* name;
            Topology family;
            LoadType series;
            LoadType shunt;
        } cases[] = {
            {"quasi-lowpass", Topology::QuasiLowpass, LoadType::SRL, LoadType::PRC},
            {"quasi-highpass", Topology::QuasiHighpass, LoadType::SRC, LoadType::PRL},
        };
        for (const auto& c : cases) {
            MainWindowFixture f;
            MainWindow& w = *f.window;
            f.TypeDesign("2", "4", "50", "12.5");
            Click(w.N4);
            Click(c.family == Topology::QuasiHighpass ? w.QHP_select : w.QLP_select);
            Click(w.LC_abs);
            QPointer<AbsorptionWindow> first = w.Absorption();
            Click(LoadOption(first, c.shunt));
            Type(first->LC_text, "3");
            first->close();
            QTRY_VERIFY(first.isNull());

            Click(w.Calc_Zembro);
            AbsorptionWindow* a = w.Absorption();
            QVERIFY2(a->isVisible(), c.name);
            QVERIFY2(LoadOption(a, c.series)->isChecked(), c.name);
            QVERIFY(a->LC_auto->isChecked());
            QVERIFY(a->LC_text->text().isEmpty());
            for (LoadType load : {LoadType::SRL, LoadType::SRC, LoadType::PRL, LoadType::PRC}) {
                const bool ofFamily = load == c.series || load == c.shunt;
                QVERIFY2(LoadOption(a, load)->isEnabled() == ofFamily, c.name);
                Click(LoadOption(a, load));
                QVERIFY2(LoadOption(a, load)->isChecked() == ofFamily, c.name);
                Click(LoadOption(a, c.series));
            }
            QCOMPARE(BackgroundOf(c.family == Topology::QuasiHighpass ? a->QHP_label : a->QLP_label), DarkBlue);
            QCOMPARE(BackgroundOf(c.family == Topology::QuasiHighpass ? a->QLP_label : a->QHP_label), LightGrey);
            QCOMPARE(w.Controller().LastDesign().Request.LoadType, c.series);

            // A load of 1 pF or 1 nH of the family's own kind is designed as the engine designs it.
            Type(a->LC_text, "1");
            QTest::keyClick(a->LC_text, Qt::Key_Return);
            zembro::testing::DesignRun engine(
                zembro::testing::AutomaticRequest(c.series, "1", 4, "2", "4", "50", "12.5", c.family));
            QCOMPARE(f.Panel(), PanelOf(engine));
            QCOMPARE(w.Error_text->text(), Text(engine.View.Status));
        }
    }

    // The Manual window designs the placement it shows, whichever secondary
    // window was closed with its close box; a window made afresh shows the
    // rows of the order, every zero on the left.
    void aCalculateFromTheManualWindowDesignsItsPlacement() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        f.TypeDesign("2", "4", "50", "12.5");
        Click(w.N6);
        Click(w.LC_abs);
        Click(w.Absorption()->LC_man);
        ManualWindow* m = w.Manual();
        Click(m->Zero_R[3]);  // the second zero pair of N = 6
        QPointer<AbsorptionWindow> absorption = w.Absorption();
        absorption->close();
        QTRY_VERIFY(absorption.isNull());

        Type(m->Offset_text, "0.1");
        QTest::keyClick(m->Offset_text, Qt::Key_Return);
        QVERIFY(m->isVisible());
        QVERIFY(w.Absorption()->isVisible());
        QVERIFY(w.Absorption()->LC_man->isChecked());
        QCOMPARE(BackgroundOf(w.Absorption()->LC_text), LightGrey);
        zembro::testing::DesignRun placed(zembro::testing::ManualRequest("0.1", 6, {2}));
        QCOMPARE(f.Panel(), PanelOf(placed));
        QVERIFY(ReadAll(f.ReportPath()) == QByteArray::fromStdString(placed.Report()));
        QCOMPARE(w.Error_text->text(), Text(placed.View.Status));

        QPointer<ManualWindow> manual = m;
        manual->close();
        QTRY_VERIFY(manual.isNull());
        Click(w.Calc_Zembro);
        m = w.Manual();
        QVERIFY(m->isVisible());
        QCOMPARE(m->Offset_text->text(), QString("0.0"));
        for (int row = 1; row <= 5; ++row) {
            const bool ofOrder = row == 1 || row == 3 || row == 5;
            QCOMPARE(m->Zeros[row]->isVisibleTo(m), ofOrder);
            QVERIFY(!ofOrder || m->Zero_L[row]->isChecked());
        }
        zembro::testing::DesignRun left(zembro::testing::ManualRequest("0.0", 6));
        QCOMPARE(f.Panel(), PanelOf(left));

        // Hidden by the program, a window keeps its settings.
        Type(m->Offset_text, "0.5");
        Click(w.LC_noabs);
        QCOMPARE(w.Manual()->Offset_text->text(), QString("0.5"));
    }

    // A number text read only in part shows it as it is typed: the box turns
    // the warning colour and its tooltip tells the value read. The design
    // still follows the reading rule, and the report prints the texts as typed.
    void aNumberTextReadInPartIsMarked() {
        const struct {
            const char* text;
            const char* tip;  // empty: not marked
        } cases[] = {
            {"2.5", ""},
            {" 12.5 ", ""},
            {"1e-1", ""},
            {"2,5", "read as 2 (the decimal point is a period)"},
            {"2.4GHz", "read as 2.4 (what follows the number is ignored)"},
            {"-1 nH", "read as -1 (what follows the number is ignored)"},
            {"abc", "read as 0 (no number)"},
            {"", ""},
        };
        MainWindowFixture f;
        MainWindow& w = *f.window;
        Click(w.LC_abs);
        const QList<NumberBox*> boxes = {w.F1_text, w.F2_text, w.Zhigh_text, w.Zlow_text, w.Absorption()->LC_text,
                                         w.Manual()->Offset_text};
        for (NumberBox* box : boxes) {
            for (const auto& c : cases) {
                const QString which = box->objectName() + " \"" + c.text + "\"";
                Type(box, c.text);
                QVERIFY2(box->Marked() == (*c.tip != 0), qPrintable(which));
                QVERIFY2(box->toolTip() == c.tip, qPrintable(which + ": " + box->toolTip()));
                QVERIFY2(Shows(box, Warning) == box->Marked(), qPrintable(which));
            }
        }

        // "2,5" to "4,5" GHz is designed as 2 to 4 GHz; the report keeps the texts.
        f.TypeDesign("2,5", "4,5", "50", "12.5");
        Click(w.LC_noabs);
        Click(w.N4);
        Click(w.Calc_Zembro);
        zembro::testing::DesignRun engine(zembro::testing::Request("2,5", "4,5", "50", "12.5", 4));
        QCOMPARE(f.Panel(), PanelOf(engine));
        QVERIFY(ReadAll(f.ReportPath()) == QByteArray::fromStdString(engine.Report()));
        QVERIFY(ReadAll(f.ReportPath()).contains("F1=2,5 GHz"));
        QCOMPARE(w.Controller().State().LowerFreqMHz, 2000.0);
        QVERIFY(w.F1_text->Marked() && w.F2_text->Marked());
        QVERIFY(!w.Zhigh_text->Marked());
    }

    // An empty box says nothing while the user fills the window in; once a
    // Calculate has read it as 0 it says so, until something is typed. A box
    // that the mode does not read stays unmarked.
    void anEmptyBoxIsMarkedOnceACalculateReadsIt() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const QList<NumberBox*> main = {w.F1_text, w.F2_text, w.Zhigh_text, w.Zlow_text};
        for (NumberBox* box : main) QVERIFY(!box->Marked());
        Click(w.Calc_Zembro);
        QCOMPARE(w.Error_text->text(), QString("F2 MUST BE ABOVE F1"));
        for (NumberBox* box : main) {
            QVERIFY(box->Marked());
            QCOMPARE(box->toolTip(), QString("read as 0 (empty)"));
        }
        QTest::keyClicks(w.F1_text, "2");
        QVERIFY(!w.F1_text->Marked());
        QVERIFY(w.F1_text->toolTip().isEmpty());
        QTest::keyClick(w.F1_text, Qt::Key_Backspace);
        QVERIFY(!w.F1_text->Marked());
        f.TypeDesign("2", "4", "50", "12.5");
        Click(w.Calc_Zembro);
        for (NumberBox* box : main) QVERIFY(!box->Marked());
        QVERIFY(!w.Absorption()->LC_text->Marked());  // no load in this mode
        QVERIFY(!w.Manual()->Offset_text->Marked());

        const struct {
            bool manual;
            NumberBox* read;
            NumberBox* unread;
        } modes[] = {
            {false, w.Absorption()->LC_text, w.Manual()->Offset_text},
            {true, w.Manual()->Offset_text, w.Absorption()->LC_text},
        };
        for (const auto& c : modes) {
            Click(w.LC_abs);
            Click(c.manual ? w.Absorption()->LC_man : w.Absorption()->LC_auto);
            c.read->clear();
            c.unread->clear();
            Click(w.Calc_Zembro);
            QVERIFY(c.read->Marked());
            QCOMPARE(c.read->toolTip(), QString("read as 0 (empty)"));
            QVERIFY(!c.unread->Marked());
        }
    }

    void eachModeGivesTheEnginesPanelAndReport() {
        struct Case {
            const char* name;
            std::function<void(MainWindowFixture&)> choose;
            DesignRequest request;
        };
        const Case cases[] = {
            {"no absorption, N=4",
             [](MainWindowFixture& f) { Click(f.window->N4); },
             zembro::testing::Request("2", "4", "50", "12.5", 4)},
            {"automatic, series R-L 1 nH",
             [](MainWindowFixture& f) {
                 Click(f.window->N4);
                 Click(f.window->LC_abs);
                 QTest::keyClicks(f.window->Absorption()->LC_text, "1");
             },
             zembro::testing::AutomaticRequest(LoadType::SRL, "1")},
            {"automatic, highpass series R-C 1 pF",
             [](MainWindowFixture& f) {
                 Click(f.window->N6);
                 Click(f.window->QHP_select);
                 Click(f.window->LC_abs);
                 QTest::keyClicks(f.window->Absorption()->LC_text, "1");
             },
             zembro::testing::AutomaticRequest(LoadType::SRC, "1", 6, "2", "4", "50", "12.5",
                                               Topology::QuasiHighpass)},
            {"manual, N=6, second zero right, 0.1 dB",
             [](MainWindowFixture& f) {
                 Click(f.window->N6);
                 Click(f.window->LC_abs);
                 Click(f.window->Absorption()->LC_man);
                 Click(f.window->Manual()->Zero_R[3]);
                 Type(f.window->Manual()->Offset_text, "0.1");
             },
             zembro::testing::ManualRequest("0.1", 6, {2})},
        };
        for (const Case& c : cases) {
            MainWindowFixture f;
            f.TypeDesign("2", "4", "50", "12.5");
            c.choose(f);
            Click(f.window->Calc_Zembro);
            zembro::testing::DesignRun engine(c.request);
            QCOMPARE(f.Panel(), PanelOf(engine));
            QVERIFY2(ReadAll(f.ReportPath()) == QByteArray::fromStdString(engine.Report()), c.name);
            QCOMPARE(f.window->Error_text->text(), Text(engine.View.Status));
        }
    }

    // What the user sees of the secondary windows on each path of Calculate.
    void calculateShowsAndSetsTheSecondaryWindows() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        f.TypeDesign("2", "4", "50", "12.5");
        Click(w.LC_abs);
        AbsorptionWindow* a = w.Absorption();
        Click(a->PRC);
        QTest::keyClicks(a->LC_text, "1");
        w.Absorption()->hide();
        Click(w.Calc_Zembro);
        QVERIFY(a->isVisible());
        QVERIFY(!w.Manual()->isVisible());
        QCOMPARE(BackgroundOf(a->LC_text), ui::White);
        QCOMPARE(a->LC_text->text(), QString("1"));
        QCOMPARE(a->LC_label->text(), QString("C(pF)="));

        Click(a->LC_man);
        w.Manual()->hide();
        Type(w.Manual()->Offset_text, "-3");
        Click(w.Calc_Zembro);
        QVERIFY(a->isVisible());
        QVERIFY(w.Manual()->isVisible());
        QCOMPARE(w.Manual()->Offset_text->text(), QString("0.0"));  // the silent correction shows
        QCOMPARE(BackgroundOf(a->LC_text), LightGrey);
        QCOMPARE(w.Error_text->text(), QString("          - MINIMUM Q CASE -"));

        // A manual run emptied the load entry: the automatic mode then reads 0.
        Click(a->LC_auto);
        Click(w.Calc_Zembro);
        QCOMPARE(w.Controller().State().AbsorbC, 0.0);

        Click(w.LC_noabs);
        a->show();
        w.Manual()->show();
        Click(w.Calc_Zembro);
        QVERIFY(!a->isVisible());
        QVERIFY(!w.Manual()->isVisible());
        QCOMPARE(BackgroundOf(a->LC_text), LightGrey);
        QVERIFY(a->LC_label->text().isEmpty());
        QVERIFY(w.Error_text->text().isEmpty());
        QCOMPARE(f.Panel().back(), QString("R=50 Ohm"));
    }

    void enterInATextBoxCalculatesAndABadInputSaysWhatIsWrong() {
        MainWindowFixture f;
        f.TypeDesign("4", "2", "50", "12.5");
        QTest::keyClick(f.window->Zlow_text, Qt::Key_Return);
        QCOMPARE(f.window->Error_text->text(), QString("F2 MUST BE ABOVE F1"));
        QVERIFY(f.Panel().isEmpty());
        Type(f.window->F1_text, "2");
        Type(f.window->F2_text, "4");
        QTest::keyClick(f.window->F2_text, Qt::Key_Enter);
        QVERIFY(f.window->Error_text->text().isEmpty());
        QCOMPARE(f.Panel().size(), 5 + 7);
    }

    void aReportFileThatCannotBeWrittenLeavesTheDesignOnThePanel() {
        // zembro.prt a folder, and a write cut short by a file size limit
        // below the report (as a full disk cuts it): the earlier report stays.
        for (const bool cutShort : {false, true}) {
            MainWindowFixture f;
            if (cutShort) {
                QFile earlier(f.ReportPath());
                QVERIFY(earlier.open(QIODevice::WriteOnly));
                earlier.write("an earlier report\r\n");
                earlier.close();
            } else {
                QDir(f.folder.path()).mkdir("zembro.prt");
            }
            f.TypeDesign("2", "4", "50", "12.5");
            {
                const FileSizeLimit limit(cutShort ? 100 : RLIM_INFINITY);
                Click(f.window->Calc_Zembro);
            }
            QCOMPARE(f.window->Error_text->text(), QString(ReportNotWrittenStatus));
            QCOMPARE(f.Panel().back(), QString("R=50 Ohm"));
            if (cutShort) QCOMPARE(ReadAll(f.ReportPath()), QByteArray("an earlier report\r\n"));
            QCOMPARE(QDir(f.folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList{"zembro.prt"});
            // The program goes on: the next design, into a file that can be written.
            QDir(f.folder.path()).rmdir("zembro.prt");
            Click(f.window->Calc_Zembro);
            QVERIFY(f.window->Error_text->text().isEmpty());
            QVERIFY(ReadAll(f.ReportPath()).contains("R=50 Ohm"));
        }
    }

    void aLinkAtTheReportFileIsReplacedNotWrittenThrough() {
        MainWindowFixture f;
        QTemporaryDir outside;
        const QString victim = outside.filePath("victim.txt");
        {
            QFile v(victim);
            QVERIFY(v.open(QIODevice::WriteOnly));
            v.write("the victim's own text\n");
        }
        QVERIFY(QFile::link(victim, f.ReportPath()));
        f.TypeDesign("2", "4", "50", "12.5");
        Click(f.window->Calc_Zembro);
        QVERIFY(f.window->Error_text->text().isEmpty());
        const QFileInfo report(f.ReportPath());
        QVERIFY(!report.isSymLink());
        QVERIFY(report.isFile());
        QVERIFY(ReadAll(f.ReportPath()).contains("R=50 Ohm"));
        QCOMPARE(ReadAll(victim), QByteArray("the victim's own text\n"));

        // A link to a device is no planted file: it is kept, and nothing is written.
        QVERIFY(QFile::remove(f.ReportPath()));
        QVERIFY(QFile::link("/dev/full", f.ReportPath()));
        Click(f.window->Calc_Zembro);
        QCOMPARE(f.window->Error_text->text(), QString(ReportNotWrittenStatus));
        QVERIFY(QFileInfo(f.ReportPath()).isSymLink());
    }

    // About names the README as `cmake --install` places it, whole.
    void theAboutWindowNamesTheMakerAndTheInstalledReadme() {
        MainWindowFixture f;
        Click(f.window->GetAboutZembro);
        AboutWindow* about = f.window->About();
        QVERIFY(about->isVisible());
        QCOMPARE(about->windowTitle(), QString("About Zembro Match   -   Version 1.0"));
        QCOMPARE(about->Label1->text(), QString("Korvanex Design Tools"));
        QVERIFY(AboutWindow::InstalledReadme().endsWith("/share/doc/zembro/README.md"));
        QVERIFY(QDir::isAbsolutePath(AboutWindow::InstalledReadme()));
        QCOMPARE(about->email->text(), "See " + AboutWindow::InstalledReadme());
        QVERIFY(about->email->fontMetrics().horizontalAdvance(about->email->text()) <= about->email->width());
        QVERIFY(about->email->geometry().right() < about->width());
        QCOMPARE(about->email->toolTip(), AboutWindow::InstalledReadme());
        QVERIFY(f.window->isVisible());  // not blocking
    }

    // Every window is fixed in size and offers no maximise box: neither in its
    // flags nor, under a window manager, among the actions the manager allows.
    void fixedWindowsHaveNoMaximiseBox() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        for (QWidget* window : std::initializer_list<QWidget*>{&w, w.Absorption(), w.Manual(), w.About()}) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            const QString which = window->windowTitle();
            QVERIFY2(window->minimumSize() == window->maximumSize(), qPrintable(which));
            QVERIFY2(!(window->windowFlags() & Qt::WindowMaximizeButtonHint), qPrintable(which));
            QVERIFY2(window->windowFlags() & Qt::WindowCloseButtonHint, qPrintable(which));
            const QString offered = WindowManagerActions(window);
            if (offered.isNull()) continue;  // no window manager to ask
            QVERIFY2(offered.contains("_NET_WM_ACTION_CLOSE"), qPrintable(which + ": " + offered));
            QVERIFY2(!offered.contains("MAXIMIZE"), qPrintable(which + ": " + offered));
            QVERIFY2(!offered.contains("_NET_WM_ACTION_RESIZE"), qPrintable(which + ": " + offered));
            // What the window asks of the manager: flags, functions, decorations (Motif hints).
            const QStringList motif = WindowProperty(window, "_MOTIF_WM_HINTS").section('=', 1).split(',');
            QVERIFY2(motif.size() >= 3, qPrintable(which));
            const uint functions = motif[1].trimmed().toUInt(nullptr, 0), decorations = motif[2].trimmed().toUInt(nullptr, 0);
            QVERIFY2(!(functions & 0x10) && !(decorations & 0x40), qPrintable(which + ": maximise asked for"));
        }
    }

    // Each window opens where the layout places its frame.
    void windowsOpenWhereTheLayoutPlacesThem() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const struct {
            QWidget* window;
            QPoint place;
        } cases[] = {
            {&w, {4185, 3210}},
            {w.Absorption(), {10275, 7425}},
            {w.Manual(), {10275, 3210}},
            {w.About(), {4185, 8820}},
        };
        for (const auto& c : cases) {
            c.window->show();
            QVERIFY(QTest::qWaitForWindowExposed(c.window));
            QTRY_COMPARE(c.window->frameGeometry().topLeft(), QPoint(Twips(c.place.x()), Twips(c.place.y())));
        }
        // The main window's frame holds its client area and the menu bar whole.
        QVERIFY(w.frameGeometry().contains(w.geometry()));
    }

    // Every option group reachable by Tab before Calculate.
    void tabReachesEveryOptionGroup() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        Click(w.N6);
        Click(w.QHP_select);
        QVERIFY(Activate(&w));
        w.Zlow_text->setFocus();
        QList<QWidget*> reached;
        for (int i = 0; i < 8 && QApplication::focusWidget() != w.Calc_Zembro; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget();
        }
        QCOMPARE(reached.back(), static_cast<QWidget*>(w.Calc_Zembro));
        QVERIFY(reached.contains(w.N6));
        QVERIFY(reached.contains(w.QHP_select));
        QVERIFY(reached.indexOf(w.N6) < reached.indexOf(w.QHP_select));
        QCOMPARE(QFontInfo(w.QLP_select->font()).family(), QString("Liberation Sans Narrow"));
    }

    void closingTheMainWindowClosesTheOthers() {
        MainWindowFixture f;
        Click(f.window->LC_abs);
        Click(f.window->Absorption()->LC_man);
        QVERIFY(f.window->Manual()->isVisible());
        f.window->close();
        QVERIFY(!f.window->Absorption()->isVisible());
        QVERIFY(!f.window->Manual()->isVisible());
    }
};

QTEST_MAIN(Windows)
#include "windows_test.moc"
