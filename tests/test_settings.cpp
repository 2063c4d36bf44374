/*
 * Tests the settings store, its installer and the colour text format, on the registry under
 * Windows and on an INI file elsewhere. Each case starts with nothing stored, then writes values
 * the way the installation or another program would, through the raw helpers or the store itself.
 * It then checks what the store reads back, including the fallbacks for missing and malformed
 * values. The helpers and every case work on the key that SettingsStore::registryKey() returns,
 * which the test-case setup points at a location of the tests' own.
 */
#include "settings/colortext.h"
#include "settings/settingsstore.h"
#include "support/fixture.h"

#include <QFile>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>

namespace {

// The test's key as the installation or another program would write it.
bool setRaw(const wchar_t* name, DWORD type, const void* data, DWORD size)
{
    // RegCreateKeyExW opens the key, creating it and any missing parents first, so a raw value can
    // be written before the store has ever made the key.
    HKEY key = nullptr;
    const std::wstring path = SettingsStore::registryKey().toStdWString();
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const bool ok =
        RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

bool setDword(const wchar_t* name, DWORD value)
{
    return setRaw(name, REG_DWORD, &value, sizeof value);
}

bool setString(const wchar_t* name, const std::wstring& value, DWORD type = REG_SZ)
{
    // The size is in bytes and counts the terminating null. For example, "sim" gives (3 + 1) * 2 =
    // 8 bytes, with wchar_t two bytes wide on Windows.
    return setRaw(name, type, value.c_str(), DWORD((value.size() + 1) * sizeof(wchar_t)));
}

// The type of a value as the registry holds it; REG_NONE when missing.
DWORD rawType(const wchar_t* name)
{
    DWORD type = REG_NONE;
    const std::wstring path = SettingsStore::registryKey().toStdWString();
    // With null data and size pointers, only the type is fetched. RRF_RT_ANY accepts every type,
    // and RRF_NOEXPAND makes a REG_EXPAND_SZ value report its own type rather than being expanded.
    if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &type,
                     nullptr, nullptr) != ERROR_SUCCESS)
        return REG_NONE;
    return type;
}

bool keyExists()
{
    HKEY key = nullptr;
    const std::wstring path = SettingsStore::registryKey().toStdWString();
    // Only read access is asked for, so checking the key neither creates it nor changes it.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

} // namespace
#endif

class TestSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { useTestSettingsLocation(); }
    // Runs before each case, so no value written by one case is seen by the next.
    void init() { Installation::removeSettings(); }

    void missingKeyCannotBeOpenedForReading()
    {
        SettingsStore store;
        // Opening for reading must fail on a missing key and must not create it, as the next check
        // shows.
        QVERIFY(!store.openRead());
#ifdef Q_OS_WIN
        QVERIFY(!keyExists());
#else
        QVERIFY(!QFile::exists(SettingsStore::location()));
#endif
        // A store that failed to open still answers reads, with an empty text.
        QCOMPARE(store.readText(QStringLiteral("path")), QString());
    }

    // The inner block ends the writing store before a second store opens the same key for reading.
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
        // Without a default, readBool returns an optional, so both a true and a false that were
        // really stored can be told apart from a missing value.
        QCOMPARE(store.readBool(QStringLiteral("checkupdate")), std::optional<bool>(true));
        QCOMPARE(store.readBool(QStringLiteral("infupdate")), std::optional<bool>(false));
    }

#ifndef Q_OS_WIN
    // The settings file outside Windows, as another program may leave it.
    void missingOrMalformedValuesFallBack()
    {
        QFile f(SettingsStore::location());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The values come under the [General] section. "sim" is not a number, so it falls back to
        // the default. "7" is non-zero, so it reads as true. "azul" is no colour text, so
        // readColor gives nullopt, the same as for the absent color2.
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
        // The explicit length of 15 keeps the leading NUL byte; without it, the array would stop
        // at that byte and be empty.
        f.write(QByteArray("\x00\xff[[[=\n\x01garbage", 15));
        f.close();
        SettingsStore store;
        // Unreadable content still opens, and every read falls back to its default.
        QVERIFY(store.openRead());
        QCOMPARE(store.readText(QStringLiteral("path")), QString());
        QCOMPARE(store.readBool(QStringLiteral("checkupdate"), false), false);
    }
