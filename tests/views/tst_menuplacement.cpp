/*
 * Checks menuPosition against a table of a button, a menu size, a screen and the expected top-left
 * corner. The menu goes under the button while it fits, otherwise above it, and is held within the
 * screen.
 */
#include "views/MenuPlacement.h"

#include <QtTest>

class MenuPlacementTest : public QObject
{
    Q_OBJECT

private slots:
    void menuOpensBesideItsButton_data();
    void menuOpensBesideItsButton();
};

void MenuPlacementTest::menuOpensBesideItsButton_data()
{
    QTest::addColumn<QRect>("button");
    QTest::addColumn<QSize>("menu");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("expected");
    const QRect screen(0, 0, 1920, 1080);
    const QSize menu(200, 150);
    QTest::newRow("room below") << QRect(1400, 400, 30, 26) << menu << screen << QPoint(1400, 426);
    // The button's lower edge is 904 + 26 = 930, and 930 + 150 = 1080 just fits; one pixel lower,
    // the next row flips to 905 - 150 = 755.
    QTest::newRow("just room below") << QRect(1400, 904, 30, 26) << menu << screen << QPoint(1400, 930);
    QTest::newRow("a panel over a bottom status area")
        << QRect(1400, 905, 30, 26) << menu << screen << QPoint(1400, 755);
    QTest::newRow("at the right edge") << QRect(1880, 400, 30, 26) << menu << screen << QPoint(1720, 426);
    QTest::newRow("a second screen on the left")
        << QRect(-300, 400, 30, 26) << menu << QRect(-1280, 0, 1280, 1024) << QPoint(-300, 426);
    // Below needs 1136 and above would start at -990, so the top is held at 0.
    QTest::newRow("no room either way") << QRect(1400, 60, 30, 26) << QSize(200, 1050) << screen << QPoint(1400, 0);
}

void MenuPlacementTest::menuOpensBesideItsButton()
{
    QFETCH(QRect, button);
    QFETCH(QSize, menu);
    QFETCH(QRect, screen);
    QFETCH(QPoint, expected);
    QCOMPARE(menuPosition(button, menu, screen), expected);
}

QTEST_APPLESS_MAIN(MenuPlacementTest)
#include "tst_menuplacement.moc"
