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
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.F1_text));
        for (const char* text : {"2", "4", "50", "12.5"}) {
            QTest::keyClicks(QApplication::focusWidget(), text);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.N2));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);  // the arrow keys move within the order group
        QVERIFY(w.N4->isChecked());
        QTest::keyClick(w.F1_text, Qt::Key_Return);
        zembro::testing::DesignRun engine(zembro::testing::Request("2", "4", "50", "12.5", 4));
        QCOMPARE(f.Panel().size(), static_cast<qsizetype>(engine.View.Panel.size()));
        QCOMPARE(f.Panel().back(), QString("R=50 Ohm"));
        QTest::keyClick(w.F1_text, Qt::Key_Space);
        QCOMPARE(printed, 0);
    }

    // Tab visits the controls as the layout places them: the left column from
    // top to bottom (the selected option of each group), then the panel, and
    // round again to Print above F1.
    void tabFollowsTheLayout() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        QVERIFY(Activate(&w));
        const QList<QWidget*> chain = {w.F2_text,    w.Zhigh_text,    w.Zlow_text, w.N2,       w.LC_noabs,
                                       w.QLP_select, w.Calc_Zembro, w.GetAboutZembro, w.Zembro_Out, w.PrintOut,
                                       w.F1_text};
        QList<QWidget*> reached;
        for (int i = 0; i < chain.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget();
        }
        QCOMPARE(reached, chain);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.PrintOut));
    }

    // A push button with the focus looks different from one without, from
    // the start: no Tab is needed before the mark shows.
    void everyPushButtonShowsTheFocus() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        QVERIFY(Activate(&w));
        for (QPushButton* button : {w.PrintOut, w.Calc_Zembro, w.GetAboutZembro}) {
            const QImage without = button->grab().toImage();
            button->setFocus(Qt::OtherFocusReason);
            QVERIFY(button->hasFocus());
            const QImage with = button->grab().toImage();
            QVERIFY2(with != without, qPrintable(button->objectName() + " shows no focus"));
            w.F1_text->setFocus(Qt::OtherFocusReason);
            QVERIFY2(button->grab().toImage() == without, qPrintable(button->objectName()));
        }
    }

    // Open design, Save design, Open load data, Print, Response, Build and Quit from
    // whichever window of the program is active.
    void theMenuShortcutsWorkFromEveryWindow_data() {
        QTest::addColumn<QString>("window");
        for (const char* window : {"main", "absorption", "manual", "about", "response", "measured load", "build"}) {
            QTest::newRow(window) << QString(window);
        }
    }
    void theMenuShortcutsWorkFromEveryWindow() {
        QFETCH(QString, window);
        int printed = 0;
        MainWindowFixture f(Counting(printed));
        MainWindow& w = *f.window;
        f.TypeDesign("2", "4", "50", "12.5");
        Click(w.N4);
        Click(w.Calc_Zembro);
        QWidget* active = window == "absorption" ? static_cast<QWidget*>(w.Absorption())
                          : window == "manual"   ? static_cast<QWidget*>(w.Manual())
                          : window == "about"    ? static_cast<QWidget*>(w.About())
                          : window == "response" ? static_cast<QWidget*>(w.Response())
                          : window == "measured load" ? static_cast<QWidget*>(w.MeasuredLoad())
                          : window == "build"         ? static_cast<QWidget*>(w.Build())
                                                      : &w;
        QVERIFY(Activate(active));
        QCOMPARE(QApplication::activeWindow(), active);

        Press(QKeySequence(Qt::CTRL | Qt::Key_P));
        QCOMPARE(printed, 1);
        QCOMPARE(w.Error_text->text(), QString());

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

        if (window != "response") {
            Press(QKeySequence(Qt::CTRL | Qt::Key_R));
            QTRY_VERIFY(w.HasResponse() && w.Response()->isVisible());
            QVERIFY(Activate(active));
        }
        if (window != "build") {
            Press(QKeySequence(Qt::CTRL | Qt::Key_B));
            QTRY_VERIFY(w.HasBuild() && w.Build()->isVisible());
            QVERIFY(Activate(active));
        }

        Press(QKeySequence(Qt::CTRL | Qt::Key_Q));
        QTRY_VERIFY(!w.isVisible());
        QVERIFY(!w.Absorption()->isVisible());
        QVERIFY(!w.Manual()->isVisible());
        QVERIFY(!w.Response()->isVisible());
        QVERIFY(!w.HasMeasuredLoad() || !w.MeasuredLoad()->isVisible());
        QVERIFY(!w.HasBuild() || !w.Build()->isVisible());
    }

    void escapeClosesAbout() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        Click(w.GetAboutZembro);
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
        int asked = 0;
        w.Controller().SetFileChooser([&](const QString&, const QString&, const QString&) {
            ++asked;
            return QString();
        });
        const QList<QAction*> exports = {w.ActionExportSpice, w.ActionExportTouchstone, w.ActionExportTouchstone50,
                                         w.ActionExportTable};
        QVERIFY(Activate(&w));
        auto expect = [&](const char* when, bool print, bool exportable) {
            QVERIFY2(w.ActionPrint->isEnabled() == print, when);
            for (QAction* a : exports) QVERIFY2(a->isEnabled() == exportable, when);
            const int printedBefore = printed, askedBefore = asked;
            Press(QKeySequence(Qt::CTRL | Qt::Key_P));
            for (QAction* a : exports) a->trigger();
            QVERIFY2(printed == printedBefore + (print ? 1 : 0), when);
            QVERIFY2(asked == askedBefore + (exportable ? exports.size() : 0), when);
        };
        expect("at start in an empty folder", false, false);

        f.TypeDesign("2", "4", "50", "12.5");
        Click(w.Calc_Zembro);
        expect("after a listed design", true, true);

        Type(w.F2_text, "1");
        QTest::keyClick(w.F2_text, Qt::Key_Return);
        QCOMPARE(w.Error_text->text(), QString("F2 MUST BE ABOVE F1"));
        expect("after an input problem: its report file, no design", true, false);

        // The report file taken away outside the program: looked at again as the focus moves.
        QVERIFY(QFile::remove(f.ReportPath()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        expect("without the report file", false, false);
        QVERIFY(QDir().mkdir(f.ReportPath()));
        Type(w.F2_text, "4");
        Click(w.Calc_Zembro);
        QCOMPARE(w.Error_text->text(), QString(ReportNotWrittenStatus));
        expect("a listed design whose report file could not be written", false, true);

        // A report file left by an earlier session is there to print at start-up.
        QVERIFY(QDir().rmdir(f.ReportPath()));
        QFile old(f.ReportPath());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("        ZEMBRO IMPEDANCE MATCH\r\n");
        old.close();
        MainWindow again(Counting(printed));
        again.show();
        QVERIFY(again.ActionPrint->isEnabled());
        QVERIFY(!again.ActionExportSpice->isEnabled());
    }
};

QTEST_MAIN(Keyboard)
#include "keyboard_test.moc"
