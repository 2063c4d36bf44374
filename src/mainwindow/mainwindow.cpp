#include "mainwindow.h"

#include "data/datasetmodel.h"
#include "data/dictionary.h"
#include "data/favorites.h"
#include "dialogs/whatsnewdialog.h"
#include "entryviewpanel.h"
#include "favoritespanel.h"
#include "formlook.h"
#include "lookup/fold.h"
#include "lookup/lookupsql.h"
#include "platform/platform.h"
#include "settings/settingsstore.h"
#include "sharepanel.h"
#include "toolbarpanel.h"
#include "ui_mainwindow.h"
#include "updatepanel.h"

#include <QCloseEvent>
#include <QPushButton>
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
    favorites = new FavoritesPanel(this,
                                   {ui->Panel7, ui->DBGrid2, ui->SpeedButton34, ui->SpeedButton33,
                                    ui->SpeedButton35, ui->SpeedButton36},
                                   dm->favorites(), [this] { return shownEntry(); });
    entryView =
        new EntryViewPanel(this,
                           {ui->Panel2, ui->DBText1, ui->DBText2, ui->DBText3, ui->Panel17,
                            ui->Panel18, ui->Panel19, ui->Label17, ui->Label5, ui->Label7,
                            ui->Image1, ui->SpeedButton45, ui->SpeedButton47, ui->SpeedButton48},
                           *dm, side, [this] { return formlook::color(ui->Panel4); });
    connect(entryView, &EntryViewPanel::linkFollowed, this, &MainWindow::showLinkedEntry);
    connect(entryView, &EntryViewPanel::entryShown, favorites, &FavoritesPanel::setEntryShown);
    // What a favourite does to the entry list, until the lookup is a panel of its own.
    connect(favorites, &FavoritesPanel::favoriteChosen, this, [this](const QString& slug) {
        dm->show({lookup::Query::WholeListPlain, {}});
        dm->locate(QStringLiteral("slug"), slug);
    });
    connect(favorites, &FavoritesPanel::favoriteAdded, this,
            [this](const QString& slug) { dm->locate(QStringLiteral("slug"), slug); });
    toolBar = new ToolBarPanel(this,
                               {ui->SpeedButton28, ui->SpeedButton30, ui->SpeedButton31,
                                ui->SpeedButton51, ui->SpeedButton52, ui->SpeedButton53},
                               side, [this] { return dm->currentEntry(); });
    connect(toolBar, &ToolBarPanel::favoritesToggled, favorites, &FavoritesPanel::toggleShown);
    connect(ui->Button1, &QPushButton::clicked, toolBar, &ToolBarPanel::openQuiz);
    setupLookup();
    sharing = new SharePanel(
        this,
        {ui->MenuItem1, ui->SpeedButton39, ui->SpeedButton40, ui->SpeedButton46, ui->Panel10,
         ui->SpeedButton41, ui->SpeedButton42, ui->SpeedButton43, ui->SpeedButton44},
        [this] { return shownEntry(); }, [this] { return entryView->shownDefinition(); });
    connect(entryView, &EntryViewPanel::entryShown, sharing, &SharePanel::setEntryShown);
    setupNavigation();
    updates = new UpdatePanel(this,
                              {ui->SpeedButton50, ui->Label15, ui->Label14, ui->Label19,
                               ui->ProgressBar, ui->SpeedButton14, ui->Panel6},
                              dm, *favorites);
    applyAccentColors();
}

std::optional<Entry> MainWindow::shownEntry() const
{
    if (dm->currentRow() < 0) return std::nullopt;
    return dm->currentEntry();
}

int MainWindow::definitionFontSize() const
{
    return entryView->definitionFontSize();
}

QString MainWindow::shownDefinition() const
{
    return entryView->shownDefinition();
}

void MainWindow::showLinkedEntry(const QString& slug, const QString& phrase)
{
    const QString term = textfold::fold(phrase);
    dm->show({lookup::Query::WholeListPlain, {}});
    if (!dm->locate(QStringLiteral("slug"), slug)) return;
    // Entries may share a slug: of those, the one whose term the phrase reads as.
    for (int row = dm->currentRow(); row >= 0 && row < dm->entryCount(); ++row) {
        const Entry candidate = dm->entryAt(row);
        if (candidate.slug != slug) break;
        if (textfold::fold(candidate.nome) == term) {
            if (row != dm->currentRow()) dm->moveToRow(row);
            break;
        }
    }
    entryView->showEntry(dm->currentEntry());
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
