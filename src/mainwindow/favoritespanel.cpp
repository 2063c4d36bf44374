// The favourites column: add the shown entry, delete, clear, follow the
// chosen favourite in the entry list, and "Exportar", which writes the list to
// a text, RTF or HTML file.

#include "favoritespanel.h"

#include "data/datasetmodel.h"
#include "data/favorites.h"
#include "export/favoritesexport.h"
#include "platform/platform.h"

#include <QFileInfo>
#include <QListView>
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

void reportExportError(const QString& fileName, const QString& detail)
{
    platform::current().message(
        QStringLiteral("Erro"),
        QStringLiteral("Não foi possível gravar o arquivo ") + fileName +
            QStringLiteral(".\r\nVerifique se a pasta existe, se há espaço livre e se você pode "
                           "gravar nela. Nenhum arquivo foi criado ou alterado.\r\n\r\nDetalhe: ") +
            detail,
        platform::Icon::Error);
}

} // namespace

FavoritesPanel::FavoritesPanel(QWidget* window, const Controls& controls, Favorites& favorites,
                               ShownEntry shownEntry)
    : QObject(window), window(window), ui(controls), kept(favorites),
      shownEntry(std::move(shownEntry))
{
    ui.list->setModel(kept.list());
    ui.list->setSelectionModel(kept.list()->selectionModel());
    connect(&kept, &Favorites::selectionChanged, this, &FavoritesPanel::followFavorite);
    connect(ui.add, &QToolButton::clicked, this, &FavoritesPanel::addCurrentToFavorites);
    connect(ui.remove, &QToolButton::clicked, this, &FavoritesPanel::removeSelectedFavorite);
    connect(ui.clear, &QToolButton::clicked, this, &FavoritesPanel::clearFavorites);
    connect(ui.exporter, &QToolButton::clicked, this, &FavoritesPanel::exportFavorites);
}

void FavoritesPanel::toggleShown()
{
    ui.column->setVisible(!ui.column->isVisibleTo(window));
}

void FavoritesPanel::setEntryShown(const std::optional<Entry>& entry)
{
    ui.add->setEnabled(entry.has_value());
}

void FavoritesPanel::addCurrentToFavorites()
{
    if (ui.column->isHidden()) toggleShown();
    // With no entry shown (a search that found nothing) there is nothing to
    // add; a blank favourite could never be deleted on its own.
    const std::optional<Entry> entry = shownEntry();
    if (!entry) return;
    if (!kept.add({entry->nome, entry->slug, entry->significado})) return;
    ui.list->viewport()->update();
    Q_EMIT favoriteAdded(entry->slug);
}

void FavoritesPanel::removeSelectedFavorite()
{
    const QString nome = kept.selected().nome;
    if (nome.isEmpty()) return;
    if (!platform::current().question(confirmation,
                                      QStringLiteral("Deseja excluir o termo ") + quoted(nome) +
                                          QStringLiteral(" da sua lista de favoritos?"),
                                      platform::Icon::Confirmation))
        return;
    kept.remove(nome);
    ui.list->viewport()->update();
}

void FavoritesPanel::clearFavorites()
{
    if (kept.isEmpty()) return;
    if (!platform::current().question(confirmation,
                                      QStringLiteral("Deseja limpar a sua lista de favoritos?"),
                                      platform::Icon::Confirmation))
        return;
    kept.clear();
    ui.list->viewport()->update();
}

void FavoritesPanel::followFavorite()
{
    if (scanning) return;
    // Also an empty slug (or none, with no favourite): the entry whose slug
    // reads empty, if there is one.
    Q_EMIT favoriteChosen(kept.selected().slug);
}

void FavoritesPanel::exportFavorites()
{
    if (kept.isEmpty()) return;
    const platform::SaveChoice choice =
        platform::current().saveFileName(window, favoritesexport::filter());
    if (choice.fileName.isEmpty()) return;
    const favoritesexport::Target target =
        favoritesexport::target(choice.fileName, choice.filterIndex);
    // The dialog asked about the name it returned; a file under the name
    // completed here has not been asked about yet.
    if (QFileInfo(target.fileName) != QFileInfo(choice.fileName) &&
        QFileInfo::exists(target.fileName) &&
        !platform::current().question(
            QStringLiteral("Confirmação"),
            QStringLiteral("O arquivo %1 já existe.\r\nDeseja substituí-lo?").arg(target.fileName),
            platform::Icon::Warning))
        return;

    favoritesexport::ExportFile file;
    if (!file.open(target.fileName, target.format)) {
        reportExportError(target.fileName, file.errorString());
        return;
    }

    // Walking the favourites must not move the entry list.
    scanning = true;
    const auto finish = [&] {
        kept.selectFirst();
        scanning = false;
    };
    bool written = true;
    for (const Favorites::Favorite& f : kept.all()) {
        if (!written) break;
        written = file.add(f.nome, f.significado);
    }
    if (!written || !file.commit()) {
        const QString detail = file.errorString();
        file.cancel();
        finish();
        reportExportError(target.fileName, detail);
        return;
    }

    if (platform::current().question(QStringLiteral("Concluído"),
                                     QStringLiteral("O arquivo ") + target.fileName +
                                         QStringLiteral(" foi gerado com sucesso.") +
                                         QStringLiteral("\r\n") +
                                         QStringLiteral("Deseja abri-lo agora?"),
                                     platform::Icon::Confirmation))
        platform::current().shellOpen(target.fileName);
    finish();
}
