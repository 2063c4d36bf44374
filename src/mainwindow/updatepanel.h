#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QProgressBar;
class QToolButton;
class QWidget;
class Dictionary;
class FavoritesPanel;
namespace update {
class Service;
}

// The main window's update panel: it shows what the update service is doing and
// answers its one button. Its state is kept here as a value; the button's
// caption only shows it.
class UpdatePanel final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdatePanel)
public:
    // The controls the panel owns, by their designer names.
    struct Controls
    {
        QToolButton* button = nullptr;  // SpeedButton50
        QLabel* sentence = nullptr;     // Label15
        QLabel* versions = nullptr;     // Label14
        QLabel* progressText = nullptr; // Label19
        QProgressBar* progressBar = nullptr;
    };

    enum class State
    {
        Unchecked,   // "Verificar": the check is the user's to start
        Checking,    // the start-up check runs in the background
        Checked,     // "Atualizar": the manifest answered (or the start-up fetch failed)
        Downloading, // "Cancelar" stops the download
        Installing,  // the signature, the backup and the installer's start: not to be interrupted
        PackageOnly, // the maker's installer cannot run here: the system's package updates
    };

    // The favourites panel is told to keep the entry list still while the
    // backup walks the favourites.
    UpdatePanel(QWidget* window, const Controls& controls, Dictionary* dataModule,
                FavoritesPanel& favoritesPanel);
    ~UpdatePanel() override;

    State state() const { return current; }
    int installedVersion() const { return installedDataVersion; }

    // Start-up's share: with the check off the panel invites the user to press
    // "Verificar"; with it on the manifest's fetch starts, and the panel (and
    // the notice, once the window is up) is filled when it answers.
    void startupCheck(bool checkOn, int installedVersion);
    // Waits at most ms for the start-up check's answer; false when it goes on
    // in the background.
    bool awaitStartupCheck(int ms);
    // Whether the start-up check found a newer version.
    bool startupFoundUpdate() const { return updateAvailable; }

    // The window's show handler has run: a later answer of the start-up check
    // gives the notice itself.
    void windowShown() { shownOnce = true; }
    // The "Atualização disponível" notice, over the window once it is on screen.
    void noticeWhenUp();
    // The window is closing: the requests end and their answers stay quiet.
    void windowClosing();

Q_SIGNALS:
    // An installer's download started or ended: the letter button "N" is off
    // while it runs.
    void downloadRunning(bool running);
    // The favourites backup was written: the home panel comes in front.
    void homeAsked();

private:
    void setState(State state);
    void buttonClicked();
    void startupCheckAnswered(bool ok);
    void showUpdateNotice();
    void checkForUpdate(int installed);
    void downloadUpdate(int installed);
    // Where the maker's installer cannot run: how this system gets a newer dictionary.
    void explainPackageUpdate();
    void showProgress(qint64 current, qint64 maximum);
    void hideProgress();
    void downloadEnded();
    // False when the backup file could not be written; the data module's part.
    bool writeFavoritesBackup(const QString& fileName);
    void startInstaller();

    QWidget* window;
    Controls ui;
    Dictionary* dm;
    FavoritesPanel& favoritesPanel;
    update::Service* service;
    State current = State::Checked;
    bool closing = false;
    bool shownOnce = false;
    // Set by the start-up check only.
    bool updateAvailable = false;
    int installedDataVersion = 0;
    int availableDataVersion = 0;
};
