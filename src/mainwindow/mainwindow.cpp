#include "mainwindow.h"

#include "data/datasetmodel.h"
#include "data/dictionary.h"
#include "data/favorites.h"
#include "dialogs/whatsnewdialog.h"
#include "platform/platform.h"
#include "settings/settingsstore.h"
#include "ui_mainwindow.h"
#include "updatepanel.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QToolButton>

MainWindow::MainWindow(Dictionary* dataModule, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), ui(std::make_unique<Ui::MainWindow>()),
      dm(dataModule)
{
    ui->setupUi(this);
    setupPanels();
}

MainWindow::~MainWindow() = default;

void MainWindow::setupPanels()
{
    setupFrame();
    entries = dm->entryList();
    ui->DBGrid1->setModel(entries);
    ui->DBGrid1->setSelectionModel(entries->selectionModel());
    favorites = dm->favorites().list();
    ui->DBGrid2->setModel(favorites);
    ui->DBGrid2->setSelectionModel(favorites->selectionModel());
    connect(dm, &Dictionary::currentEntryChanged, this, &MainWindow::entryMoved);
    connect(&dm->favorites(), &Favorites::selectionChanged, this, &MainWindow::followFavorite);
    setupEntryDisplay();
    setupLookup();
    setupFavorites();
    setupShare();
    setupNavigation();
    updates = new UpdatePanel(this,
                              {ui->SpeedButton50, ui->Label15, ui->Label14, ui->Label19,
                               ui->ProgressBar, ui->SpeedButton14, ui->Panel6},
                              dm, favoritesScanning);
    applyAccentColors();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        prepareFirstShow();
        // The first "Você sabia?" picture arrives after the window took its size.
        fitDidYouKnowPicture();
    }
}

void MainWindow::prepareFirstShow()
{
    dm->openViews();
    fillDidYouKnow();
    ui->Panel6->raise();

    updates->windowShown();

    SettingsStore store;
    if (!store.openRead()) return;
    const bool infupdate = store.readBool(settings::Key::InfUpdate);
    store.close();
    if (infupdate) {
        side.update->show();
        side.update->activateWindow();
    } else if (updates->startupFoundUpdate()) {
        updates->noticeWhenUp();
    }
}

bool MainWindow::saveChanges()
{
    if (dm->commitPending()) return true;
    platform::current().message(QStringLiteral("Error"),
                                QStringLiteral("A database error has occurred. Technical error "
                                               "message: ") +
                                    dm->transactionError(),
                                platform::Icon::Error);
    return false;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    closeQueries();
    event->accept();
}

void MainWindow::closeQueries()
{
    // A request still on its way ends now; its handler sees closing and stays quiet.
    updates->windowClosing();
    closeNavigation();
    saveChanges();
    dm->closeViews();
}
