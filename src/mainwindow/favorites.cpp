// The favourites column: add the current entry, delete, clear, and follow the
// chosen favourite in the entry list.

#include "data/dataset.h"
#include "data/dictionary.h"
#include "lookup/lookupsql.h"
#include "platform/platform.h"
#include "ui_unprincipal.h"
#include "unprincipal.h"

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

void TfrmPrincipal::setupFavorites()
{
    connect(ui->SpeedButton34, &QToolButton::clicked, this, &TfrmPrincipal::SpeedButton34Click);
    connect(ui->SpeedButton33, &QToolButton::clicked, this, &TfrmPrincipal::SpeedButton33Click);
    connect(ui->SpeedButton35, &QToolButton::clicked, this, &TfrmPrincipal::SpeedButton35Click);
    connect(ui->SpeedButton36, &QToolButton::clicked, this, &TfrmPrincipal::SpeedButton36Click);
}

void TfrmPrincipal::SpeedButton34Click()
{
    if (ui->Panel7->isHidden()) SpeedButton30Click();
    Dataset* entriesQuery = dm->SQLQuery1;
    // With no entry shown (a search that found nothing) there is nothing to
    // add; a blank favourite could never be deleted on its own.
    if (entriesQuery->currentRow() < 0) return;
    const QString nome = entriesQuery->fieldByName(QStringLiteral("nome"));
    const QString slug = entriesQuery->fieldByName(QStringLiteral("slug"));
    const QString significado = entriesQuery->fieldByName(QStringLiteral("significado"));
    if (!dm->addFavorite({nome, slug, significado})) return;
    ui->DBGrid2->viewport()->update();
    // Reopening the favourites moved the entry list to the first favourite.
    entriesQuery->locate(QStringLiteral("slug"), slug);
}

void TfrmPrincipal::SpeedButton33Click()
{
    const QString nome = dm->SQLQuery2->fieldByName(QStringLiteral("nome"));
    if (nome.isEmpty()) return;
    if (!platform::current().question(confirmation,
                                      QStringLiteral("Deseja excluir o termo ") + quoted(nome) +
                                          QStringLiteral(" da sua lista de favoritos?"),
                                      platform::Icon::Confirmation))
        return;
    dm->deleteFavorite(nome);
    ui->DBGrid2->viewport()->update();
}

void TfrmPrincipal::SpeedButton35Click()
{
    if (dm->SQLQuery2->isEmpty()) return;
    if (!platform::current().question(confirmation,
                                      QStringLiteral("Deseja limpar a sua lista de favoritos?"),
                                      platform::Icon::Confirmation))
        return;
    dm->clearFavorites();
    ui->DBGrid2->viewport()->update();
}

void TfrmPrincipal::DataSource2DataChange()
{
    if (FavoritesScanning) return;
    dm->rerun(dm->SQLQuery1, {lookup::Query::WholeListPlain, {}});
    // Also an empty slug (or none, with no favourite): the entry whose slug
    // reads empty, if there is one.
    dm->SQLQuery1->locate(QStringLiteral("slug"),
                          dm->SQLQuery2->fieldByName(QStringLiteral("slug")));
}
