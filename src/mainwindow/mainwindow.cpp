/*
 * Builds the main window's panels over the designer's controls and wires them together through
 * signals and small closures. The Dictionary's current row is the shared state: the lookup moves
 * it, and the entry view shows it. Favourites and sharing learn of each shown entry through the
 * entry view's signal, or read it through shownEntry. The first requested show opens the
 * dictionary's views, fills the home panel and decides between the update window and a later
 * notice. Closing quiets the update panel, records history, commits and then closes the views.
 */
#include "mainwindow.h"

#include "data/datasetmodel.h"
#include "data/dictionary.h"
#include "data/favorites.h"
#include "dialogs/whatsnewdialog.h"
#include "entryviewpanel.h"
#include "favoritespanel.h"
#include "formlook.h"
#include "lookup/fold.h"
#include "platform/platform.h"
#include "searchpanel.h"
#include "settings/settingsstore.h"
#include "sharepanel.h"
#include "toolbarpanel.h"
#include "ui_mainwindow.h"
#include "updatepanel.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

// The window has no system frame. setupUi must run before setupPanels, because each panel receives
// pointers to the controls it creates.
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
    // The closure reads the dictionary each time it is called, so favourites see the row current
    // at that moment, not at construction.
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
    toolBar = new ToolBarPanel(this,
                               {ui->SpeedButton28, ui->SpeedButton30, ui->SpeedButton31,
                                ui->SpeedButton51, ui->SpeedButton52, ui->SpeedButton53},
                               side, [this] { return dm->currentEntry(); });
    connect(toolBar, &ToolBarPanel::favoritesToggled, favorites, &FavoritesPanel::toggleShown);
    connect(ui->Button1, &QPushButton::clicked, toolBar, &ToolBarPanel::openQuiz);
    // The entry view must exist before this, since the lookup takes its overlay on the definition
    // as one of its controls.
    search = new SearchPanel(
        this,
        {ui->Edit1,
         ui->DBGrid1,
         ui->SpeedButton38,
         ui->Panel15,
         ui->SpeedButton49,
         ui->CheckBox1,
         ui->CheckBox2,
         ui->CheckBox3,
         ui->CheckBox4,
         {ui->SpeedButton1,  ui->SpeedButton2,  ui->SpeedButton3,  ui->SpeedButton4,
          ui->SpeedButton5,  ui->SpeedButton6,  ui->SpeedButton7,  ui->SpeedButton8,
          ui->SpeedButton9,  ui->SpeedButton10, ui->SpeedButton11, ui->SpeedButton12,
          ui->SpeedButton13, ui->SpeedButton14, ui->SpeedButton15, ui->SpeedButton16,
          ui->SpeedButton17, ui->SpeedButton18, ui->SpeedButton19, ui->SpeedButton20,
          ui->SpeedButton21, ui->SpeedButton22, ui->SpeedButton23, ui->SpeedButton24,
          ui->SpeedButton25, ui->SpeedButton26},
         ui->ComboBox1,
         ui->SpeedButton27,
         ui->SpeedButton32,
         ui->SpeedButton29,
         ui->Panel6,
         ui->SpeedButton37,
         ui->Label11,
         ui->Label12,
         ui->Panel11,
         ui->Image3,
         ui->Panel9,
         ui->StatusBar1,
         entryView->overlayOnDefinition()},
        *dm);
    connect(search, &SearchPanel::nothingFound, entryView, &EntryViewPanel::showNothingFound);
    connect(search, &SearchPanel::entryAsked, entryView, &EntryViewPanel::bringToFront);
    connect(search, &SearchPanel::reportableChanged, toolBar, &ToolBarPanel::setReportEnabled);
    // A favourite chosen shows it in the whole list; one added keeps the list on it.
    connect(favorites, &FavoritesPanel::favoriteChosen, search, &SearchPanel::showSlugInWholeList);
    connect(favorites, &FavoritesPanel::favoriteAdded, search, &SearchPanel::locateSlug);
    sharing = new SharePanel(
        this,
        {ui->MenuItem1, ui->SpeedButton39, ui->SpeedButton40, ui->SpeedButton46, ui->Panel10,
         ui->SpeedButton41, ui->SpeedButton42, ui->SpeedButton43, ui->SpeedButton44},
        [this] { return shownEntry(); }, [this] { return entryView->shownDefinition(); });
    connect(entryView, &EntryViewPanel::entryShown, sharing, &SharePanel::setEntryShown);
    // Runs once entryView and search exist, since navigation's handlers show entries through
    // entryView.
    setupNavigation();
    // Needs the favourites panel built above, which it takes by reference.
    updates = new UpdatePanel(
        this, {ui->SpeedButton50, ui->Label15, ui->Label14, ui->Label19, ui->ProgressBar}, dm,
        *favorites);
    // While a download runs, the letter "N" button is disabled, and it is enabled again when it
    // stops.
    connect(updates, &UpdatePanel::downloadRunning, search,
            [this](bool running) { search->setLetterEnabled(QStringLiteral("N"), !running); });
    connect(updates, &UpdatePanel::homeAsked, search, &SearchPanel::goHome);
    // Runs last, so the colours reach controls that every panel and navigation have already
    // created.
    applyAccentColors();
}

std::optional<Entry> MainWindow::shownEntry() const
{
    // A negative row means the dictionary is on no entry, so there is nothing to share or favour.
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
    // When the slug is not found, the entry view keeps what it showed.
    if (!search->showSlugInWholeList(slug)) return;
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
    // A spontaneous show comes from the window system, such as a restore from minimized. Only
    // shows the program asks for prepare the window.
    if (!event->spontaneous()) {
        prepareFirstShow();
        // The first "Você sabia?" picture arrives after the window took its size.
        search->fitDidYouKnowPicture();
    }
}

void MainWindow::prepareFirstShow()
{
    // The views open before the home panel is filled and shown, since both read from them.
    dm->openViews();
    search->fillDidYouKnow();
    search->goHome();

    updates->windowShown();

    SettingsStore store;
    // When the settings cannot be read, neither the update window nor the notice appears.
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
    // The result is ignored by closeQueries, so a failed commit is reported but never stops the
    // close.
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
    // The close is always accepted once the queries are closed.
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
