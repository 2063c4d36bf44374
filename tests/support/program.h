#pragma once

#include "app/startup.h"
#include "data/dataset.h"
#include "data/dictionary.h"
#include "data/favorites.h"
#include "fixture.h"
#include "mainwindow/mainwindow.h"
#include "platform/scriptedplatform.h"

#include <QAbstractButton>
#include <QTest>
#include <memory>
#include <optional>

class QuizWindow;

// One of the dictionary's own statements by its name ("lookup", "favorites",
// "picture", "picks"), for tests that check which statement ran and with
// which values; windows only ever see the dictionary's services.
Dataset* rowsOf(Dictionary* dictionary, const char* name);
// Runs a statement of the test's own in one of them, as no window can.
bool rerun(Dataset* rows, const QString& sql, const QVariantList& values = {});

// The program as the user meets it: a scripted platform, an installation,
// the start-up and the main window on screen. Tests fill the installation
// (or derive to do it their own way), then call launch().
struct ProgramFixture
{
    enum class Installing
    {
        // A throw-away installation, entered as the current folder.
        Fresh,
        // None: the start-up finds the installation its settings name (a
        // child process started by a test, in its parent's folder).
        None
    };
    explicit ProgramFixture(Installing installing = Installing::Fresh);

    platform::ScriptedPlatform scripted;
    std::optional<Installation> installation; // before the windows, so it outlives them
    std::unique_ptr<Startup> startup;
    MainWindow* window = nullptr;
    Dictionary* dm = nullptr;

    // Runs the start-up on the installation as it is and shows the main window.
    bool launch();
    // Launches on sampleEntries() with these favourites, then forgets what the
    // start-up recorded, so that only the test's own boxes and sleeps remain.
    bool launchSample(const QList<dictionary::Favorite>& favorites = {});

    template <typename T = QWidget> T* child(const QString& name) const
    {
        return window->findChild<T*>(name);
    }
    template <typename T = QWidget> T* child(const char* name) const
    {
        return child<T>(QString::fromLatin1(name));
    }
    void click(const QString& button) const;
    void click(const char* button) const { click(QString::fromLatin1(button)); }

    // Clicks a row of a list as the user would.
    void clickRow(const char* list, int row) const;
    // The texts a list shows, top to bottom.
    QStringList rowsShown(const char* list) const;
    QStringList shownFavorites() const { return rowsShown("DBGrid2"); }
    // The text of the entry list's selected row.
    QString selectedEntry() const;
    // "nome|slug" of the favourites another connection reads right now: only
    // what has been committed.
    QStringList storedFavorites() const;

    // Types text one character at a time. QTest::keyClicks asserts on
    // characters outside ASCII, so each goes as its own text.
    static void typeText(QWidget* widget, const QString& text);

    // The panel the user sees where the entry panel and the home panel share
    // their place: "Panel2" or "Panel6".
    QString panelInFront() const;

    // The quiz window on screen, as the main window's quiz button opens it
    // but without waiting for it to close.
    QuizWindow* showQuiz() const;
};
