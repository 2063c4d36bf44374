// The favourites column: add the current entry, delete, clear, and follow the
// chosen favourite in the entry list.

#include "data/favorites.h"

#include "data/dictionary.h"
#include "lookup/lookupsql.h"
#include "mainwindow.h"
#include "platform/platform.h"
#include "ui_mainwindow.h"

#include <QToolButton>

namespace {

const QString confirmation = QStringLiteral("Confirmação");

// A term as the user reads it in a question: in single quotes, inner single
// quotes doubled. Only ever shown; values reach the database bound.
QString quoted(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) +
           QLatin1Char('\'');
}

} // namespace

void MainWindow::setupFavorites()
{
    connect(ui->SpeedButton34, &QToolButton::clicked, this, &MainWindow::addCurrentToFavorites);
    connect(ui->SpeedButton33, &QToolButton::clicked, this, &MainWindow::removeSelectedFavorite);
    connect(ui->SpeedButton35, &QToolButton::clicked, this, &MainWindow::clearFavorites);
    connect(ui->SpeedButton36, &QToolButton::clicked, this, &MainWindow::exportFavorites);
}

void MainWindow::addCurrentToFavorites()
{
    if (ui->Panel7->isHidden()) toggleFavoritesPanel();
    // With no entry shown (a search that found nothing) there is nothing to
    // add; a blank favourite could never be deleted on its own.
    if (dm->currentRow() < 0) return;
    const Entry entry = dm->currentEntry();
    if (!dm->favorites().add({entry.nome, entry.slug, entry.significado})) return;
    ui->DBGrid2->viewport()->update();
    // Reopening the favourites moved the entry list to the first favourite.
    dm->locate(QStringLiteral("slug"), entry.slug);
}

void MainWindow::removeSelectedFavorite()
{
    const QString nome = dm->favorites().selected().nome;
    if (nome.isEmpty()) return;
    if (!platform::current().question(confirmation,
                                      QStringLiteral("Deseja excluir o termo ") + quoted(nome) +
                                          QStringLiteral(" da sua lista de favoritos?"),
                                      platform::Icon::Confirmation))
        return;
    dm->favorites().remove(nome);
    ui->DBGrid2->viewport()->update();
}

void MainWindow::clearFavorites()
{
    if (dm->favorites().isEmpty()) return;
    if (!platform::current().question(confirmation,
                                      QStringLiteral("Deseja limpar a sua lista de favoritos?"),
                                      platform::Icon::Confirmation))
        return;
    dm->favorites().clear();
    ui->DBGrid2->viewport()->update();
}

void MainWindow::followFavorite()
{
    if (favoritesScanning) return;
    dm->show({lookup::Query::WholeListPlain, {}});
    // Also an empty slug (or none, with no favourite): the entry whose slug
    // reads empty, if there is one.
    dm->locate(QStringLiteral("slug"), dm->favorites().selected().slug);
}
