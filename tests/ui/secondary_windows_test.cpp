// The state of the Absorption and Manual placement windows that a design's
// request gives: which window shows, the load entry's caption, background and
// text, and the zero rows of the order.

#include <QTest>

#include "support/designs.h"
#include "ui/look.h"
#include "ui/secondary_windows_state.h"

using namespace zembro;
using namespace zembro::ui;

namespace {

class SecondaryWindows : public QObject {
    Q_OBJECT

private slots:
    void eachModeGivesItsWindows() {
        const struct {
            const char* name;
            DesignRequest request;
            bool absorption, manual, expected, cleared, captionKept;
            const char* caption;
            QColor background;
            int rows;
        } cases[] = {
            {"no absorption", zembro::testing::Request("2", "4", "50", "12.5", 6), false, false, false, true, false,
             "", LightGrey, 3},
            {"automatic, series inductance", zembro::testing::AutomaticRequest(LoadType::SRL, "1", 4), true, false,
             true, false, false, "L(nH)=", White, 2},
            {"automatic, shunt inductance", zembro::testing::AutomaticRequest(LoadType::PRL, "10", 8), true, false,
             true, false, false, "L(nH)=", White, 4},
            {"automatic, series capacitance", zembro::testing::AutomaticRequest(LoadType::SRC, "1", 2), true,
             false, true, false, false, "C(pF)=", White, 1},
            {"automatic, shunt capacitance", zembro::testing::AutomaticRequest(LoadType::PRC, "1", 10), true,
             false, true, false, false, "C(pF)=", White, 5},
            // The manual mode empties the entry and leaves its caption as the choices left it.
            {"manual placement", zembro::testing::ManualRequest("0.1", 6, {2}), true, true, false, true, true, "",
             LightGrey, 3},
        };
        for (const auto& c : cases) {
            const SecondaryWindowsState s = DeriveSecondaryWindows(c.request);
            QVERIFY2(s.AbsorptionShown == c.absorption, c.name);
            QVERIFY2(s.ManualShown == c.manual, c.name);
            QVERIFY2(s.LoadEntryExpected == c.expected, c.name);
            QVERIFY2(s.LoadEntryCleared == c.cleared, c.name);
            QVERIFY2(s.LoadCaptionKept == c.captionKept, c.name);
            QVERIFY2(s.LoadCaption == QString(c.caption), c.name);
            QVERIFY2(s.LoadEntryBackground == c.background, c.name);
            QVERIFY2(s.ZeroRowsHalfOrder == c.rows, c.name);
        }
    }

    // The load entry alone, as the option buttons set it: white under the
    // caption of the load's unit, or grey without a caption.
    void theLoadEntryFollowsItsLoad() {
        const struct {
            bool expected;
            LoadType load;
            const char* caption;
            QColor background;
        } cases[] = {
            {true, LoadType::SRL, "L(nH)=", White},  {true, LoadType::PRL, "L(nH)=", White},
            {true, LoadType::SRC, "C(pF)=", White},  {true, LoadType::PRC, "C(pF)=", White},
            {false, LoadType::SRL, "", LightGrey},   {false, LoadType::PRC, "", LightGrey},
        };
        for (const auto& c : cases) {
            const SecondaryWindowsState s = LoadEntryState(c.expected, c.load);
            QCOMPARE(s.LoadCaption, QString(c.caption));
            QCOMPARE(s.LoadEntryBackground, c.background);
            QCOMPARE(s.LoadEntryExpected, c.expected);
        }
    }
};

}  // namespace

QTEST_MAIN(SecondaryWindows)
#include "secondary_windows_test.moc"
