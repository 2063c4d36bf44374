#pragma once

#include "shownentry.h"

#include <QObject>
#include <QString>

class QListView;
class QToolButton;
class QWidget;
class Favorites;

// The favourites column: its list, add the shown entry, delete, clear, export,
// and a chosen favourite announced to whoever moves the entry list. It owns
// these controls and reaches the rest only through the Favorites service, the
// shown entry as a value and its signals.
class FavoritesPanel final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FavoritesPanel)
public:
    // The controls the panel owns, by their designer names.
    struct Controls
    {
        QWidget* column = nullptr;       // Panel7: the column, shown or hidden
        QListView* list = nullptr;       // DBGrid2
        QToolButton* add = nullptr;      // SpeedButton34 "Adicionar aos favoritos"
        QToolButton* remove = nullptr;   // SpeedButton33 "Excluir item"
        QToolButton* clear = nullptr;    // SpeedButton35 "Limpar"
        QToolButton* exporter = nullptr; // SpeedButton36 "Exportar"
    };

    FavoritesPanel(QWidget* window, const Controls& controls, Favorites& favorites,
                   ShownEntry shownEntry);

    // "Mostrar / ocultar painel de favoritos".
    void toggleShown();
    // The entry the window now shows, none while nothing is: whether there is
    // one to add.
    void setEntryShown(const std::optional<Entry>& entry);

    // While set, a move of the favourites' selection leaves the entry list
    // where it is: the export and the update's backup walk the list.
    void setScanning(bool on) { scanning = on; }
    bool isScanning() const { return scanning; }

Q_SIGNALS:
    // The user chose a favourite (or the list was read again): the entry list
    // shows the whole dictionary on this slug.
    void favoriteChosen(const QString& slug);
    // The shown entry became a favourite. Reading the list again moved the
    // entry list to the first favourite; it goes back to this slug.
    void favoriteAdded(const QString& slug);

private:
    void addCurrentToFavorites();  // "Adicionar aos favoritos"
    void removeSelectedFavorite(); // "Excluir item"
    void clearFavorites();         // "Limpar"
    void followFavorite();         // the favourites list moved: follow it
    void exportFavorites();        // "Exportar"

    QWidget* window;
    Controls ui;
    Favorites& kept;
    ShownEntry shownEntry;
    bool scanning = false;
};
