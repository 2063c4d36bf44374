// "Exportar": writes the favourites list to a text, RTF or HTML file.

#include "data/dictionary.h"
#include "data/favorites.h"
#include "export/favoritesexport.h"
#include "mainwindow.h"
#include "platform/platform.h"

#include <QFileInfo>

namespace {

// Shared by an open failure and a failed write or commit; the detail is the export file's
// errorString.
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

void MainWindow::exportFavorites()
{
    Favorites& kept = dm->favorites();
    // An empty list stops here, before the save dialog, so nothing is asked and no file is
    // created.
    if (kept.isEmpty()) return;
    const platform::SaveChoice choice =
        platform::current().saveFileName(this, favoritesexport::filter());
    // An empty name means the dialog was cancelled.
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
    // An open failure returns before favoritesScanning is set, so there is nothing for finish to
    // undo.
    if (!file.open(target.fileName, target.format)) {
        reportExportError(target.fileName, file.errorString());
        return;
    }

    // Walking the favourites must not move the entry list.
    favoritesScanning = true;
    // Runs on both the failure path and after the closing question. selectFirst comes before the
    // flag is cleared, so followFavorite, which returns early while favoritesScanning is set, does
    // not move the entry list for that selection.
    const auto finish = [&] {
        kept.selectFirst();
        favoritesScanning = false;
    };
    bool written = true;
    for (const Favorites::Favorite& f : kept.all()) {
        // After the first failed add no further favourite is written, and written stays false for
        // the check below.
        if (!written) break;
        written = file.add(f.nome, f.significado);
    }
    if (!written || !file.commit()) {
        // Read before cancel, so the message carries the error of the failed add or commit.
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
