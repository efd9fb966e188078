#include "app/PanelWindow.h"
#include "store/AttendanceStore.h"
#include "support/StandinProcess.h"
#include "support/TestEnvironment.h"
#include "views/AttendanceMenuView.h"
#include "views/DashboardWidgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The panel follows the desktop's text size, as the platform theme sets the application font, while it is
// open: every text grows with it, the panel with its texts, and nothing is cut. At the size the panel was
// drawn for (Qt's default, 9 pt) its pixels are its points.
class TextSizeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void atTheDefaultSize_data();
    void atTheDefaultSize();
    void growsWithTheDesktopsText_data();
    void growsWithTheDesktopsText();

private:
    std::unique_ptr<AttendanceStore> store(bool signedIn);

    TestEnvironment m_environment;
    StandinProcess m_standin;
    QFont m_defaultFont;
};

namespace {

// The widgets of the panel that show text, in the order they were made.
QList<QWidget *> texts(QWidget &view)
{
    QList<QWidget *> found;
    for (QWidget *widget : view.findChildren<QWidget *>()) {
        if (widget->isVisible() && (qobject_cast<QLabel *>(widget) || qobject_cast<QAbstractButton *>(widget) ||
                                    qobject_cast<QLineEdit *>(widget)))
            found << widget;
    }
    return found;
}

int pixels(const QWidget *widget)
{
    return QFontInfo(widget->font()).pixelSize();
}

AttendanceMenuView *view(PanelWindow &panel)
{
    return panel.findChild<AttendanceMenuView *>();
}

// The font of the more-actions menu, as its button opens it.
int menuPixels(AttendanceMenuView &view)
{
    view.findChild<QToolButton *>("moreActions")->click();
    auto *menu = view.findChild<QMenu *>("moreMenu");
    menu->close();
    return pixels(menu);
}

// Sets the application's font as a platform theme does, and waits for the open panel to be made again.
bool setTextSize(PanelWindow &panel, const QFont &font)
{
    const QPointer<AttendanceMenuView> before = view(panel);
    QApplication::setFont(font);
    return QTest::qWaitFor([&] { return !before && view(panel) && view(panel)->isVisible(); });
}

// Whether each text has the room its text needs, and each part lies within the part that holds it.
void verifyNothingCut(QWidget &view)
{
    for (QWidget *widget : view.findChildren<QWidget *>()) {
        if (!widget->isVisible())
            continue;
        const QString name = QStringLiteral("%1 %2").arg(widget->metaObject()->className(), widget->objectName());
        QVERIFY2(widget->parentWidget()->rect().contains(widget->geometry()), qPrintable(name + " sticks out"));
        const auto *label = qobject_cast<QLabel *>(widget);
        if (qobject_cast<ElidedLabel *>(widget)) {
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
                     qPrintable(name + " is elided"));
            QVERIFY2(label->sizeHint().height() <= label->height(), qPrintable(name + " is cut"));
        } else if (label && label->wordWrap()) {
            QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(name + " is cut"));
        } else if (label || qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLineEdit *>(widget)) {
            const QSize needed = widget->sizeHint();
            QVERIFY2(needed.width() <= widget->width() && needed.height() <= widget->height(),
                     qPrintable(name + " is cut"));
        }
    }
}

} // namespace

void TextSizeTest::initTestCase()
{
    m_environment.writeSettings(
        {{"dyx.service.host", m_standin.host()}, {"dyx.service.caCertificates", m_standin.caPath()}});
    m_defaultFont = QApplication::font();
    QCOMPARE(m_defaultFont.pointSizeF(), 9.0);
}

void TextSizeTest::cleanup()
{
    QApplication::setFont(m_defaultFont);
}

std::unique_ptr<AttendanceStore> TextSizeTest::store(bool signedIn)
{
    if (!signedIn)
        return std::make_unique<AttendanceStore>(m_environment.shared(), false);
    auto store = std::make_unique<AttendanceStore>(m_environment.shared(), false, QStringLiteral("tok"));
    store->setClock([] { return QDateTime::fromString(QStringLiteral("2024-05-06T08:00:00Z"), Qt::ISODate); });
    // The day's record, then a failed refresh: the error line shows under the card.
    m_standin.setScript({{200, testData(QStringLiteral("attendance-at-work.json"))}, {500, {}}});
    [[maybe_unused]] auto first = store->refresh();
    if (!QTest::qWaitFor([&] { return store->day().has_value(); }))
        qWarning("no record arrived");
    [[maybe_unused]] auto second = store->refresh();
    if (!QTest::qWaitFor([&] { return !store->message().isEmpty(); }))
        qWarning("the refresh did not fail");
    return store;
}

