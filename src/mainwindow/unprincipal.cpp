/*
 * Builds the main window as a frameless top-level widget and runs its start-up, show and close
 * steps. Construction binds both list views to column models over the entries and favourites
 * queries, then runs each concern's setup. The first show the program asks for opens the queries
 * and decides about the update notice. Closing ends the update panel's request, commits, and
 * closes all four queries.
 */
#include "unprincipal.h"

#include "data/datasetmodel.h"
#include "data/undata.h"
#include "dialogs/whatsnewdialog.h"
#include "platform/platform.h"
#include "settings/settingsstore.h"
#include "ui_unprincipal.h"
#include "updatepanel.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QToolButton>

TfrmPrincipal::TfrmPrincipal(TDataModule1* dataModule, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      ui(std::make_unique<Ui::TfrmPrincipal>()), dm(dataModule)
{
    ui->setupUi(this);
    FormCreate();
}

TfrmPrincipal::~TfrmPrincipal() = default;

void TfrmPrincipal::FormCreate()
{
    setupFrame();
    entries = new DatasetColumnModel(dm->SQLQuery1, QStringLiteral("nome"), this);
    ui->DBGrid1->setModel(entries);
    // The view uses the model's own selection model, so a selection made in the list is the one
    // the model holds.
    ui->DBGrid1->setSelectionModel(entries->selectionModel());
    favorites = new DatasetColumnModel(dm->SQLQuery2, QStringLiteral("nome"), this);
    ui->DBGrid2->setModel(favorites);
    ui->DBGrid2->setSelectionModel(favorites->selectionModel());
    connect(dm->SQLQuery1, &Dataset::dataChanged, this, &TfrmPrincipal::DataSource1DataChange);
    connect(dm->SQLQuery2, &Dataset::dataChanged, this, &TfrmPrincipal::DataSource2DataChange);
    setupEntryDisplay();
    setupLookup();
    setupFavorites();
    setupShare();
    updates = new UpdatePanel(this,
                              {ui->SpeedButton50, ui->Label15, ui->Label14, ui->Label19,
                               ui->ProgressBar, ui->SpeedButton14, ui->Panel6},
                              dm, FavoritesScanning);
    applyAccentColors();
}

void TfrmPrincipal::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimizing; only
    // shows the program asks for rerun the start-up.
    if (!event->spontaneous()) {
        FormShow();
        // The first "Você sabia?" picture arrives after the window took its size.
        FormResize();
    }
}

void TfrmPrincipal::FormShow()
{
    dm->SQLQuery4->open();
    dm->SQLQuery2->open();
    dm->SQLQuery1->open();
    // Moves the entries query to its first row before the rest of the show steps run.
    dm->SQLQuery1->first();
    fillDidYouKnow();
    ui->Panel6->raise();

    updates->windowShown();

    SettingsStore store;
    // When the settings cannot be read, neither the update window nor a notice is shown.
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

bool TfrmPrincipal::SaveChanges()
{
    // With no active transaction there is nothing to commit, and the result is true.
    if (!dm->SQLTransaction1.isActive() || dm->SQLTransaction1.commit()) return true;
    platform::current().message(QStringLiteral("Error"),
                                QStringLiteral("A database error has occurred. Technical error "
                                               "message: ") +
                                    dm->SQLTransaction1.error(),
                                platform::Icon::Error);
    return false;
}

void TfrmPrincipal::closeEvent(QCloseEvent* event)
{
    FormClose();
    // The close is accepted even when the commit failed.
    event->accept();
}

void TfrmPrincipal::FormClose()
{
    // A request still on its way ends now; its handler sees closing and stays quiet.
    updates->windowClosing();
    SaveChanges();
    dm->SQLQuery1->close();
    dm->SQLQuery2->close();
    dm->SQLQuery3->close();
    dm->SQLQuery4->close();
}
