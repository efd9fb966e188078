#include "app/PanelPlacement.h"

#include <QtTest>

class PanelPlacementTest : public QObject
{
    Q_OBJECT

private slots:
    void panelStaysWholeOnTheScreen_data();
    void panelStaysWholeOnTheScreen();
};

void PanelPlacementTest::panelStaysWholeOnTheScreen_data()
{
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<QPoint>("position");

    // A 1920×1080 screen with a 32-pixel top panel; the panel is 480×400.
    QTest::newRow("top panel, middle") << QPoint(1000, 16) << QPoint(760, 22);
    QTest::newRow("top panel, right corner") << QPoint(1910, 16) << QPoint(1920 - 6 - 480, 22);
    QTest::newRow("top panel, left corner") << QPoint(5, 16) << QPoint(6, 22);
    QTest::newRow("bottom panel") << QPoint(1000, 1070) << QPoint(760, 1070 - 6 - 400);
    QTest::newRow("click below the available area") << QPoint(1000, 2000) << QPoint(760, 1080 - 6 - 400);
}

void PanelPlacementTest::panelStaysWholeOnTheScreen()
{
    QFETCH(QPoint, click);
    QFETCH(QPoint, position);
    QCOMPARE(panelPosition(QRect(0, 0, 1920, 1080), click, QSize(480, 400)), position);
}

QTEST_GUILESS_MAIN(PanelPlacementTest)
#include "tst_panelplacement.moc"