void TextSizeTest::atTheDefaultSize_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QList<int>>("pixelSizes");

    QTest::newRow("signed out") << false << 380 << QStringList{"refreshButton", "accountField"} << QList<int>{12, 12};
    QTest::newRow("signed in") << true << 480
                               << QStringList{"syncStatus", "cardDate", "badge", "firstPunch", "errorLine"}
                               << QList<int>{11, 14, 11, 16, 10};
}

void TextSizeTest::atTheDefaultSize()
{
    QFETCH(bool, signedIn);
    QFETCH(int, width);
    QFETCH(QStringList, parts);
    QFETCH(QList<int>, pixelSizes);
    const auto attendance = store(signedIn);
    PanelWindow panel(*attendance);
    panel.popUpAwayFromItem();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCOMPARE(view(panel)->width(), width);
    for (qsizetype i = 0; i < parts.size(); ++i)
        QCOMPARE(pixels(view(panel)->findChild<QWidget *>(parts[i])), pixelSizes[i]);
    QCOMPARE(menuPixels(*view(panel)), 12);
    if (signedIn)
        QCOMPARE(view(panel)->findChild<QWidget *>("timeline")->height(), 48);
}

void TextSizeTest::growsWithTheDesktopsText_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<double>("pointSize");
    QTest::addColumn<int>("pixelSize"); // a font set in pixels, when above 0
    QTest::addColumn<bool>("scrolls");  // the panel is taller than the screen

    QTest::newRow("signed out, 16 pt") << false << 16.0 << 0 << false;
    QTest::newRow("signed in, 12 pt") << true << 12.0 << 0 << false;
    QTest::newRow("signed in, 16 pt") << true << 16.0 << 0 << false;
    QTest::newRow("signed in, 18 px") << true << 0.0 << 18 << false;
    QTest::newRow("signed in, 26 pt") << true << 26.0 << 0 << true;
}

void TextSizeTest::growsWithTheDesktopsText()
{
    QFETCH(bool, signedIn);
    QFETCH(double, pointSize);
    QFETCH(int, pixelSize);
    QFETCH(bool, scrolls);
    const auto attendance = store(signedIn);
    PanelWindow panel(*attendance);
    panel.popUpAwayFromItem();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    const QSize defaultSize = panel.size();
    QList<int> defaultPixels;
    for (QWidget *text : texts(*view(panel)))
        defaultPixels << pixels(text);
    const int defaultMenuPixels = menuPixels(*view(panel));

    QFont larger = m_defaultFont;
    if (pixelSize > 0)
        larger.setPixelSize(pixelSize);
    else
        larger.setPointSizeF(pointSize);
    QVERIFY(setTextSize(panel, larger));
    const double ratio = pixelSize > 0 ? pixelSize / 12.0 : pointSize / 9;
    const QList<QWidget *> grown = texts(*view(panel));
    QCOMPARE(grown.size(), defaultPixels.size());
    for (qsizetype i = 0; i < grown.size(); ++i) {
        const QString name = QStringLiteral("%1 %2").arg(grown[i]->metaObject()->className(), grown[i]->objectName());
        QVERIFY2(qAbs(pixels(grown[i]) - defaultPixels[i] * ratio) <= 1, qPrintable(name));
    }
    QVERIFY(qAbs(menuPixels(*view(panel)) - defaultMenuPixels * ratio) <= 1);
    QCOMPARE(view(panel)->width(), qRound((signedIn ? 480 : 380) * ratio));
    if (signedIn)
        QCOMPARE(view(panel)->findChild<QWidget *>("timeline")->height(), qRound(48 * ratio));
    verifyNothingCut(*view(panel));
    // The window has the size its content asks for, all of it the panel's, up to the screen's: then the
    // content scrolls, its scroll bar beside it.
    QTRY_COMPARE(panel.size(), panel.sizeHint());
    QVERIFY(panel.screen()->availableGeometry().contains(panel.geometry()));
    const auto *scrollArea = panel.findChild<QScrollArea *>();
    QCOMPARE(scrollArea != nullptr, scrolls);
    if (scrolls) {
        QCOMPARE(panel.width(), view(panel)->width() + scrollArea->verticalScrollBar()->width());
    } else {
        QCOMPARE(view(panel)->geometry(), panel.rect());
        QCOMPARE(view(panel)->height(), view(panel)->sizeHint().height());
        QVERIFY(panel.height() > defaultSize.height() * (1 + (ratio - 1) / 2));
    }

    // And back as it was.
    QVERIFY(setTextSize(panel, m_defaultFont));
    QTRY_COMPARE(panel.size(), defaultSize);
}

QTEST_MAIN(TextSizeTest)
#include "tst_textsize.moc"
