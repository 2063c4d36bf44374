// Moving through the entries shown, in the real window: the back and forward
// steps by the keys and by the mouse's side buttons, which entries count as
// shown (every path, but not every prefix typed), and the "Recentes" list,
// which comes back after a restart.

#include "data/dictionary.h"
#include "mainwindow/mainwindow.h"
#include "support/fixture.h"
#include "support/program.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <optional>

namespace {

// Two entries named alike, told apart only by their slugs.
QList<dictionary::Entry> entries()
{
    QList<dictionary::Entry> list = sampleEntries();
    list.append(dictionary::Entry{"viga-de-madeira", "Viga", "Viga feita de madeira.", "", "",
                                  "madeira", "", ""});
    return list;
}

struct Program : ProgramFixture
{
    bool start(const QList<dictionary::Favorite>& favorites = {})
    {
        if (!installation->createDatabase(entries(), 1, favorites)) return false;
        installation->writeSettings();
        return launch();
    }

    // The user's next action comes after the event loop has run, as it
    // always does between two of a user's actions.
    static void settle() { QCoreApplication::processEvents(); }

    QString shown() const { return child<QLabel>("DBText1")->text(); }
    QString shownSlug() const { return dm->currentEntry().slug; }

    void clickEntry(const QString& nome) const
    {
        const QStringList rows = rowsShown("DBGrid1");
        QVERIFY2(rows.contains(nome), qPrintable(nome));
        clickRow("DBGrid1", int(rows.indexOf(nome)));
        settle();
    }

    void keys(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QVERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        settle();
    }

    QListWidget* recentList() const
    {
        return window->findChild<QListWidget*>(QStringLiteral("ListRecentes"));
    }
    QWidget* recentPopup() const { return child("PanelRecentes"); }

    // The "Recentes" list as it opens with Ctrl+H, top to bottom.
    QStringList openRecent() const
    {
        keys(Qt::Key_H, Qt::ControlModifier);
        QStringList out;
        if (!recentPopup()->isVisible()) return {QStringLiteral("(not open)")};
        for (int i = 0; i < recentList()->count(); ++i)
            out.append(recentList()->item(i)->text());
        return out;
    }
};

} // namespace

class TestNavigation : public QObject
{
    Q_OBJECT

    // The user's data folder of one test: its "Recentes" list and nobody
    // else's. The runner's own folder, if it named one, comes back after.
    std::optional<QTemporaryDir> userData;
    QByteArray runnersFolder = qgetenv("OBRAVIX_DATA_DIR");

private Q_SLOTS:
    void init()
    {
        userData.emplace();
        QVERIFY(userData->isValid());
        qputenv("OBRAVIX_DATA_DIR", QFile::encodeName(userData->path()));
    }
    void cleanup()
    {
        if (runnersFolder.isEmpty())
            qunsetenv("OBRAVIX_DATA_DIR");
        else
            qputenv("OBRAVIX_DATA_DIR", runnersFolder);
        userData.reset();
    }

    // Back and forward as in a browser, by the keys and by the mouse's side
    // buttons over any part of the window; no step beyond either end.
    void stepsBackAndForward_data()
    {
        QTest::addColumn<QString>("means"); // "keys" or the control the pointer is over
        QTest::newRow("Alt+Left, Alt+Right") << "keys";
        QTest::newRow("mouse over the entry list") << "DBGrid1";
        QTest::newRow("mouse over the definition") << "Label5";
        QTest::newRow("mouse over a tool-bar button") << "SpeedButton28";
        QTest::newRow("mouse over the search box") << "Edit1";
    }

    void stepsBackAndForward()
    {
        QFETCH(QString, means);
        Program p;
        QVERIFY(p.start());
        const auto step = [&](bool back) {
            if (means == QLatin1String("keys")) {
                p.keys(back ? Qt::Key_Left : Qt::Key_Right, Qt::AltModifier);
                return;
            }
            QWidget* over = p.child(means);
            if (auto* list = qobject_cast<QAbstractScrollArea*>(over)) over = list->viewport();
            QTest::mouseClick(over, back ? Qt::BackButton : Qt::ForwardButton);
            p.settle();
        };
        // Not the first row: the list is on it already, and a click there
        // leaves the home panel in front.
        for (const char* nome : {"Argamassa", "Betoneira", "Telha"})
            p.clickEntry(QString::fromUtf8(nome));

        const char* const script[][2] = {{"<", "Betoneira"}, {"<", "Argamassa"}, {"<", "Argamassa"},
                                         {">", "Betoneira"}, {">", "Telha"},     {">", "Telha"},
                                         {"<", "Betoneira"}};
        for (const auto& [direction, expected] : script) {
            step(direction[0] == '<');
            QCOMPARE(p.shown(), QString::fromUtf8(expected));
            QCOMPARE(p.selectedEntry(), QString::fromUtf8(expected));
        }
        // A side button's click reaches no control: the search box kept its text.
        QCOMPARE(p.child<QLineEdit>("Edit1")->text(), QString());
    }

