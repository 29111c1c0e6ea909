// The windows from the keyboard: where the focus starts and how Tab moves it,
// the focus mark of every push button, the menu shortcuts from every window,
// Escape in About, and which menu commands are offered when.

#include <QFile>
#include <QMenuBar>
#include <QTest>

#include "support/designs.h"
#include "ui_support.h"

using namespace zembro;
using namespace zembro::ui;
using namespace zembro::ui::testing;

namespace {

// Counts the documents that reach it.
class CountingPrinter : public PrintSink {
public:
    explicit CountingPrinter(int& documents) : documents_(documents) {}
    bool BeginDocument() override { return true; }
    bool PrintLine(const std::string&) override { return true; }
    bool EndDocument() override {
        ++documents_;
        return true;
    }

private:
    int& documents_;
};

MainWindow::PrinterFactory Counting(int& documents) {
    return [&documents] { return std::make_unique<CountingPrinter>(documents); };
}

// The key goes where the keyboard sends it: to the focused control of the
// active window, or the window itself.
void Press(QKeySequence keys) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    QVERIFY(target != nullptr);
    const QKeyCombination key = keys[0];
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
}

}  // namespace

class Keyboard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(*qApp); }

    // At start-up the focus is in F1: the example design typed and Tabbed
    // through, and Enter calculates it; Space never reaches Print.
    void theFocusStartsInF1() {
        int printed = 0;
        MainWindowFixture f(Counting(printed));
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(QApplication::focusWidget(), d.Find("F1_text"));
        for (const char* text : {"2", "4", "50", "12.5"}) {
            QTest::keyClicks(QApplication::focusWidget(), text);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), d.Find("N2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);  // the arrow keys move within the order group
        QVERIFY(d.Checked("N4"));
        d.Key("F1_text", Qt::Key_Return);
        zembro::testing::DesignRun engine(zembro::testing::Request("2", "4", "50", "12.5", 4));
        QCOMPARE(f.Panel().size(), static_cast<qsizetype>(engine.View.Panel.size()));
        QCOMPARE(f.Panel().back(), QString("R=50 Ohm"));
        d.Key("F1_text", Qt::Key_Space);
        QCOMPARE(printed, 0);
    }

    // Tab visits the controls as the layout places them: the left column from
    // top to bottom (the selected option of each group), then the panel, and
    // round again to Print above F1.
    void tabFollowsTheLayout() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        QVERIFY(Activate(&w));
        const QList<QWidget*> chain = d.FindAll({"F2_text", "Zhigh_text", "Zlow_text", "N2", "LC_noabs", "QLP_select",
                                                 "Calc_Zembro", "GetAboutZembro", "Zembro_Out", "PrintOut", "F1_text"});
        QList<QWidget*> reached;
        for (int i = 0; i < chain.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget();
        }
        QCOMPARE(reached, chain);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), d.Find("PrintOut"));
    }

    // A push button with the focus looks different from one without, from
    // the start: no Tab is needed before the mark shows.
    void everyPushButtonShowsTheFocus() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        QVERIFY(Activate(&w));
        for (const char* name : {"PrintOut", "Calc_Zembro", "GetAboutZembro"}) {
            QPushButton* button = d.Find<QPushButton>(name);
            const QImage without = button->grab().toImage();
            button->setFocus(Qt::OtherFocusReason);
            QVERIFY(button->hasFocus());
            const QImage with = button->grab().toImage();
            QVERIFY2(with != without, qPrintable(button->objectName() + " shows no focus"));
            d.Find("F1_text")->setFocus(Qt::OtherFocusReason);
            QVERIFY2(button->grab().toImage() == without, qPrintable(button->objectName()));
        }
    }

    // Open design, Save design, Open load data, Print, Response, Build, the
    // manual, the print dialog and Quit from whichever window of the program is active.
    void theMenuShortcutsWorkFromEveryWindow_data() {
        QTest::addColumn<QString>("window");
        for (const char* window : {"main", "absorption", "manual", "about", "response", "load", "build"}) {
            QTest::newRow(window) << QString(window);
        }
    }
    void theMenuShortcutsWorkFromEveryWindow() {
        QFETCH(QString, window);
        int printed = 0;
        MainWindowFixture f(Counting(printed));
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        f.TypeDesign("2", "4", "50", "12.5");
        d.Click("N4");
        d.Calculate();
        QWidget* active = window == "absorption" ? static_cast<QWidget*>(w.Absorption())
                          : window == "manual"   ? static_cast<QWidget*>(w.Manual())
                          : window == "about"    ? static_cast<QWidget*>(w.About())
                          : window == "response" ? static_cast<QWidget*>(w.Response())
                          : window == "load" ? static_cast<QWidget*>(w.Load())
                          : window == "build"         ? static_cast<QWidget*>(w.Build())
                                                      : &w;
        QVERIFY(Activate(active));
        QCOMPARE(QApplication::activeWindow(), active);

        Press(QKeySequence(Qt::CTRL | Qt::Key_P));
        QCOMPARE(printed, 1);
        QCOMPARE(d.Status(), QString());

        // Each asks for its file; cancelled, nothing changes.
        QStringList asked;
        const auto cancel = [&](const QString& caption, const QString&, const QString&) {
            asked << caption;
            return QString();
        };
        w.Controller().SetFileChooser(cancel);
        w.Controller().SetOpenFileChooser(cancel);
        w.SetLoadFileChooser(cancel);
        Press(QKeySequence(Qt::CTRL | Qt::Key_S));
        Press(QKeySequence(Qt::CTRL | Qt::Key_O));
        Press(QKeySequence(Qt::CTRL | Qt::Key_L));
        QCOMPARE(asked, (QStringList{"Save design", "Open design", "Open load data"}));
        QVERIFY(w.Controller().LastDesign().Listed());
        QVERIFY(Activate(active));

        // Each window's or dialog's shortcut opens it in front and active;
        // the print dialog, answered here, is cancelled.
        int dialogs = 0;
        w.Controller().SetPrintDialog([&](QPrinter&) {
            ++dialogs;
            return false;
        });
        const auto inFront = [](QWidget* shown) { return shown->isVisible() && QApplication::activeWindow() == shown; };
        const struct {
            QKeySequence keys;
            const char* opens;
            std::function<bool()> done;
        } shortcuts[] = {
            {QKeySequence(Qt::CTRL | Qt::Key_R), "response", [&] { return w.HasResponse() && inFront(w.Response()); }},
            {QKeySequence(Qt::CTRL | Qt::Key_B), "build", [&] { return w.HasBuild() && inFront(w.Build()); }},
            {QKeySequence(Qt::Key_F1), "manual", [&] { return inFront(w.Help()); }},
            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), "print dialog", [&] { return dialogs == 1; }},
        };
        for (const auto& shortcut : shortcuts) {
            if (window == shortcut.opens) continue;  // already in front
            Press(shortcut.keys);
            QTRY_VERIFY2(shortcut.done(), shortcut.opens);
            QVERIFY(Activate(active));
        }
        QCOMPARE(printed, 1);  // the print dialog printed nothing

        // The inputs typed are not saved: Quit asks, and quits on Discard.
        QStringList unsaved;
        w.SetQuitQuestion([&](const QString& what) {
            unsaved << what;
            return MainWindow::QuitAnswer::Discard;
        });
        Press(QKeySequence(Qt::CTRL | Qt::Key_Q));
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(unsaved.size(), 1);
        QVERIFY(!w.Absorption()->isVisible());
        QVERIFY(!w.Manual()->isVisible());
        QVERIFY(!w.Response()->isVisible());
        QVERIFY(!w.HasLoad() || !w.Load()->isVisible());
        QVERIFY(!w.HasBuild() || !w.Build()->isVisible());
        QVERIFY(!w.Help()->isVisible());
    }

    void escapeClosesAbout() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        d.Click("GetAboutZembro");
        QPointer<AboutWindow> about = w.About();
        QVERIFY(Activate(about));
        Press(QKeySequence(Qt::Key_Escape));
        QTRY_VERIFY(about.isNull() || !about->isVisible());
        QVERIFY(w.isVisible());
    }

    // Print is offered while the working folder holds a report file, the
    // exports while a design is listed; a command not offered does nothing,
    // from the menu or its shortcut.
    void printAndExportAreOfferedWhenThereIsSomethingToPrintOrExport() {
        int printed = 0;
        MainWindowFixture f(Counting(printed));
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        int asked = 0;
        w.Controller().SetFileChooser([&](const QString&, const QString&, const QString&) {
            ++asked;
            return QString();
        });
        const QList<QAction*> exports = {d.Action("ActionExportSpice"), d.Action("ActionExportTouchstone"),
                                         d.Action("ActionExportTouchstone50"), d.Action("ActionExportTable")};
        QVERIFY(Activate(&w));
        auto expect = [&](const char* when, bool print, bool exportable) {
            QVERIFY2(d.Enabled("ActionPrint") == print, when);
            for (QAction* a : exports) QVERIFY2(a->isEnabled() == exportable, when);
            const int printedBefore = printed, askedBefore = asked;
            Press(QKeySequence(Qt::CTRL | Qt::Key_P));
            for (QAction* a : exports) a->trigger();
            QVERIFY2(printed == printedBefore + (print ? 1 : 0), when);
            QVERIFY2(asked == askedBefore + (exportable ? exports.size() : 0), when);
        };
        expect("at start in an empty folder", false, false);

        f.TypeDesign("2", "4", "50", "12.5");
        d.Calculate();
        expect("after a listed design", true, true);

        d.Type("F2_text", "1");
        d.Key("F2_text", Qt::Key_Return);
        QCOMPARE(d.Status(), QString("F2 MUST BE ABOVE F1"));
        expect("after an input problem: its report file, no design", true, false);

        // The report file taken away outside the program: looked at again as the focus moves.
        QVERIFY(QFile::remove(f.ReportPath()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        expect("without the report file", false, false);
        QVERIFY(QDir().mkdir(f.ReportPath()));
        d.Type("F2_text", "4");
        d.Calculate();
        QCOMPARE(d.Status(), QString(ReportNotWrittenStatus));
        expect("a listed design whose report file could not be written", false, true);

        // A report file left by an earlier session is there to print at start-up.
        QVERIFY(QDir().rmdir(f.ReportPath()));
        QFile old(f.ReportPath());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("        ZEMBRO IMPEDANCE MATCH\r\n");
        old.close();
        MainWindow again(Counting(printed));
        again.show();
        const MainWindowDriver againDriver(again);
        QVERIFY(againDriver.Enabled("ActionPrint"));
        QVERIFY(!againDriver.Enabled("ActionExportSpice"));
    }
};

QTEST_MAIN(Keyboard)
#include "keyboard_test.moc"
