#include "views/Symbols.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

// The panel's symbols are all the program's own: drawn in the colour asked for whatever icon theme the
// desktop has, filling the pixels they are shown on at every scale, with lines laid on whole pixels.
class SymbolsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void drawnInTheirColorAtEveryScale_data();
    void drawnInTheirColorAtEveryScale();
    void disabledSymbolsFade();
    void paintedOnAScaledWidget_data();
    void paintedOnAScaledWidget();

private:
    QTemporaryDir m_themes;
};

namespace {

const QColor tint(0x1d, 0x1d, 0x1f);

QImage drawn(Symbol symbol, int logicalSize, double scale, QIcon::Mode mode = QIcon::Normal)
{
    return symbolIcon(symbol, tint)
        .pixmap(QSize(logicalSize, logicalSize), scale, mode)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

void SymbolsTest::initTestCase()
{
    // An icon theme with full-colour pictures under the names desktops give these symbols: none of them
    // may show.
    const QString folder = m_themes.path() + QStringLiteral("/loud/16x16/actions");
    QVERIFY(QDir().mkpath(folder));
    QFile index(m_themes.path() + QStringLiteral("/loud/index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=loud\nDirectories=16x16/actions\n[16x16/actions]\nSize=16\nType=Fixed\n");
    index.close();
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    for (const char *name : {"view-refresh", "external-link", "view-more-horizontal", "appointment-soon", "go-last"})
        QVERIFY(red.save(folder + u'/' + QLatin1String(name) + QStringLiteral(".png")));
    QIcon::setThemeSearchPaths({m_themes.path()});
    QIcon::setThemeName(QStringLiteral("loud"));
    QVERIFY(!QIcon::fromTheme(QStringLiteral("view-refresh")).isNull());
}

void SymbolsTest::drawnInTheirColorAtEveryScale_data()
{
    QTest::addColumn<Symbol>("symbol");
    QTest::addColumn<double>("scale");

    const QList<std::pair<const char *, Symbol>> symbols{{"refresh", Symbol::Refresh},
                                                         {"open external", Symbol::OpenExternal},
                                                         {"more", Symbol::More},
                                                         {"clock", Symbol::Clock},
                                                         {"arrow to line", Symbol::ArrowToLine}};
    for (const auto &[name, symbol] : symbols) {
        for (double scale : {1.0, 1.25, 1.5, 2.0})
            QTest::addRow("%s, %d %%", name, int(scale * 100)) << symbol << scale;
    }
}

void SymbolsTest::drawnInTheirColorAtEveryScale()
{
    QFETCH(Symbol, symbol);
    QFETCH(double, scale);
    const QImage image = drawn(symbol, 16, scale);
    QCOMPARE(image.size(), QSize(16, 16) * scale);
    int solid = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            // An edge's colour is read back from the alpha it was stored with, a little off.
            const int off = std::max({std::abs(qRed(pixel) - tint.red()), std::abs(qGreen(pixel) - tint.green()),
                                      std::abs(qBlue(pixel) - tint.blue())});
            QVERIFY2(off <= 255 / qAlpha(pixel) + 1, qPrintable(QString::number(pixel, 16)));
            solid += qAlpha(pixel) >= 240;
        }
    }
    // Resampled from another size, a thin line would nowhere cover its pixels (nearly) fully.
    QVERIFY2(solid >= 3, qPrintable(QString::number(solid)));
}

void SymbolsTest::disabledSymbolsFade()
{
    const QImage normal = drawn(Symbol::Refresh, 16, 1);
    const QImage disabled = drawn(Symbol::Refresh, 16, 1, QIcon::Disabled);
    int strongest = 0;
    for (int y = 0; y < disabled.height(); ++y) {
        for (int x = 0; x < disabled.width(); ++x)
            strongest = std::max(strongest, qAlpha(disabled.pixel(x, y)));
    }
    QVERIFY(strongest > 0);
    QVERIFY(strongest < 128);
    QVERIFY(normal != disabled);
}

void SymbolsTest::paintedOnAScaledWidget_data()
{
    QTest::addColumn<double>("scale");
    for (double scale : {1.0, 1.25, 1.5, 2.0})
        QTest::addRow("%d %%", int(scale * 100)) << scale;
}

void SymbolsTest::paintedOnAScaledWidget()
{
    // As the panel's name row paints its clock: into a square of the text's height, on the window's
    // pixels. The bar of the arrow to the line stands on whole pixels: a column fully covered.
    QFETCH(double, scale);
    QImage canvas(QSize(18, 18) * scale, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(scale);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    symbolIcon(Symbol::ArrowToLine, tint).paint(&painter, QRect(1, 1, 16, 16));
    painter.end();
    int fullColumns = 0;
    for (int x = 0; x < canvas.width(); ++x) {
        int covered = 0;
        for (int y = 0; y < canvas.height(); ++y)
            covered += qAlpha(canvas.pixel(x, y)) == 255;
        fullColumns += covered >= canvas.height() / 2;
    }
    QVERIFY(fullColumns >= 1);
}

QTEST_MAIN(SymbolsTest)
#include "tst_symbols.moc"
