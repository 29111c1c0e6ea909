// The commands of the File and Help menus as a user meets them: a print,
// save or export that succeeds says so and ends the fault an earlier one
// left in the status line; a name typed without an extension takes the
// chosen filter's, and every file dialog offers all files; Help > Manual
// shows the README the program holds, wherever it runs from.

#include <QComboBox>
#include <QFileDialog>
#include <QMenuBar>
#include <QTextBrowser>
#include <QTimer>

#include "ui/file_dialogs.h"
#include "ui/help_window.h"
#include "ui/qt_print_sink.h"
#include "support/file_dialog_answer.h"
#include "ui_support.h"

using namespace zembro;
using namespace zembro::ui;
using namespace zembro::ui::testing;

class CommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(*qApp); }

    // The extension a filter adds, and where it adds none.
    void aFilterGivesItsFirstExtension() {
        const struct {
            const char* Filter;
            const char* Name;
            const char* Saved;
        } cases[] = {
            {"Zembro designs (*.zembro)", "mydesign", "mydesign.zembro"},
            {"SPICE netlists (*.cir *.sp *.net)", "/tmp/a.b/net", "/tmp/a.b/net.cir"},
            {"SPICE netlists (*.cir *.sp *.net)", "net.sp", "net.sp"},  // a name's own extension stays
            {"All files (*)", "plain", "plain"},
            {"Touchstone files (*.s?p *.s??p)", "load", "load"},       // no one extension
            {"CSV tables (*.csv)", "", ""},
        };
        for (const auto& c : cases) {
            QCOMPARE(WithFilterExtension(c.Name, c.Filter), QString(c.Saved));
        }
        QCOMPARE(WithAllFiles("CSV tables (*.csv)"), QString("CSV tables (*.csv);;All files (*)"));
        QCOMPARE(WithAllFiles("Zembro designs (*.zembro);;All files (*)"), QString("Zembro designs (*.zembro);;All files (*)"));
    }

    // Through the program's own dialogs: "mydesign" saved as
    // mydesign.zembro, which the Open dialog then shows and opens; an export
    // named without an extension takes its filter's; with "All files"
    // chosen the name stays as typed. Each dialog offers all files.
    void namesWithoutAnExtensionTakeTheChosenFilters() {
        MainWindowFixture f;
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        f.TypeDesign("2", "4", "50", "12.5");
        d.Click("N4");
        d.Calculate();

        DialogAnswer save{"mydesign"};
        AnswerNextDialog(save);
        d.Trigger("ActionSaveDesign");
        QVERIFY(save.Answered);
        QVERIFY(QFileInfo(f.folder.filePath("mydesign.zembro")).isFile());
        QVERIFY(!QFile::exists(f.folder.filePath("mydesign")));
        QVERIFY(save.Offered.contains("All files (*)"));

        DialogAnswer spice{"ladder"};
        AnswerNextDialog(spice);
        d.Trigger("ActionExportSpice");
        QVERIFY(QFileInfo(f.folder.filePath("ladder.cir")).isFile());
        QCOMPARE(spice.Offered, (QStringList{"SPICE netlists (*.cir *.sp *.net)", "All files (*)"}));

        DialogAnswer table{"elements", 1};  // "All files (*)"
        AnswerNextDialog(table);
        d.Trigger("ActionExportTable");
        QVERIFY(QFileInfo(f.folder.filePath("elements")).isFile());

        DialogAnswer open{"mydesign.zembro"};
        AnswerNextDialog(open);
        d.Type("F1_text", "1");
        d.Trigger("ActionOpenDesign");
        QVERIFY(open.Answered);
        QVERIFY(open.Offered.contains("All files (*)"));
        QCOMPARE(d.Text("F1_text"), QString("2"));

        // The Response window's picture and a schematic alike.
        d.Calculate();
        const ResponseDriver r = d.Response();
        DialogAnswer picture{"chart", 1};  // SVG
        AnswerNextDialog(picture);
        r->Save();
        QVERIFY(QFileInfo(f.folder.filePath("chart.svg")).isFile());
        QVERIFY(picture.Offered.contains("All files (*)"));
        DialogAnswer schematic{"drawn", 1};  // PNG
        AnswerNextDialog(schematic);
        r.Find<SchematicPane>("ResponseSchematic")->SaveAsked();
        QVERIFY(QFileInfo(f.folder.filePath("drawn.png")).isFile());
        QVERIFY(!QImage(f.folder.filePath("drawn.png")).isNull());
        QVERIFY(w.isVisible());
    }

    // A fault of a command stays only until a command succeeds: then the
    // status line shows the design's own status again and the command says
    // what it did, at the menu bar's right, without moving anything of the
    // window. The next Calculate takes the note away.
    void aCommandThatSucceedsSaysSoAndEndsAnEarlierFault() {
        int prints = 0;
        QString pdf;
        // The first print finds no such printer, the later ones print to a PDF file.
        MainWindowFixture f([&] {
            return ++prints == 1 ? QtPrintSink::Named("no-such-printer") : QtPrintSink::PdfFile(pdf);
        });
        pdf = f.folder.filePath("report.pdf");
        MainWindow& w = *f.window;
        const MainWindowDriver d = f.Driver();
        // A minimum Q design: the status line has a text of its own to come back to.
        f.TypeDesign("2", "4", "50", "12.5");
        d.Click("N4");
        d.Click("LC_abs");
        d.Absorption().Click("PRC");
        d.Absorption().Type("LC_text", "1");
        d.Calculate();
        const QString designStatus = d.Status();
        QVERIFY2(designStatus.contains("MINIMUM Q CASE"), qPrintable(designStatus));
        const QSize windowSize = w.size();
        const int menuHeight = w.menuBar()->height();

        d.Print();
        QCOMPARE(d.Status(), QString("NO PRINTER AVAILABLE"));
        QCOMPARE(d.Text("CommandNote"), QString());
        d.Print();
        QCOMPARE(d.Status(), designStatus);
        QCOMPARE(d.Text("CommandNote"), QString("Report printed"));
        QVERIFY(QFileInfo(pdf).size() > 0);

        QString chosen = f.ReportPath();
        w.Controller().SetFileChooser([&](const QString&, const QString&, const QString&) { return chosen; });
        d.Trigger("ActionExportSpice");
        QCOMPARE(d.Status(), QString("CHOSEN FILE IS THE REPORT"));
        QCOMPARE(d.Text("CommandNote"), QString());
        chosen = f.folder.filePath("ladder.cir");
        d.Trigger("ActionExportSpice");
        QCOMPARE(d.Status(), designStatus);
        QCOMPARE(d.Text("CommandNote"), QString("SPICE netlist saved: ladder.cir"));
        QCOMPARE(d.ToolTip("CommandNote"), chosen);

        chosen = f.ReportPath();
        d.Trigger("ActionSaveDesign");
        QCOMPARE(d.Status(), QString("CHOSEN FILE IS THE REPORT"));
        chosen = f.folder.filePath("a design with a long name, so that the note must be shortened.zembro");
        d.Trigger("ActionSaveDesign");
        QCOMPARE(d.Status(), designStatus);
        QVERIFY2(d.Text("CommandNote").startsWith("Design saved: "), qPrintable(d.Text("CommandNote")));
        QCOMPARE(d.ToolTip("CommandNote"), chosen);
        // The note takes no room of the window's own.
        QCOMPARE(w.size(), windowSize);
        QCOMPARE(w.menuBar()->height(), menuHeight);
        const QRect note = w.menuBar()->cornerWidget()->geometry();
        QVERIFY(note.right() < w.menuBar()->width());
        QVERIFY(note.left() > w.menuBar()->actionGeometry(w.menuBar()->actions().last()).right());

        d.Calculate();
        QCOMPARE(d.Text("CommandNote"), QString());
    }

    // Help > Manual (F1) from a working folder far from the sources: the
    // README, formatted, with its pictures.
    void theManualIsTheReadmeTheProgramHolds() {
        MainWindowFixture f;  // its working folder is a fresh temporary one
        const MainWindowDriver d = f.Driver();
        d.Trigger("ActionManual");
        QCOMPARE(d.Action("ActionManual")->shortcut(), QKeySequence(Qt::Key_F1));
        QPointer<HelpWindow> help = f.window->Help();
        QVERIFY(help->isVisible());
        QFile readme(QString(ZEMBRO_SOURCE_DIR) + "/README.md");
        QVERIFY(readme.open(QIODevice::ReadOnly));
        QCOMPARE(HelpWindow::ManualText(), QString::fromUtf8(readme.readAll()));
        auto* text = help->findChild<QTextBrowser*>("ManualText");
        const QString shown = text->toPlainText();
        QVERIFY(shown.contains("Zembro designs broadband impedance-matching networks"));
        QVERIFY(!shown.contains("## Using the windows"));  // a heading, not its markup
        // Every picture the README shows is there to show.
        const QRegularExpression picture(R"(\]\((docs/[^)]+\.png)\))");
        int pictures = 0;
        for (const QRegularExpressionMatch& m : picture.globalMatch(HelpWindow::ManualText())) {
            const QVariant image = text->document()->resource(QTextDocument::ImageResource, QUrl(m.captured(1)));
            QVERIFY2(image.isValid() && !image.value<QImage>().isNull(), qPrintable(m.captured(1)));
            ++pictures;
        }
        QVERIFY(pictures > 0);
        help->close();
    }
};

QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
