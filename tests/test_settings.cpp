#include "settings/colortext.h"
#include "settings/settingsstore.h"
#include "support/fixture.h"

#include <QFile>
#include <QTest>

class TestSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { useTestSettingsLocation(); }
    void init() { Installation::removeSettings(); }

    void missingKeyCannotBeOpenedForReading()
    {
        SettingsStore store;
        QVERIFY(!store.openRead());
        QVERIFY(!QFile::exists(SettingsStore::location()));
        QCOMPARE(store.readText(QStringLiteral("path")), QString());
    }

    void openingForWritingCreatesTheKey()
    {
        {
            SettingsStore store;
            QVERIFY(store.openWrite());
            store.writeText(QStringLiteral("path"), QStringLiteral("C:\\Obravix"));
            store.writeBool(QStringLiteral("checkupdate"), true);
            store.writeBool(QStringLiteral("infupdate"), false);
        }
        SettingsStore store;
        QVERIFY(store.openRead());
        QCOMPARE(store.readText(QStringLiteral("path")), QStringLiteral("C:\\Obravix"));
        QCOMPARE(store.readBool(QStringLiteral("checkupdate")), std::optional<bool>(true));
        QCOMPARE(store.readBool(QStringLiteral("infupdate")), std::optional<bool>(false));
    }

    void missingOrMalformedValuesFallBack()
    {
        QFile f(SettingsStore::location());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[General]\npath=/x\ncheckupdate=sim\ninfupdate=7\ncolor1=azul\n");
        f.close();
        SettingsStore store;
        QVERIFY(store.openRead());
        QCOMPARE(store.readText(QStringLiteral("nothere")), QString());
        QCOMPARE(store.readBool(QStringLiteral("checkupdate"), false), false); // wrong type
        QCOMPARE(store.readBool(QStringLiteral("infupdate"), false), true);    // any non-zero
        QCOMPARE(store.readBool(QStringLiteral("missing"), true), true);
        QCOMPARE(store.readColor(QStringLiteral("color1")), std::nullopt);
        QCOMPARE(store.readColor(QStringLiteral("color2")), std::nullopt);
    }

    void garbageFileStillOpensWithDefaults()
    {
        QFile f(SettingsStore::location());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\x00\xff[[[=\n\x01garbage", 15));
        f.close();
        SettingsStore store;
        QVERIFY(store.openRead());
        QCOMPARE(store.readText(QStringLiteral("path")), QString());
        QCOMPARE(store.readBool(QStringLiteral("checkupdate"), false), false);
    }

    void installerKeepsTheUsersChoices()
    {
        QVERIFY(settings::install(QStringLiteral("/primeira")));
        {
            SettingsStore store;
            QVERIFY(store.openWrite());
            store.writeBool(QStringLiteral("checkupdate"), true);
            store.writeText(QStringLiteral("color1"), QStringLiteral("$001050CA"));
        }
        QVERIFY(settings::install(QStringLiteral("/segunda")));
        SettingsStore store;
        QVERIFY(store.openRead());
        QCOMPARE(store.readText(QStringLiteral("path")), QStringLiteral("/segunda"));
        QCOMPARE(store.readBool(QStringLiteral("checkupdate")), std::optional<bool>(true));
        QCOMPARE(store.readBool(QStringLiteral("infupdate")), std::optional<bool>(false));
        QCOMPARE(store.readText(QStringLiteral("color1")), QStringLiteral("$001050CA"));
        QCOMPARE(store.readText(QStringLiteral("color2")), QStringLiteral("$00AEAFAF"));
    }

    void outsideValuesHaveBuiltInDefaults()
    {
        SettingsStore store;
        QVERIFY(store.openWrite());
        store.writeText(QStringLiteral("SiteHost"), QStringLiteral("exemplo.test"));
        store.close();
        QCOMPARE(settings::outside(settings::Key::SiteHost), QStringLiteral("exemplo.test"));
        QCOMPARE(settings::outside(settings::Key::InstallerParameter),
                 QStringLiteral("/PASSWORD=kwo7"));
        QCOMPARE(settings::outside(settings::Key::PinterestGuid).size(), 14);
    }

    void colorText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("written");
        QTest::newRow("named") << "clSilver" << QColor(192, 192, 192) << "clSilver";
        QTest::newRow("named other case") << "CLWHITE" << QColor(255, 255, 255) << "clWhite";
        QTest::newRow("money green") << "clMoneyGreen" << QColor(192, 220, 192) << "clMoneyGreen";
        QTest::newRow("hex grey") << "$00CECECE" << QColor(206, 206, 206) << "$00CECECE";
        QTest::newRow("hex light blue") << "$00FFD5B9" << QColor(185, 213, 255) << "$00FFD5B9";
        QTest::newRow("hex orange") << "$001050CA" << QColor(202, 80, 16) << "$001050CA";
        QTest::newRow("hex lower case") << "$00aeafaf" << QColor(175, 175, 174) << "$00AEAFAF";
        QTest::newRow("decimal") << "13553358" << QColor(206, 206, 206) << "$00CECECE";
        QTest::newRow("decimal named") << "0" << QColor(0, 0, 0) << "clBlack";
    }

    void colorText()
    {
        QFETCH(QString, text);
        QFETCH(QColor, color);
        QFETCH(QString, written);
        QCOMPARE(colorFromText(text), std::optional<QColor>(color));
        QCOMPARE(colorToText(color), written);
        QCOMPARE(colorFromText(colorToText(color)), std::optional<QColor>(color));
    }

    void colorTextRejectsGarbage_data()
    {
        QTest::addColumn<QString>("text");
        for (const char* t : {"", "azul", "$", "$GG0000", "$FF000000", "-5", "clNada", "12abc"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }

    void colorTextRejectsGarbage()
    {
        QFETCH(QString, text);
        QCOMPARE(colorFromText(text), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