    // Going back and then opening another entry drops the steps ahead; the
    // homonym stepped back to is the one that was shown, not its namesake.
    void aNewEntryAfterGoingBackDropsTheStepsAhead()
    {
        Program p;
        QVERIFY(p.start());
        p.clickEntry(QStringLiteral("Argamassa"));
        const QStringList rows = p.rowsShown("DBGrid1");
        p.clickRow("DBGrid1", int(rows.lastIndexOf(QStringLiteral("Viga"))));
        p.settle();
        QCOMPARE(p.shownSlug(), QStringLiteral("viga-de-madeira"));
        p.clickEntry(QStringLiteral("Telha"));

        p.keys(Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(p.shownSlug(), QStringLiteral("viga-de-madeira"));
        p.keys(Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(p.shown(), QStringLiteral("Argamassa"));
        p.click("SpeedButton4"); // the letter D
        p.settle();
        QCOMPARE(p.shown(), QStringLiteral("Degrau"));

        p.keys(Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(p.shown(), QStringLiteral("Degrau"));
        p.keys(Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(p.shown(), QStringLiteral("Argamassa"));
        p.keys(Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(p.shown(), QStringLiteral("Degrau"));
    }

    // Every way of showing an entry records it; the start-up's first entry,
    // behind the home panel, is no entry the user saw.
    void everyWayOfShowingAnEntryIsRecorded()
    {
        Program p;
        QVERIFY(p.start({{QStringLiteral("Cúpula"), QStringLiteral("cupula"), {}},
                         {QStringLiteral("Viga"), QStringLiteral("viga"), {}}}));
        QCOMPARE(p.openRecent(), QStringList{QStringLiteral("Nenhum verbete visto ainda")});
        QTest::keyClick(p.recentList(), Qt::Key_Escape);

        // Enter in the search box shows the entry the list is on.
        p.child("Edit1")->setFocus();
        p.keys(Qt::Key_Return);
        QCOMPARE(p.panelInFront(), QStringLiteral("Panel2"));
        p.clickEntry(QStringLiteral("Argamassa")); // the entry list
        p.click("SpeedButton27");                  // "Próximo verbete"
        p.settle();
        p.click("SpeedButton20"); // the letter T
        p.settle();
        auto* themes = p.child<QComboBox>("ComboBox1"); // a theme
        const int concreto = themes->findText(QStringLiteral("Concreto"));
        QVERIFY(concreto > 0);
        themes->setCurrentIndex(concreto);
        Q_EMIT themes->activated(concreto);
        p.settle();
        // A favourite followed (not the one the list is on already).
        QCOMPARE(p.shownFavorites(), (QStringList{"Cúpula", "Viga"}));
        p.clickRow("DBGrid2", 1);
        p.settle();
        p.window->showEntryNamed(QStringLiteral("Degrau")); // the quiz's most missed
        p.settle();
        QCOMPARE(p.openRecent().join(QStringLiteral(", ")),
                 QStringLiteral("Degrau, Viga, Argamassa, Telha, Betoneira, Andaime"));
    }

    // A word typed letter by letter moves the entry at every key; only the
    // entry it settles on is recorded, once the keys are quiet or the user
    // acts on it.
    void aTypedWordRecordsOnlyWhereItSettles()
    {
        Program p;
        QVERIFY(p.start());
        p.clickEntry(QStringLiteral("Argamassa"));
        // Quiet keys are a minute here, so a slow machine cannot end the
        // wait before the checks that it is still running.
        auto* settle = p.window->findChild<QTimer*>(QStringLiteral("settleTimer"));
        QVERIFY(settle);
        settle->setInterval(60 * 1000);
        QWidget* search = p.child("Edit1");
        search->setFocus();
        // "c" shows Caixa d'água first, "cu" Cúpula.
        Program::typeText(search, QStringLiteral("c"));
        p.settle();
        QCOMPARE(p.shown(), QStringLiteral("Caixa d'água"));
        Program::typeText(search, QStringLiteral("u"));
        p.settle();
        QCOMPARE(p.shown(), QStringLiteral("Cúpula"));
        // Still waiting for the keys to be quiet; the step back takes it first.
        QVERIFY(settle->isActive());
        p.keys(Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(p.shown(), QStringLiteral("Argamassa"));
        p.keys(Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(p.shown(), QStringLiteral("Cúpula"));
        QCOMPARE(p.openRecent(), (QStringList{"Cúpula", "Argamassa"}));
        QTest::keyClick(p.recentList(), Qt::Key_Escape);

        // Left alone, the typed word is recorded when the keys have been quiet.
        search->setFocus();
        QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
        Program::typeText(search, QStringLiteral("d"));
        p.settle();
        QCOMPARE(p.shown(), QStringLiteral("Degrau"));
        QVERIFY(settle->isActive());
        settle->setInterval(100); // restarts it
        QTRY_VERIFY_WITH_TIMEOUT(!settle->isActive(), 20 * 1000);
        p.keys(Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(p.shown(), QStringLiteral("Cúpula"));
    }

    // The list opens from its button and with Ctrl+H, newest first; a click
    // or Enter shows the entry and closes it, Escape only closes it.
    void theRecentListShowsTheChosenEntry_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::addColumn<QString>("choice"); // "click", "Enter" or "Escape"
        QTest::newRow("button, click") << true << "click";
        QTest::newRow("Ctrl+H, Enter") << false << "Enter";
        QTest::newRow("Ctrl+H, Escape") << false << "Escape";
    }

    void theRecentListShowsTheChosenEntry()
    {
        QFETCH(bool, byButton);
        QFETCH(QString, choice);
        Program p;
        QVERIFY(p.start());
        for (const char* nome : {"Argamassa", "Betoneira", "Telha", "Betoneira"})
            p.clickEntry(QString::fromUtf8(nome));
        if (byButton)
            p.click("SpeedButtonRecentes");
        else
            p.keys(Qt::Key_H, Qt::ControlModifier);
        QListWidget* list = p.recentList();
        QVERIFY(p.recentPopup()->isVisible());
        QVERIFY(list->hasFocus());
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(0)->text(), QStringLiteral("Betoneira"));
        QCOMPARE(list->item(2)->text(), QStringLiteral("Argamassa"));

        if (choice == QLatin1String("click")) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(2)).center());
        } else if (choice == QLatin1String("Enter")) {
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Escape);
        }
        p.settle();
        QVERIFY(!p.recentPopup()->isVisible());
        const QString expected = choice == QLatin1String("Escape") ? "Betoneira" : "Argamassa";
        QCOMPARE(p.shown(), expected);
        // The entry chosen is viewed now, and a step in the history.
        QCOMPARE(p.openRecent().first(), expected);
        QTest::keyClick(p.recentList(), Qt::Key_Escape);
        if (choice != QLatin1String("Escape")) {
            p.keys(Qt::Key_Left, Qt::AltModifier);
            QCOMPARE(p.shown(), QStringLiteral("Betoneira"));
        }
    }

    // The list is the user's: a new window on the same data folder shows it
    // again; an entry the dictionary no longer has leaves it when chosen.
    void theRecentListSurvivesARestart()
    {
        {
            Program p;
            QVERIFY(p.start());
            for (const char* nome : {"Telha", "Viga", "Degrau"})
                p.clickEntry(QString::fromUtf8(nome));
            p.window->close();
        }
        Program p;
        QList<dictionary::Entry> fewer = entries();
        fewer.removeIf([](const dictionary::Entry& e) { return e.slug == "telha"; });
        QVERIFY(p.installation->createDatabase(fewer));
        p.installation->writeSettings();
        QVERIFY(p.launch());
        QCOMPARE(p.openRecent(), (QStringList{"Degrau", "Viga", "Telha"}));
        QListWidget* list = p.recentList();
        list->setCurrentRow(1);
        QTest::keyClick(list, Qt::Key_Return);
        p.settle();
        QCOMPARE(p.shownSlug(), QStringLiteral("viga"));

        // Telha is gone: choosing it leaves Viga shown, and Telha the list.
        QCOMPARE(p.openRecent(), (QStringList{"Viga", "Degrau", "Telha"}));
        p.recentList()->setCurrentRow(2);
        QTest::keyClick(p.recentList(), Qt::Key_Return);
        p.settle();
        QCOMPARE(p.shownSlug(), QStringLiteral("viga"));
        QCOMPARE(p.openRecent(), (QStringList{"Viga", "Degrau"}));
    }
};

QTEST_MAIN(TestNavigation)
#include "test_navigation.moc"
