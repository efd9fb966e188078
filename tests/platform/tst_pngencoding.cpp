/*
 * Encodes images with pngEncoded(), decodes the result with Qt's PNG reader and compares the
 * pixels. Both images are converted to ARGB32 first, so the encoder may store another format than
 * the source's as long as no colour or alpha value changes.
 */
#include "platform/statusitem/PngEncoding.h"

#include <QtTest>

#include <QImage>

namespace {

// Every colour and alpha value turns up, so a swapped channel or a lost bit shows.
QImage everyValue(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Counts the pixels row by row. The factors are odd, so over 256 pixels in a row each
            // channel takes each value from 0 to 255 once; pixel 1 gives 7, 13, 29, 37. Smaller
            // images show only a part of them.
            const int i = y * width + x;
            image.setPixel(x, y, qRgba(i * 7 % 256, i * 13 % 256, i * 29 % 256, i * 37 % 256));
        }
    return image.convertToFormat(format);
}

} // namespace

class PngEncodingTest : public QObject
{
    Q_OBJECT

private slots:
    void decodesToTheSamePixels_data();
    void decodesToTheSamePixels();
    void nullImageGivesNothing();
};

void PngEncodingTest::decodesToTheSamePixels_data()
{
    QTest::addColumn<QImage>("image");
    QImage opaque(1, 1, QImage::Format_RGB32);
    opaque.fill(QColor(12, 34, 56));
    QTest::newRow("one opaque pixel") << opaque;
    QTest::newRow("odd width, any alpha") << everyValue(7, 3, QImage::Format_ARGB32);
    QTest::newRow("premultiplied, as icons are drawn") << everyValue(22, 22, QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("grey") << everyValue(5, 4, QImage::Format_Grayscale8);
    // 256 * 256 pixels of 4 bytes are 262144 bytes, while a stored deflate block holds at most
    // 65535.
    QTest::newRow("larger than one deflate block") << everyValue(256, 256, QImage::Format_ARGB32);
}

void PngEncodingTest::decodesToTheSamePixels()
{
    QFETCH(QImage, image);
    const QByteArray png = pngEncoded(image);
    QImage decoded;
    // libpng refuses a chunk whose checksum does not match.
    QVERIFY(decoded.loadFromData(png, "PNG"));
    QCOMPARE(decoded.size(), image.size());
    QCOMPARE(decoded.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32));
}

void PngEncodingTest::nullImageGivesNothing()
{
    // An image without pixels has no valid PNG form, so empty bytes stand for it.
    QVERIFY(pngEncoded(QImage()).isEmpty());
}

QTEST_GUILESS_MAIN(PngEncodingTest)
#include "tst_pngencoding.moc"
