/*
 * Round-trips settings through XSettingsWriter and parseXSettings, then feeds the parser blobs
 * damaged at chosen offsets. QtTest runs a test slot once for each row its _data partner adds.
 * Apart from the empty row, the damaged blobs start from one well-formed blob and differ from it
 * in a single respect. The expected answer there is an empty optional, not a shortened list of
 * settings.
 */
#include "platform/look/XSettingsBlob.h"
#include "support/XSettingsWriter.h"

#include <QColor>
#include <QtTest>

// The settings blob a settings daemon publishes, read back as written, and blobs that are cut short or
// claim more than they hold read as nothing instead of reading past their end.
class XSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void readsWhatADaemonWrites_data();
    void readsWhatADaemonWrites();
    void damagedBlobs_data();
    void damagedBlobs();
};

using Settings = QList<std::pair<QByteArray, QVariant>>;

void XSettingsTest::readsWhatADaemonWrites_data()
{
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<Settings>("settings");

    const Settings xfce{{"Net/ThemeName", QStringLiteral("Greybird-dark")},
                        {"Net/IconThemeName", QStringLiteral("elementary-xfce-dark")},
                        {"Xft/DPI", 98304},
                        {"Gtk/CursorThemeSize", 24},
                        {"Gtk/ColorScheme", QString()}};
    QTest::newRow("Xfce's, least significant byte first") << false << xfce;
    QTest::newRow("most significant byte first") << true << xfce;
    // Four different channel values make a swapped pair show up, and the negative number fails if
    // integers are read as unsigned.
    QTest::newRow("a colour and a negative number")
        << false << Settings{{"Net/FallbackColor", QColor(0x12, 0x34, 0x56, 0x78)}, {"Net/DoubleClickTime", -400}};
    // Names and texts are padded to four bytes. Name lengths 1 to 5 need 3, 2, 1, 0 and 3 bytes of
    // padding. The last text has two characters but six bytes in UTF-8, so a length taken in
    // characters would cut it.
    QTest::newRow("names and texts of every length to pad") << false
                                                            << Settings{{"A", QStringLiteral("1")},
                                                                        {"AB", QStringLiteral("12")},
                                                                        {"ABC", QStringLiteral("123")},
                                                                        {"ABCD", QStringLiteral("1234")},
                                                                        {"ABCDE", QStringLiteral("深色")}};
    QTest::newRow("none") << false << Settings{};
}

void XSettingsTest::readsWhatADaemonWrites()
{
    QFETCH(bool, bigEndian);
    QFETCH(Settings, settings);
    const std::optional<XSettings> read = parseXSettings(XSettingsWriter(bigEndian).blob(settings, 7));
    QVERIFY(read);
    // The loop below looks up only the expected names, so an extra setting would go unnoticed
    // without this.
    QCOMPARE(read->size(), settings.size());
    for (const auto &[name, value] : settings)
        QCOMPARE(read->value(name), value);
}

void XSettingsTest::damagedBlobs_data()
{
    QTest::addColumn<QByteArray>("blob");

    // The offsets below follow from this one setting: 12 bytes of header with the count at 8, the
    // type at 12, the name length at 14, the 13-byte name at 16 padded to 32, a serial at 32, the
    // text length at 36 and 12 bytes of text at 40, which makes 52.
    const QByteArray whole = XSettingsWriter().blob({{"Net/ThemeName", QStringLiteral("Adwaita-dark")}});
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("header only, cut") << whole.first(7);
    QTest::newRow("cut in the name") << whole.first(18);
    QTest::newRow("cut in the value") << whole.chopped(4);
    QTest::newRow("a byte short") << whole.chopped(1);
    QTest::newRow("unknown byte order") << QByteArray(whole).replace(0, 1, "\x02");
    QByteArray moreSettings = whole;
    moreSettings[8] = 2;
    QTest::newRow("claims a setting more") << moreSettings;
    QByteArray countBeyondAll = whole;
    // Read as a signed 32-bit number this count is -1, so a test for too large a count alone would
    // miss it.
    countBeyondAll.replace(8, 4, "\xff\xff\xff\xff");
    QTest::newRow("claims four thousand million settings") << countBeyondAll;
    QByteArray longName = whole;
    longName.replace(14, 2, "\xff\xff");
    QTest::newRow("a name longer than the blob") << longName;
    QByteArray longText = whole;
    longText.replace(36, 4, "\xff\xff\xff\xff");
    QTest::newRow("a text longer than the blob") << longText;
    QByteArray unknownType = whole;
    unknownType[12] = 3;
    QTest::newRow("a value of unknown type") << unknownType;
}

void XSettingsTest::damagedBlobs()
{
    QFETCH(QByteArray, blob);
    QVERIFY(!parseXSettings(blob));
}

QTEST_GUILESS_MAIN(XSettingsTest)
#include "tst_xsettings.moc"
