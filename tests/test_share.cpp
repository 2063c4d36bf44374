// Copy and share from the entry panel: the clipboard texts, the share panel
// and the four links, compared with addresses written out in full.

#include "data/dataset.h"
#include "data/dictionary.h"
#include "mainwindow/mainwindow.h"
#include "platform/scriptedplatform.h"
#include "settings/settingsstore.h"
#include "share/sharelinks.h"
#include "support/fixture.h"
#include "support/program.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

using Kind = platform::ScriptedPlatform::Kind;
namespace {

// An entry with accents, blanks, an ampersand and a trailing blank in its slug.
const dictionary::Entry caixa{
    "caixa-dagua ", "Caixa d'água & cia", "Reservatório de água.", "", "", "", "caixa.jpg", ""};
// Unlike caixa, this entry has no picture field. That is what disables the Pinterest button in
// pinterestNeedsAPicture.
const dictionary::Entry viga{"viga", "Viga", "Peça estrutural", "", "", "", "", ""};

// The trailing blank in the slug is dropped, giving o-que-e-caixa-dagua.html, and the whole page
// address is percent-encoded once inside the u parameter.
const QString facebook = QStringLiteral(
    "https://www.facebook.com/sharer/sharer.php?u=http%3A%2F%2Fwww.obravix.com.br%2Fdicionario"
    "%2Fo-que-e-caixa-dagua.html&display=page&ref=plugin&src=like");
// The fixed words around the title are escaped. Of the title itself, only the ampersand becomes
// %26, while its blanks, apostrophe and accent stay as they are.
const QString twitter = QStringLiteral(
    "https://twitter.com/intent/tweet?ref_src=twsrc%5Etfw&text=O%20que%20%C3%A9%20"
    "Caixa d'água %26 cia%20%7C%20Dicion%C3%A1rio%20Obravix&tw_p=tweetbutton&url=http://"
    "obravix.com.br/dararozuru/o-que-e-caixa-dagua.html");
// The share address is nested inside the redirect, so the page address is encoded twice (%252F),
// and dots are escaped as %2E or %252E as well.
const QString linkedIn = QStringLiteral(
    "https://www.linkedin.com/uas/connect/user-signin?session_redirect=https%3A%2F%2Fwww%2E"
    "linkedin%2Ecom%2Fcws%2Fshare%3Fxd_origin_host%3Dhttp%253A%252F%252Fwww%252Eobravix%252Ecom"
    "%252Ebr%26original_referer%3Dhttp%253A%252F%252Fwww%252Eobravix%252Ecom%252Ebr%252F"
    "dicionario%252Fo-que-e-caixa-dagua%252Ehtml%26lang%3Dpt_BR%26url%3Dhttp%253A%252F%252F"
    "www%252Eobravix%252Ecom%252Ebr%252Fdicionario%252Fo-que-e-caixa-dagua%252Ehtml%26isFramed"
    "%3Dfalse%26token%3D%26_ts%3D1450618952630%252E4731");
// The page and picture addresses are encoded twice inside next. The description is encoded once,
// with the apostrophe as %27 and the ampersand as %26.
const QString pinterest = QStringLiteral(
    "https://www.pinterest.com/join/?next=/pin/create/button/%3Fguid%3DObravix_Dic-01%26url%3D"
    "http%253A%252F%252Fwww.obravix.com.br%252Fdicionario%252Fo-que-e-caixa-dagua.html%26media"
    "%3Dhttp%253A%252F%252Fwww.obravix.com.br%252Fdicionario%252Fimages%252Fcaixa.jpg"
    "%26description%3DCaixa%20d%27%C3%A1gua%20%26%20cia");

} // namespace

class TestShare : public QObject
{
    Q_OBJECT
    std::unique_ptr<ProgramFixture> program;

    // Each call builds a fresh fixture, whose database holds only the given entries, and writes
    // its settings before the program starts.
    void launch(const QList<dictionary::Entry>& entries)
    {
        program = std::make_unique<ProgramFixture>();
        QVERIFY(program->installation->createDatabase(entries));
        program->installation->writeSettings();
        QVERIFY(program->launch());
    }

    QString openedLink(const QString& button)
    {
        auto& scripted = program->scripted;
        // The events are cleared first, so only the opens caused by this click are counted.
        scripted.events.clear();
        program->click(button);
        const auto opened = scripted.eventsOf(Kind::ShellOpen);
        return opened.size() == 1 ? opened.first().caption : QStringLiteral("<none>");
    }

private slots:
    void initTestCase() { useTestSettingsLocation(); }
    // Dropping the fixture after each case means every case launches its own program.
    void cleanup() { program.reset(); }

