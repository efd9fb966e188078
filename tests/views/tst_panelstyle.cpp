#include "config.h"
#include "views/PanelStyle.h"

#include <QApplication>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>

// The panel's Chinese comes from the faces the program carries (its own words, and the everyday
// characters of names), even where fontconfig would pick Japanese forms for Han (a language other than
// Chinese); Latin and digits keep the desktop's family, and rarer Chinese (a name, as the service spells
// it) still shows.
class PanelStyleTest : public QObject
{
    Q_OBJECT

public:
    static void initMain() { qputenv("FC_LANG", "ja"); }

private slots:
    void textTakesItsFace_data();
    void textTakesItsFace();
    void otherChineseStillShows();
};

namespace {

const QString carried = QStringLiteral(DYX_PANEL_FONT_FAMILY);
const QString everyday = QStringLiteral(DYX_EVERYDAY_FONT_FAMILY);

QList<QGlyphRun> glyphRuns(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns();
}

} // namespace

void PanelStyleTest::textTakesItsFace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QFont::Weight>("weight");
    QTest::addColumn<QString>("family"); // empty: the desktop's
    QTest::addColumn<QString>("style");

    QTest::newRow("own words") << "考勤已打卡" << QFont::Normal << carried << "Regular";
    QTest::newRow("own words, semibold") << "今日无法达成" << QFont::DemiBold << carried << "Bold";
    QTest::newRow("own words, bold") << "登录" << QFont::Bold << carried << "Bold";
    QTest::newRow("a name, semibold") << "林晓雨" << QFont::DemiBold << everyday << "Bold";
    QTest::newRow("a message's word") << "繁忙" << QFont::Normal << everyday << "Regular";
    QTest::newRow("digits and Latin") << "2026-12-17 7.5h" << QFont::DemiBold << QString() << "Bold";
}

void PanelStyleTest::textTakesItsFace()
{
    QFETCH(QString, text);
    QFETCH(QFont::Weight, weight);
    QFETCH(QString, family);
    QFETCH(QString, style);

    const QFont font = PanelStyle::font(13, weight);
    const QList<QGlyphRun> runs = glyphRuns(text, font);
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs[0].rawFont().familyName(), family.isEmpty() ? QFontInfo(QApplication::font()).family() : family);
    QCOMPARE(runs[0].rawFont().styleName(), style);
    QCOMPARE(runs[0].glyphIndexes().size(), text.size());
    QVERIFY(!runs[0].glyphIndexes().contains(0));
}

void PanelStyleTest::otherChineseStillShows()
{
    // Neither is among GB 2312's everyday characters.
    const QList<QGlyphRun> runs = glyphRuns(QStringLiteral("喆堃"), PanelStyle::font(13, QFont::DemiBold));
    QCOMPARE(runs.size(), 1);
    QVERIFY(!QStringList({carried, everyday}).contains(runs[0].rawFont().familyName()));
    QCOMPARE(runs[0].glyphIndexes().size(), 2);
    QVERIFY(!runs[0].glyphIndexes().contains(0));
}

QTEST_MAIN(PanelStyleTest)
#include "tst_panelstyle.moc"
