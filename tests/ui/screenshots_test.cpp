// Pictures of each window for review, written into the build folder.

#include <QDir>
#include <QTest>

#include "ui_support.h"

using namespace zembro::ui;
using namespace zembro::ui::testing;

class Screenshots : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(*qApp); }

    void eachWindow() {
        QDir().mkpath(ZEMBRO_SCREENSHOTS);
        const QString folder = ZEMBRO_SCREENSHOTS;
        MainWindowFixture f;
        f.TypeDesign("2", "4", "50", "12.5");
        Click(f.window->N4);
        Click(f.window->Calc_Zembro);
        QVERIFY(f.window->grab().save(folder + "/main_window.png"));

        Click(f.window->LC_abs);
        QTest::keyClicks(f.window->Absorption()->LC_text, "1");
        Click(f.window->Calc_Zembro);
        QVERIFY(f.window->grab().save(folder + "/main_window_automatic.png"));
        QVERIFY(f.window->Absorption()->grab().save(folder + "/absorption_window.png"));

        Click(f.window->Absorption()->LC_man);
        Click(f.window->N10);
        Click(f.window->Manual()->Zero_R[4]);
        Click(f.window->Calc_Zembro);
        QVERIFY(f.window->Manual()->grab().save(folder + "/manual_window.png"));
        QVERIFY(f.window->grab().save(folder + "/main_window_manual.png"));

        Click(f.window->LC_noabs);
        Click(f.window->N4);
        Click(f.window->Calc_Zembro);
        f.window->ActionResponse->trigger();
        QVERIFY(f.window->Response()->grab().save(folder + "/response_window.png"));
        Click(f.window->LC_abs);
        Click(f.window->Absorption()->LC_auto);
        QTest::keyClicks(f.window->Absorption()->LC_text, "1");
        Click(f.window->Calc_Zembro);
        QVERIFY(f.window->Response()->grab().save(folder + "/response_window_absorbing.png"));

        Click(f.window->GetAboutZembro);
        QVERIFY(f.window->About()->grab().save(folder + "/about_window.png"));
    }
};

QTEST_MAIN(Screenshots)
#include "screenshots_test.moc"