#else
    // The key as the installation writes it: texts as REG_SZ (or REG_EXPAND_SZ,
    // read as it is, unexpanded), booleans as DWORDs, any non-zero one true.
    void readsTheValuesTheInstallationWrites()
    {
        QVERIFY(setString(L"path", L"C:\\Program Files\\Obravix"));
        QVERIFY(setString(L"color1", L"clSilver"));
        QVERIFY(setString(L"color2", L"%OBRAVIX%\\x", REG_EXPAND_SZ));
        QVERIFY(setDword(L"checkupdate", 1));
        QVERIFY(setDword(L"infupdate", 7));
        SettingsStore store;
        QVERIFY(store.openRead());
        QCOMPARE(store.readText(settings::Key::Path), QStringLiteral("C:\\Program Files\\Obravix"));
        // clSilver is a named colour and reads as (192, 192, 192), as in the colorText rows.
        QCOMPARE(store.readColor(settings::Key::Color1),
                 std::optional<QColor>(QColor(192, 192, 192)));
        QCOMPARE(store.readText(settings::Key::Color2), QStringLiteral("%OBRAVIX%\\x"));
        QCOMPARE(store.readBool(QStringLiteral("checkupdate")), std::optional<bool>(true));
        QCOMPARE(store.readBool(QStringLiteral("infupdate")), std::optional<bool>(true));
    }

    void valuesOfOtherTypesFallBack()
    {
        const char bytes[] = {'\x01', '\x00', '\xff'};
        QVERIFY(setString(L"checkupdate", L"sim"));
        // A REG_BINARY value falls back to the default even though its first byte is non-zero,
        // unlike the DWORD 7 in the test above.
        QVERIFY(setRaw(L"infupdate", REG_BINARY, bytes, sizeof bytes));
        SettingsStore store;
        QVERIFY(store.openRead());
        QCOMPARE(store.readBool(QStringLiteral("checkupdate"), false), false);
        QCOMPARE(store.readBool(QStringLiteral("infupdate"), false), false);
        QCOMPARE(store.readBool(QStringLiteral("missing"), true), true);
    }

    // What the program writes is what it would read from the installation.
    void writesDwordsAndStrings()
    {
        {
            SettingsStore store;
            QVERIFY(store.openWrite());
            store.writeBool(settings::Key::CheckUpdate, true);
            store.writeText(settings::Key::Color1, QStringLiteral("$00FFD5B9"));
        }
        // install runs after the program's own writes and fills in the values the program left
        // out, so all five values can have their types checked.
        QVERIFY(settings::install(QStringLiteral("C:\\Obravix")));
        QCOMPARE(rawType(L"checkupdate"), DWORD(REG_DWORD));
        QCOMPARE(rawType(L"infupdate"), DWORD(REG_DWORD));
        QCOMPARE(rawType(L"path"), DWORD(REG_SZ));
        QCOMPARE(rawType(L"color1"), DWORD(REG_SZ));
        QCOMPARE(rawType(L"color2"), DWORD(REG_SZ));
    }

    // Each test has a key of its own; the program's own is the installer's.
    void keyIsTheTestsOwn()
    {
        QVERIFY(
            SettingsStore::registryKey().startsWith(QStringLiteral("SOFTWARE\\Obravix tests\\")));
        QCOMPARE(SettingsStore::location(),
                 QStringLiteral("HKEY_CURRENT_USER\\") + SettingsStore::registryKey());
        const QByteArray ours = qgetenv("OBRAVIX_SETTINGS_KEY");
        // The variable is cleared only while the program's own key is fetched, and it is put back
        // before the comparison so that a failing check leaves later cases on the tests' key.
        qunsetenv("OBRAVIX_SETTINGS_KEY");
        const QString program = SettingsStore::registryKey();
        qputenv("OBRAVIX_SETTINGS_KEY", ours);
        QCOMPARE(program, QStringLiteral("SOFTWARE\\Obravix\\Dararozuru Obravix"));
    }

    void removingTheKeyLeavesNothing()
    {
        QVERIFY(settings::install(QStringLiteral("C:\\Obravix")));
        QVERIFY(keyExists());
        QVERIFY(SettingsStore::removeKey());
        QVERIFY(!keyExists());
        // Removing a key that is already gone still reports success.
        QVERIFY(SettingsStore::removeKey());
    }
#endif

    void installerKeepsTheUsersChoices()
    {
        QVERIFY(settings::install(QStringLiteral("/primeira")));
        {
            SettingsStore store;
            QVERIFY(store.openWrite());
            store.writeBool(QStringLiteral("checkupdate"), true);
            store.writeText(QStringLiteral("color1"), QStringLiteral("$001050CA"));
        }
        // The second install replaces path but keeps checkupdate and color1 as the user wrote
        // them. infupdate and color2 keep the values the first install wrote.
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
        // close() is called explicitly because the store is still in scope, and outside() must see
        // the written value.
        store.close();
        QCOMPARE(settings::outside(settings::Key::SiteHost), QStringLiteral("exemplo.test"));
        // Keys never written come from built-in defaults. The Pinterest one has 14 characters, the
        // length of the fallback guid in the share tests.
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
        // The hex text is read as $00BBGGRR. For example, $00FFD5B9 gives blue FF, green D5 and
        // red B9, so the colour is (185, 213, 255).
        QTest::newRow("hex light blue") << "$00FFD5B9" << QColor(185, 213, 255) << "$00FFD5B9";
        QTest::newRow("hex orange") << "$001050CA" << QColor(202, 80, 16) << "$001050CA";
        // Here AE is blue and AF is green and red, giving (175, 175, 174). Written back, the text
        // is upper case.
        QTest::newRow("hex lower case") << "$00aeafaf" << QColor(175, 175, 174) << "$00AEAFAF";
        // 13553358 is 0xCECECE, so it gives the same grey as the hex row and is written back in
        // hex.
        QTest::newRow("decimal") << "13553358" << QColor(206, 206, 206) << "$00CECECE";
        // When a written colour matches a named colour, the name is written instead of hex, as
        // with 0 becoming clBlack.
        QTest::newRow("decimal named") << "0" << QColor(0, 0, 0) << "clBlack";
    }

    void colorText()
    {
        QFETCH(QString, text);
        QFETCH(QColor, color);
        QFETCH(QString, written);
        QCOMPARE(colorFromText(text), std::optional<QColor>(color));
        QCOMPARE(colorToText(color), written);
        // The round trip checks that every text colorToText writes reads back as the same colour.
        QCOMPARE(colorFromText(colorToText(color)), std::optional<QColor>(color));
    }

    void colorTextRejectsGarbage_data()
    {
        QTest::addColumn<QString>("text");
        // The rows cover a bare "$", non-hex digits, a non-zero high byte, a negative number, an
        // unknown name and trailing letters after digits.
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