    void percentEncode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("accent and blanks") << "O que é "
                                           << "O%20que%20%C3%A9%20";
        QTest::newRow("kept") << "Az09-./:_~"
                              << "Az09-./:_~";
        // These characters are escaped even though form encoding would keep them. Only letters,
        // digits and "-./:_~" pass through unchanged.
        QTest::newRow("form-kept are escaped") << "!$'()*,"
                                               << "%21%24%27%28%29%2A%2C";
        QTest::newRow("address characters") << "&#%+?="
                                            << "%26%23%25%2B%3F%3D";
        // A character outside the basic plane is encoded as its four UTF-8 bytes.
        QTest::newRow("four-byte character") << "😀"
                                             << "%F0%9F%98%80";
    }
    void percentEncode()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(share::PercentEncode(text), encoded);
    }

    void linksOfTheButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("link");
        QTest::newRow("Facebook") << "SpeedButton41" << facebook;
        QTest::newRow("Twitter") << "SpeedButton42" << twitter;
        QTest::newRow("LinkedIn") << "SpeedButton43" << linkedIn;
        QTest::newRow("Pinterest") << "SpeedButton44" << pinterest;
    }
    void linksOfTheButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, link);
        launch({caixa, viga});
        // The share buttons are reached through the panel that SpeedButton40 opens.
        program->click(QStringLiteral("SpeedButton40"));
        QCOMPARE(openedLink(button), link);
        // The share buttons leave the panel open.
        QVERIFY(program->child(QStringLiteral("Panel10"))->isVisible());
    }

    void malformedHostsFallBack()
    {
        {
            SettingsStore store;
            QVERIFY(store.openWrite());
            store.writeText(settings::Key::FacebookHost, QStringLiteral("evil.test/x?u="));
            store.writeText(settings::Key::PinterestGuid, QStringLiteral("curto"));
            // The Facebook host carries a path and a query, and the guid is too short, so both
            // fall back to their defaults. A host with a port is accepted as it is.
            store.writeText(settings::Key::SiteHost, QStringLiteral("exemplo.test:8080"));
        }
        const share::Hosts hosts = share::Hosts::fromSettings();
        QCOMPARE(hosts.facebook, QStringLiteral("www.facebook.com"));
        QCOMPARE(hosts.pinterestGuid, QStringLiteral("Obravix_Dic-01"));
        QCOMPARE(hosts.site, QStringLiteral("exemplo.test:8080"));
        // This class has no per-case setup that clears settings, so this case removes the values
        // it wrote.
        Installation::removeSettings();
    }

    void pinterestNeedsAPicture()
    {
        launch({caixa, viga});
        auto* pin = program->child<QToolButton>(QStringLiteral("SpeedButton44"));
        // Moving to another entry re-evaluates the button: it is enabled only while the current
        // entry has a picture.
        program->dm->locate(QStringLiteral("slug"), QStringLiteral("caixa-dagua "));
        QVERIFY(pin->isEnabled());
        program->dm->locate(QStringLiteral("slug"), QStringLiteral("viga"));
        QVERIFY(!pin->isEnabled());
    }

    void sharePanelToggles()
    {
        launch({viga});
        QWidget* panel = program->child(QStringLiteral("Panel10"));
        QVERIFY(panel->isHidden());
        program->click(QStringLiteral("SpeedButton40"));
        QVERIFY(panel->isVisible());
        program->click(QStringLiteral("SpeedButton40"));
        QVERIFY(panel->isHidden());
        program->click(QStringLiteral("SpeedButton40"));
        // SpeedButton46 also hides the panel.
        program->click(QStringLiteral("SpeedButton46"));
        QVERIFY(panel->isHidden());
    }

    void copyTheEntry()
    {
        launch({viga});
        program->dm->locate(QStringLiteral("slug"), QStringLiteral("viga"));
        program->scripted.events.clear();
        program->click(QStringLiteral("SpeedButton39"));
        // The title and the meaning are joined by CR LF.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Viga\r\nPeça estrutural"));
        const auto boxes = program->scripted.eventsOf(Kind::Message);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text,
                 QStringLiteral("Verbete copiado para a Área de Transferência"));
        QCOMPARE(boxes.first().icon, platform::Icon::None);
    }

    void copyTheDefinitionFromItsMenu()
    {
        launch({viga});
        // The clipboard is cleared so that the comparison proves the menu action wrote to it.
        QGuiApplication::clipboard()->clear();
        auto* menu = program->child<QMenu>(QStringLiteral("PopupMenu1"));
        QVERIFY(menu);
        QAction* copy = menu->actions().value(0);
        QVERIFY(copy);
        QCOMPARE(copy->text(), QStringLiteral("Copiar texto"));
        program->scripted.events.clear();
        copy->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), viga.significado);
        // Unlike the copy button, the menu action shows no message box.
        QVERIFY(program->scripted.eventsOf(Kind::Message).isEmpty());
    }
};

QTEST_MAIN(TestShare)
#include "test_share.moc"
