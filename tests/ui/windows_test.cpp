// The windows driven as a user drives them: clicks and typing.

#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <functional>

#include "report/design_report.h"
#include "support/designs.h"
#include "ui/look.h"
#include "ui/microstrip_window.h"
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

// A number box of one of the windows.
struct BoxOf {
    ControlsDriver window;
    const char* name;
};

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

// A widget's colour on the screen at a point of it: what its window shows
// there, which the widget rendered alone (grab) need not be.
QColor ShownColour(QWidget* widget, QPoint at) {
    QWidget* window = widget->window();
    const QPoint inWindow = widget->mapTo(window, at);
    const QImage picture =
        window->screen()->grabWindow(window->winId(), inWindow.x(), inWindow.y(), 1, 1).toImage();
    return picture.isNull() ? QColor() : picture.pixelColor(0, 0);
}

class Windows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(*qApp); }

    void startsInItsInitialState() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        QCOMPARE(w.windowTitle(), QString("Zembro Matching Network"));
        QVERIFY(d.Checked("N2"));
        QVERIFY(d.Checked("LC_noabs"));
        QVERIFY(d.Checked("QLP_select"));
        for (const char* box : {"F1_text", "F2_text", "Zhigh_text", "Zlow_text", "Error_text"}) {
            QVERIFY(d.Text(box).isEmpty());
        }
        QVERIFY(d.Text("Zembro_Out").isEmpty());
        QVERIFY(!w.HasAbsorption());
        QVERIFY(!w.HasManual());
        QCOMPARE(d.Find("Client")->size(), QSize(Twips(5970), Twips(5085)));
        QCOMPARE(d.Geometry("Zembro_Out"), TwipsRect(2880, 120, 3012, 4212));
        QCOMPARE(d.Geometry("N10"), TwipsRect(240, 1680, 492, 372));  // within its frame
        QCOMPARE(d.Find("Error_text")->palette().color(QPalette::Text), ui::Red);
        QCOMPARE(d.Background("Error_text"), LightGrey);
        QCOMPARE(d.Text("Label1"), QString("Korvanex"));
        QVERIFY(!d.Find<QLabel>("Image1")->pixmap().isNull());
        QCOMPARE(d.Find<QLabel>("Image1")->pixmap().size(), QSize(32, 32));
        QVERIFY(d.Text("Ohms1") == QString::fromUtf8("\u03A9"));
        QVERIFY(d.Find<QPlainTextEdit>("Zembro_Out")->isReadOnly());
        QVERIFY(d.Find<QPlainTextEdit>("Zembro_Out")->textInteractionFlags() & Qt::TextSelectableByMouse);
    }

    void yesWithTheHighpassFamilyOffersItsLoads() {
        MainWindowFixture f;
        const MainWindowDriver d = f.Driver();
        d.Click("QHP_select");
        d.Click("LC_abs");
        const AbsorptionDriver a = d.Absorption();
        QVERIFY(a->isVisible());
        QVERIFY(a.Checked("SRC"));
        QVERIFY(a.Enabled("SRC"));
        QVERIFY(a.Enabled("PRL"));
        QVERIFY(!a.Enabled("SRL"));
        QVERIFY(!a.Enabled("PRC"));
        QCOMPARE(a.Background("QHP_label"), DarkBlue);
        QCOMPARE(a.Background("QLP_label"), LightGrey);
        QCOMPARE(a.Text("LC_label"), QString("C(pF)="));
        QCOMPARE(a.Background("LC_text"), ui::White);
        // A load that the family does not allow cannot be chosen.
        a.Click("SRL");
        QVERIFY(a.Checked("SRC"));
    }

    void theTopologyDecidesTheLoadsAndTheCaption() {
        MainWindowFixture f;
        const MainWindowDriver d = f.Driver();
        d.Click("LC_abs");
        const AbsorptionDriver a = d.Absorption();
        QVERIFY(a.Checked("SRL"));
        QCOMPARE(a.Text("LC_label"), QString("L(nH)="));
        a.Click("PRC");
        QCOMPARE(a.Text("LC_label"), QString("C(pF)="));
        d.Click("QHP_select");
        QVERIFY(a.Checked("SRC"));
        QCOMPARE(a.Text("LC_label"), QString("C(pF)="));
        a.Click("PRL");
        QCOMPARE(a.Text("LC_label"), QString("L(nH)="));
        d.Click("QLP_select");
        QVERIFY(a.Checked("SRL"));  // the family's series load replaces the one chosen before
        QVERIFY(!a.Enabled("PRL"));
        QCOMPARE(a.Text("LC_label"), QString("L(nH)="));
        QCOMPARE(a.Background("QLP_label"), DarkBlue);

        // In the manual mode the load entry stays grey and empty.
        a.Click("LC_man");
        d.Click("QHP_select");
        QCOMPARE(a.Background("LC_text"), LightGrey);
        QVERIFY(a.Text("LC_text").isEmpty());
        QVERIFY(a.Text("LC_label").isEmpty());
        a.Click("SRC");
        QCOMPARE(a.Background("LC_text"), LightGrey);
        QVERIFY(a.Text("LC_label").isEmpty());
    }

    // A load of the other kind keeps the value's number, as its click
    // leaves the text, but the box says that the number now stands for the
    // other unit, until it is typed again or the kind comes back; a Calculate
    // reads the number as it stands.
    void aValueTypedForOneKindIsMarkedUnderTheOther() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        f.TypeDesign("2", "4", "50", "12.5");
        d.Click("LC_abs");
        const AbsorptionDriver a = d.Absorption();
        a.Type("LC_text", "1");
        QVERIFY(!a.Marked("LC_text"));
        const struct {
            const char* click;
            bool window;  // an option of the main window, else of the Absorption window
            const char* caption;
            bool marked;
        } steps[] = {
            {"QHP_select", true, "C(pF)=", true},  // the family's series R-C replaces the series R-L
            {"PRL", false, "L(nH)=", false},       // an inductance again: as typed
            {"SRC", false, "C(pF)=", true},
            {"QLP_select", true, "L(nH)=", false},
            {"PRC", false, "C(pF)=", true},
        };
        for (const auto& step : steps) {
            if (step.window) d.Click(step.click); else a.Click(step.click);
            QCOMPARE(a.Text("LC_label"), QString(step.caption));
            QCOMPARE(a.Text("LC_text"), QString("1"));
            QCOMPARE(a.Marked("LC_text"), step.marked);
            QCOMPARE(a.ToolTip("LC_text").contains("typed in nH"), step.marked);
        }
        d.Calculate();
        QCOMPARE(w.Controller().LastDesign().Request.LoadType, LoadType::PRC);
        QCOMPARE(w.Controller().LastDesign().Request.LoadElementText, std::string("1"));
        QVERIFY(a.Marked("LC_text"));  // still the other kind's number
        a.Type("LC_text", "2");          // typed for the capacitance
        QVERIFY(!a.Marked("LC_text"));
        d.Click("QHP_select");
        a.Click("PRL");
        QVERIFY(a.Marked("LC_text"));
        QVERIFY(a.ToolTip("LC_text").contains("typed in pF"));
        a.Click("LC_man");  // emptied: nothing to caution
        QVERIFY(!a.Marked("LC_text"));
    }

    // The family headers are flat cells with a black line round them, not
    // a white frame as a button's, in either column's colours.
    void theFamilyHeadersAreNoButtons() {
        MainWindowFixture f;
        const MainWindowDriver d = f.Driver();
        d.Click("LC_abs");
        const AbsorptionDriver a = d.Absorption();
        for (const char* header : {"QLP_label", "QHP_label"}) {
            const QImage picture = a.Find(header)->grab().toImage();
            for (int x = 0; x < picture.width(); ++x) {
                QCOMPARE(picture.pixelColor(x, 0), QColor(Qt::black));
                QCOMPARE(picture.pixelColor(x, picture.height() - 1), QColor(Qt::black));
            }
            QCOMPARE(picture.pixelColor(picture.width() / 2, 2), BackgroundOf(a.Find(header)));
        }
    }

    void manualAndAutomaticSwitchTheWindows() {
        MainWindowFixture f;
        const MainWindowDriver d = f.Driver();
        d.Click("LC_abs");
        const AbsorptionDriver a = d.Absorption();
        a.KeyClicks("LC_text", "2.2");
        a.Click("LC_man");
        const ManualDriver m = d.Manual();
        QVERIFY(m->isVisible());
        QCOMPARE(a.Background("LC_text"), LightGrey);
        QVERIFY(a.Text("LC_text").isEmpty());
        QVERIFY(a.Text("LC_label").isEmpty());
        for (int row = 1; row <= 5; ++row) QVERIFY(m.Checked(ZeroLeft(row)));

        a.Click("LC_auto");
        QVERIFY(!m->isVisible());
        QVERIFY(a->isVisible());
        QCOMPARE(a.Background("LC_text"), ui::White);
        QCOMPARE(a.Text("LC_label"), QString("L(nH)="));
        QVERIFY(a.Text("LC_text").isEmpty());

        // "Yes" always hides the manual window; "No" hides both and clears the entry.
        a.Click("LC_man");
        d.Click("LC_abs");
        QVERIFY(!m->isVisible());
        QVERIFY(a->isVisible());
        d.Click("LC_noabs");
        QVERIFY(!a->isVisible());
        QVERIFY(!m->isVisible());
        QCOMPARE(a.Background("LC_text"), LightGrey);
        QVERIFY(a.Text("LC_label").isEmpty());
    }

    // Without and with manual placement chosen, an order button shows the rows of its order at once.
    void zeroRowsFollowTheOrder() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        const struct {
            const char* order;
            QList<int> rows;
        } cases[] = {
            {"N2", {3}}, {"N4", {2, 4}}, {"N6", {1, 3, 5}}, {"N8", {1, 2, 4, 5}}, {"N10", {1, 2, 3, 4, 5}},
        };
        const ManualDriver m = d.Manual();
        for (const bool manual : {false, true}) {
            if (manual) {
                d.Click("LC_abs");
                d.Absorption().Click("LC_man");
            }
            for (const auto& c : cases) {
                d.Click(c.order);
                for (int row = 1; row <= 5; ++row) {
                    QCOMPARE(m.Shown(ZeroRow(row)), c.rows.contains(row));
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
            const MainWindowDriver d = f.Driver();
            d.Click(c.halfOrder == 1 ? "N10" : "N2");  // a button of another order
            const ManualDriver m = d.Manual();
            for (int row = 1; row <= MaximumHalfOrder; ++row) m.Check(ZeroLeft(row));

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
                QCOMPARE(m.Shown(ZeroRow(row)), c.rows.contains(row));
                QVERIFY(m.Checked(ZeroLeft(row)));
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
            const MainWindowDriver d = f.Driver();
            d.Click("LC_abs");
            d.Absorption().Click("LC_man");
            const ManualDriver m = d.Manual();
            d.Click("N10");
            for (int row : c.rightRows) m.Click(ZeroRight(row));
            // An order button with "Manual" selected: the rows of its order.
            d.Click(OrderOption(c.order));
            // The request read from the windows carries the sides of the rows of its order.
            const DesignRequest request = w.ReadRequest();
            for (int k = 1; k <= 5; ++k) {
                QVERIFY2(request.ZeroRight[static_cast<std::size_t>(k)] == (c.sides[k - 1] == 1), c.name);
            }
        }
    }

    void aChangeOfOrderKeepsTheRowsChoices() {
        MainWindowFixture f;
        const MainWindowDriver d = f.Driver();
        d.Click("N10");
        const ManualDriver m = d.Manual();
        m->show();
        m.Click(ZeroRight(1));
        m.Click(ZeroRight(3));
        m.Click(ZeroLeft(5));
        d.Click("N4");
        d.Click("N10");
        QVERIFY(m.Checked(ZeroRight(1)));
        QVERIFY(m.Checked(ZeroRight(3)));
        QVERIFY(m.Checked(ZeroLeft(5)));
        QVERIFY(!m.Checked(ZeroLeft(2)) && !m.Checked(ZeroRight(2)));  // never chosen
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
            const MainWindowDriver d = f.Driver();
            f.TypeDesign("2", "4", "50", "12.5");
            d.Click("N4");
            d.Click(c.family == Topology::QuasiHighpass ? "QHP_select" : "QLP_select");
            d.Click("LC_abs");
            QPointer<AbsorptionWindow> first = w.Absorption();
            const AbsorptionDriver firstDriver(first);
            firstDriver.Click(LoadOption(c.shunt));
            firstDriver.Type("LC_text", "3");
            first->close();
            QTRY_VERIFY(first.isNull());

            d.Calculate();
            const AbsorptionDriver a = d.Absorption();
            QVERIFY2(a->isVisible(), c.name);
            QVERIFY2(a.Checked(LoadOption(c.series)), c.name);
            QVERIFY(a.Checked("LC_auto"));
            QVERIFY(a.Text("LC_text").isEmpty());
            for (LoadType load : {LoadType::SRL, LoadType::SRC, LoadType::PRL, LoadType::PRC}) {
                const bool ofFamily = load == c.series || load == c.shunt;
                QVERIFY2(a.Enabled(LoadOption(load)) == ofFamily, c.name);
                a.Click(LoadOption(load));
                QVERIFY2(a.Checked(LoadOption(load)) == ofFamily, c.name);
                a.Click(LoadOption(c.series));
            }
            // The family's header dark blue and the other's grey, as set and as
            // the window shows them on the screen.
            QVERIFY(QTest::qWaitForWindowExposed(a.get()));
            const char* own = c.family == Topology::QuasiHighpass ? "QHP_label" : "QLP_label";
            const char* other = c.family == Topology::QuasiHighpass ? "QLP_label" : "QHP_label";
            QCOMPARE(a.Background(own), DarkBlue);
            QCOMPARE(a.Background(other), LightGrey);
            QTRY_COMPARE(ShownColour(a.Find(own), QPoint(a.Find(own)->width() / 2, 3)), DarkBlue);
            QTRY_COMPARE(ShownColour(a.Find(other), QPoint(a.Find(other)->width() / 2, 3)), LightGrey);
            QCOMPARE(w.Controller().LastDesign().Request.LoadType, c.series);

            // A load of 1 pF or 1 nH of the family's own kind is designed as the engine designs it.
            a.Type("LC_text", "1");
            a.Key("LC_text", Qt::Key_Return);
            zembro::testing::DesignRun engine(
                zembro::testing::AutomaticRequest(c.series, "1", 4, "2", "4", "50", "12.5", c.family));
            QCOMPARE(f.Panel(), PanelOf(engine));
            QCOMPARE(d.Status(), Text(engine.View.Status));
        }
    }

    // The Manual window designs the placement it shows, whichever secondary
    // window was closed with its close box; a window made afresh shows the
    // rows of the order, every zero on the left.
    void aCalculateFromTheManualWindowDesignsItsPlacement() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        f.TypeDesign("2", "4", "50", "12.5");
        d.Click("N6");
        d.Click("LC_abs");
        d.Absorption().Click("LC_man");
        ManualDriver m = d.Manual();
        m.Click(ZeroRight(3));  // the second zero pair of N = 6
        QPointer<AbsorptionWindow> absorption = w.Absorption();
        absorption->close();
        QTRY_VERIFY(absorption.isNull());

        m.Type("Offset_text", "0.1");
        m.Key("Offset_text", Qt::Key_Return);
        QVERIFY(m->isVisible());
        QVERIFY(w.Absorption()->isVisible());
        QVERIFY(d.Absorption().Checked("LC_man"));
        QCOMPARE(d.Absorption().Background("LC_text"), LightGrey);
        zembro::testing::DesignRun placed(zembro::testing::ManualRequest("0.1", 6, {2}));
        QCOMPARE(f.Panel(), PanelOf(placed));
        QVERIFY(ReadAll(f.ReportPath()) == QByteArray::fromStdString(placed.Report()));
        QCOMPARE(d.Status(), Text(placed.View.Status));

        QPointer<ManualWindow> manual = m.get();
        manual->close();
        QTRY_VERIFY(manual.isNull());
        d.Calculate();
        m = d.Manual();
        QVERIFY(m->isVisible());
        QCOMPARE(m.Text("Offset_text"), QString("0.0"));
        for (int row = 1; row <= 5; ++row) {
            const bool ofOrder = row == 1 || row == 3 || row == 5;
            QCOMPARE(m.Shown(ZeroRow(row)), ofOrder);
            QVERIFY(!ofOrder || m.Checked(ZeroLeft(row)));
        }
        zembro::testing::DesignRun left(zembro::testing::ManualRequest("0.0", 6));
        QCOMPARE(f.Panel(), PanelOf(left));

        // Hidden by the program, a window keeps its settings.
        m.Type("Offset_text", "0.5");
        d.Click("LC_noabs");
        QCOMPARE(d.Manual().Text("Offset_text"), QString("0.5"));
    }

    // A zero clicked in the Manual window, then Enter there: the placement
    // shown is designed, whichever control of the window has the focus. While
    // a shown input differs from the listed design the panel says so; the
    // design of them takes the mark away.
    void enterInTheManualWindowDesignsThePlacementShown() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        f.TypeDesign("2", "4", "50", "12.5");
        d.Click("N6");
        d.Click("LC_abs");
        d.Absorption().Click("LC_man");
        d.Calculate();
        QCOMPARE(f.Panel(), PanelOf(zembro::testing::DesignRun(zembro::testing::ManualRequest("0.0", 6))));
        QVERIFY(!w.PanelMarkedStale());

        const ManualDriver m = d.Manual();
        m.Click(ZeroRight(3));  // the second zero pair of N = 6
        QVERIFY(w.PanelMarkedStale());
        QVERIFY(!d.ToolTip("Zembro_Out").isEmpty());
        m.Key(ZeroRight(3), Qt::Key_Return);
        const zembro::testing::DesignRun placed(zembro::testing::ManualRequest("0.0", 6, {2}));
        QCOMPARE(f.Panel(), PanelOf(placed));
        QVERIFY(ReadAll(f.ReportPath()) == QByteArray::fromStdString(placed.Report()));
        QVERIFY(!w.PanelMarkedStale());
        QVERIFY(d.ToolTip("Zembro_Out").isEmpty());

        // Enter in the offset box designs once, as before; the panel's mark
        // follows each kind of input, and going back to the design's inputs
        // takes it away without a Calculate.
        m.Type("Offset_text", "0.1");
        QVERIFY(w.PanelMarkedStale());
        m.Key("Offset_text", Qt::Key_Return);
        QCOMPARE(f.Panel(), PanelOf(zembro::testing::DesignRun(zembro::testing::ManualRequest("0.1", 6, {2}))));
        QVERIFY(!w.PanelMarkedStale());
        const std::pair<const char*, const char*> andBack[] = {
            {"N4", "N6"}, {"QHP_select", "QLP_select"}, {"LC_noabs", "LC_abs"}};
        for (const auto& [option, back] : andBack) {
            d.Click(option);
            QVERIFY2(w.PanelMarkedStale(), option);
            d.Click(back);
            QVERIFY2(!w.PanelMarkedStale(), back);
        }
        d.Type("F2_text", "4.5");
        QVERIFY(w.PanelMarkedStale());
        d.Type("F2_text", "4");
        QVERIFY(!w.PanelMarkedStale());

        // Enter in the Absorption window, after an option clicked there, designs too.
        d.Absorption().Click("LC_auto");
        d.Absorption().Type("LC_text", "1");
        QVERIFY(w.PanelMarkedStale());
        d.Absorption().Key("SRL", Qt::Key_Return);
        QCOMPARE(w.Controller().LastDesign().Result.Mode, DesignMode::AutomaticAbsorption);
        QVERIFY(!w.PanelMarkedStale());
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
        const MainWindowDriver d = f.Driver();
        d.Click("LC_abs");
        const BoxOf boxes[] = {{d, "F1_text"},   {d, "F2_text"},
                               {d, "Zhigh_text"}, {d, "Zlow_text"},
                               {d.Absorption(), "LC_text"}, {d.Manual(), "Offset_text"}};
        for (const auto& [window, box] : boxes) {
            for (const auto& c : cases) {
                const QString which = QString(box) + " \"" + c.text + "\"";
                window.Type(box, c.text);
                QVERIFY2(window.Marked(box) == (*c.tip != 0), qPrintable(which));
                QVERIFY2(window.ToolTip(box) == c.tip, qPrintable(which + ": " + window.ToolTip(box)));
                QVERIFY2(Shows(window.Find(box), Warning) == window.Marked(box), qPrintable(which));
            }
        }

        // "2,5" to "4,5" GHz is designed as 2 to 4 GHz; the report keeps the texts.
        f.TypeDesign("2,5", "4,5", "50", "12.5");
        d.Click("LC_noabs");
        d.Click("N4");
        d.Calculate();
        zembro::testing::DesignRun engine(zembro::testing::Request("2,5", "4,5", "50", "12.5", 4));
        QCOMPARE(f.Panel(), PanelOf(engine));
        QVERIFY(ReadAll(f.ReportPath()) == QByteArray::fromStdString(engine.Report()));
        QVERIFY(ReadAll(f.ReportPath()).contains("F1=2,5 GHz"));
        QCOMPARE(w.Controller().State().LowerFreqMHz, 2000.0);
        QVERIFY(d.Marked("F1_text") && d.Marked("F2_text"));
        QVERIFY(!d.Marked("Zhigh_text"));
    }

    // An empty box says nothing while the user fills the window in; once a
    // Calculate has read it as 0 it says so, until something is typed. A box
    // that the mode does not read stays unmarked.
    void anEmptyBoxIsMarkedOnceACalculateReadsIt() {
        MainWindowFixture f;
        const MainWindowDriver d = f.Driver();
        const QStringList main = {"F1_text", "F2_text", "Zhigh_text", "Zlow_text"};
        for (const QString& box : main) QVERIFY(!d.Marked(box));
        d.Calculate();
        QCOMPARE(d.Status(), QString("F2 MUST BE ABOVE F1"));
        for (const QString& box : main) {
            QVERIFY(d.Marked(box));
            QCOMPARE(d.ToolTip(box), QString("read as 0 (empty)"));
        }
        d.KeyClicks("F1_text", "2");
        QVERIFY(!d.Marked("F1_text"));
        QVERIFY(d.ToolTip("F1_text").isEmpty());
        d.Key("F1_text", Qt::Key_Backspace);
        QVERIFY(!d.Marked("F1_text"));
        f.TypeDesign("2", "4", "50", "12.5");
        d.Calculate();
        for (const QString& box : main) QVERIFY(!d.Marked(box));
        QVERIFY(!d.Absorption().Marked("LC_text"));  // no load in this mode
        QVERIFY(!d.Manual().Marked("Offset_text"));

        const BoxOf load = {d.Absorption(), "LC_text"};
        const BoxOf offset = {d.Manual(), "Offset_text"};
        const struct {
            bool manual;
            BoxOf read;
            BoxOf unread;
        } modes[] = {
            {false, load, offset},
            {true, offset, load},
        };
        for (const auto& c : modes) {
            d.Click("LC_abs");
            d.Absorption().Click(c.manual ? "LC_man" : "LC_auto");
            c.read.window.Clear(c.read.name);
            c.unread.window.Clear(c.unread.name);
            d.Calculate();
            QVERIFY(c.read.window.Marked(c.read.name));
            QCOMPARE(c.read.window.ToolTip(c.read.name), QString("read as 0 (empty)"));
            QVERIFY(!c.unread.window.Marked(c.unread.name));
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
             [](MainWindowFixture& f) { f.Driver().Click("N4"); },
             zembro::testing::Request("2", "4", "50", "12.5", 4)},
            {"automatic, series R-L 1 nH",
             [](MainWindowFixture& f) {
                 const MainWindowDriver d = f.Driver();
                 d.Click("N4");
                 d.Click("LC_abs");
                 d.Absorption().KeyClicks("LC_text", "1");
             },
             zembro::testing::AutomaticRequest(LoadType::SRL, "1")},
            {"automatic, highpass series R-C 1 pF",
             [](MainWindowFixture& f) {
                 const MainWindowDriver d = f.Driver();
                 d.Click("N6");
                 d.Click("QHP_select");
                 d.Click("LC_abs");
                 d.Absorption().KeyClicks("LC_text", "1");
             },
             zembro::testing::AutomaticRequest(LoadType::SRC, "1", 6, "2", "4", "50", "12.5",
                                               Topology::QuasiHighpass)},
            {"manual, N=6, second zero right, 0.1 dB",
             [](MainWindowFixture& f) {
                 const MainWindowDriver d = f.Driver();
                 d.Click("N6");
                 d.Click("LC_abs");
                 d.Absorption().Click("LC_man");
                 d.Manual().Click(ZeroRight(3));
                 d.Manual().Type("Offset_text", "0.1");
             },
             zembro::testing::ManualRequest("0.1", 6, {2})},
        };
        for (const Case& c : cases) {
            MainWindowFixture f;
            f.TypeDesign("2", "4", "50", "12.5");
            c.choose(f);
            f.Driver().Calculate();
            zembro::testing::DesignRun engine(c.request);
            QCOMPARE(f.Panel(), PanelOf(engine));
            QVERIFY2(ReadAll(f.ReportPath()) == QByteArray::fromStdString(engine.Report()), c.name);
            QCOMPARE(f.Driver().Status(), Text(engine.View.Status));
        }
    }

    // What the user sees of the secondary windows on each path of Calculate.
    void calculateShowsAndSetsTheSecondaryWindows() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        f.TypeDesign("2", "4", "50", "12.5");
        d.Click("LC_abs");
        const AbsorptionDriver a = d.Absorption();
        a.Click("PRC");
        a.KeyClicks("LC_text", "1");
        w.Absorption()->hide();
        d.Calculate();
        QVERIFY(a->isVisible());
        QVERIFY(!w.Manual()->isVisible());
        QCOMPARE(a.Background("LC_text"), ui::White);
        QCOMPARE(a.Text("LC_text"), QString("1"));
        QCOMPARE(a.Text("LC_label"), QString("C(pF)="));

        a.Click("LC_man");
        w.Manual()->hide();
        d.Manual().Type("Offset_text", "-3");
        d.Calculate();
        QVERIFY(a->isVisible());
        QVERIFY(w.Manual()->isVisible());
        QCOMPARE(d.Manual().Text("Offset_text"), QString("0.0"));  // the silent correction shows
        QCOMPARE(a.Background("LC_text"), LightGrey);
        QCOMPARE(d.Status(), QString("          - MINIMUM Q CASE -"));

        // A manual run emptied the load entry: the automatic mode then reads 0.
        a.Click("LC_auto");
        d.Calculate();
        QCOMPARE(w.Controller().State().AbsorbC, 0.0);

        d.Click("LC_noabs");
        a->show();
        w.Manual()->show();
        d.Calculate();
        QVERIFY(!a->isVisible());
        QVERIFY(!w.Manual()->isVisible());
        QCOMPARE(a.Background("LC_text"), LightGrey);
        QVERIFY(a.Text("LC_label").isEmpty());
        QVERIFY(d.Status().isEmpty());
        QCOMPARE(f.Panel().back(), QString("R=50 Ohm"));
    }

    void enterInATextBoxCalculatesAndABadInputSaysWhatIsWrong() {
        MainWindowFixture f;
        const MainWindowDriver d = f.Driver();
        f.TypeDesign("4", "2", "50", "12.5");
        d.Key("Zlow_text", Qt::Key_Return);
        QCOMPARE(d.Status(), QString("F2 MUST BE ABOVE F1"));
        QVERIFY(f.Panel().isEmpty());
        d.Type("F1_text", "2");
        d.Type("F2_text", "4");
        d.Key("F2_text", Qt::Key_Enter);
        QVERIFY(d.Status().isEmpty());
        QCOMPARE(f.Panel().size(), 5 + 7);
    }

    void aReportFileThatCannotBeWrittenLeavesTheDesignOnThePanel() {
        // zembro.prt a folder, and a write cut short by a file size limit
        // below the report (as a full disk cuts it): the earlier report stays.
        for (const bool cutShort : {false, true}) {
            MainWindowFixture f;
            const MainWindowDriver d = f.Driver();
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
                d.Calculate();
            }
            QCOMPARE(d.Status(), QString(ReportNotWrittenStatus));
            QCOMPARE(f.Panel().back(), QString("R=50 Ohm"));
            if (cutShort) QCOMPARE(ReadAll(f.ReportPath()), QByteArray("an earlier report\r\n"));
            QCOMPARE(QDir(f.folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList{"zembro.prt"});
            // The program goes on: the next design, into a file that can be written.
            QDir(f.folder.path()).rmdir("zembro.prt");
            d.Calculate();
            QVERIFY(d.Status().isEmpty());
            QVERIFY(ReadAll(f.ReportPath()).contains("R=50 Ohm"));
        }
    }

    void aLinkAtTheReportFileIsReplacedNotWrittenThrough() {
        MainWindowFixture f;
        const MainWindowDriver d = f.Driver();
        QTemporaryDir outside;
        const QString victim = outside.filePath("victim.txt");
        {
            QFile v(victim);
            QVERIFY(v.open(QIODevice::WriteOnly));
            v.write("the victim's own text\n");
        }
        QVERIFY(QFile::link(victim, f.ReportPath()));
        f.TypeDesign("2", "4", "50", "12.5");
        d.Calculate();
        QVERIFY(d.Status().isEmpty());
        const QFileInfo report(f.ReportPath());
        QVERIFY(!report.isSymLink());
        QVERIFY(report.isFile());
        QVERIFY(ReadAll(f.ReportPath()).contains("R=50 Ohm"));
        QCOMPARE(ReadAll(victim), QByteArray("the victim's own text\n"));

        // A link to a device is no planted file: it is kept, and nothing is written.
        QVERIFY(QFile::remove(f.ReportPath()));
        QVERIFY(QFile::link("/dev/full", f.ReportPath()));
        d.Calculate();
        QCOMPARE(d.Status(), QString(ReportNotWrittenStatus));
        QVERIFY(QFileInfo(f.ReportPath()).isSymLink());
    }

    // About keeps its caption's version and shows the build's beside it, and
    // points at the manual the program holds, not at a path that a build
    // tree may lack.
    void theAboutWindowNamesTheMakerTheBuildAndTheManual() {
        MainWindowFixture f;
        const MainWindowDriver d = f.Driver();
        d.Click("GetAboutZembro");
        const AboutDriver about = d.About();
        QVERIFY(about->isVisible());
        QCOMPARE(about->windowTitle(), QString("About Zembro Match   -   Version 1.0"));
        QCOMPARE(about.Text("Label1"), QString("Korvanex Design Tools"));
        QCOMPARE(about.Text("email"),
                 QString::fromUtf8("Build %1  \u00B7  the manual: Help > Manual").arg(ZEMBRO_PROJECT_VERSION));
        const QLabel* email = about.Find<QLabel>("email");
        QVERIFY(email->fontMetrics().horizontalAdvance(about.Text("email")) <= email->width());
        QVERIFY(about.Geometry("email").right() < about->width());
        QVERIFY(!about.Text("email").contains('/'));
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
        const MainWindowDriver d = f.Driver();
        d.Click("N6");
        d.Click("QHP_select");
        QVERIFY(Activate(&w));
        d.Focus("Zlow_text");
        QList<QWidget*> reached;
        for (int i = 0; i < 8 && QApplication::focusWidget() != d.Find("Calc_Zembro"); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget();
        }
        QCOMPARE(reached.back(), d.Find("Calc_Zembro"));
        QVERIFY(reached.contains(d.Find("N6")));
        QVERIFY(reached.contains(d.Find("QHP_select")));
        QVERIFY(reached.indexOf(d.Find("N6")) < reached.indexOf(d.Find("QHP_select")));
        QCOMPARE(QFontInfo(d.Find<QRadioButton>("QLP_select")->font()).family(), QString("Liberation Sans Narrow"));
    }

    // Every font name of the layout is drawn in its own face where that is
    // installed, else in a substitute its mapping names: never in a stand-in
    // of the font system's choosing.
    void layoutFontsAreDrawnInTheirNamedFaces() {
        MainWindowFixture f;
        const MainWindowDriver d = f.Driver();
        const ControlsDriver about(f.window->About());
        const struct {
            QWidget* control;
            QString layoutName;
        } cases[] = {
            {d.Find("Client"), "Arial"},
            {d.Find("Label1"), "Arial"},  // bold italic
            {d.Find("Ohms1"), "Arial"},   // regular
            {d.Find("QLP_select"), "Arial Narrow"},
            {d.Find("Frame2"), "MS Sans Serif"},
            {d.Find("Zembro_Out"), "Small Fonts"},
            {about.Find("Label1"), "Brush Script MT"},
        };
        for (const auto& c : cases) {
            const QString drawn = QFontInfo(c.control->font()).family();
            const QStringList named = QStringList{c.layoutName} + QFont::substitutes(c.layoutName);
            QVERIFY2(named.contains(drawn, Qt::CaseInsensitive),
                     qPrintable(c.control->objectName() + " is drawn in " + drawn + ", not in one of " + named.join(", ")));
        }
    }

    // On a 1366 x 768 screen under a window manager the Response, Load,
    // Build and Microstrip windows open beside the main, Absorption, Manual
    // and About windows, never over them, each whole on the screen; each
    // one's command brings it in front and active, a minimised one too.
    void theAnalysisWindowsOpenBesideTheLayout() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        f.TypeDesign("2", "4", "50", "12.5");
        d.Click("N4");
        d.Click("LC_abs");
        d.Absorption().Click("LC_man");
        d.Calculate();
        d.Trigger("ActionAbout");
        QList<QWidget*> layout = {&w, w.Absorption(), w.Manual(), w.About()};
        for (QWidget* window : layout) QVERIFY(QTest::qWaitForWindowExposed(window));
        const struct {
            const char* action;
            std::function<QWidget*()> window;
        } analyses[] = {
            {"ActionResponse", [&] { return static_cast<QWidget*>(w.Response()); }},
            {"ActionLoad", [&] { return static_cast<QWidget*>(w.Load()); }},
            {"ActionBuild", [&] { return static_cast<QWidget*>(w.Build()); }},
            {"ActionMicrostrip", [&] { return static_cast<QWidget*>(w.Microstrip()); }},
        };
        const bool managed = QGuiApplication::platformName() == "xcb";
        for (const auto& a : analyses) {
            d.Trigger(a.action);
            QWidget* window = a.window();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QTRY_COMPARE(QApplication::activeWindow(), window);
            if (!managed) continue;  // the offscreen screen has no room beside the layout
            const QRect screen = window->screen()->availableGeometry();
            QTRY_VERIFY2(screen.contains(window->frameGeometry()), a.action);
            for (QWidget* other : layout) {
                QVERIFY2(!window->frameGeometry().intersects(other->frameGeometry()),
                         qPrintable(QString("%1 at %2,%3 %4x%5 covers %6")
                                        .arg(a.action)
                                        .arg(window->frameGeometry().x())
                                        .arg(window->frameGeometry().y())
                                        .arg(window->frameGeometry().width())
                                        .arg(window->frameGeometry().height())
                                        .arg(other->windowTitle())));
            }
        }
        if (managed) {
            // The X server's screen: 1366 x 768 unless the run asks for another.
            const QString asked = qEnvironmentVariable("ZEMBRO_X_SCREEN", "1366x768");
            QCOMPARE(QString("%1x%2").arg(w.screen()->size().width()).arg(w.screen()->size().height()), asked);
        }
        // Minimised, each comes back in front and active by its command.
        for (const auto& a : analyses) {
            QWidget* window = a.window();
            window->showMinimized();
            QTRY_VERIFY(window->isMinimized() || !managed);
            QVERIFY(Activate(&w));
            d.Trigger(a.action);
            QTRY_VERIFY2(!window->isMinimized(), a.action);
            QTRY_COMPARE(QApplication::activeWindow(), window);
        }
    }

    void closingTheMainWindowClosesTheOthers() {
        MainWindowFixture f;
        const MainWindowDriver d = f.Driver();
        d.Click("LC_abs");
        d.Absorption().Click("LC_man");
        QVERIFY(f.window->Manual()->isVisible());
        f.window->SetQuitQuestion([](const QString&) { return MainWindow::QuitAnswer::Discard; });
        f.window->close();
        QVERIFY(!f.window->Absorption()->isVisible());
        QVERIFY(!f.window->Manual()->isVisible());
    }
};

QTEST_MAIN(Windows)
#include "windows_test.moc"
