#pragma once

#include "data/entry.h"

#include <QObject>
#include <functional>

class QToolButton;
struct SideWindows;

// The tool bar's buttons: the settings, the favourites column shown or hidden,
// the manual, the error report, the about box and the quiz. It owns these
// buttons and opens the side windows the start-up gave the main window; the
// favourites column is shown or hidden by whoever hears favoritesToggled().
class ToolBarPanel final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToolBarPanel)
public:
    // The controls the panel owns, by their designer names.
    struct Controls
    {
        QToolButton* settings = nullptr;  // SpeedButton28 "Configurações"
        QToolButton* favorites = nullptr; // SpeedButton30 "Mostrar / ocultar painel de favoritos"
        QToolButton* manual = nullptr;    // SpeedButton31 "Ajuda"
        QToolButton* report = nullptr;    // SpeedButton51 "Reportar um erro"
        QToolButton* about = nullptr;     // SpeedButton52 "Sobre o Dicionário Obravix"
        QToolButton* quiz = nullptr;      // SpeedButton53 "Testes de perguntas e respostas"
    };

    // side: the main window's side windows, set once they exist (they are
    // created after it). shownEntry: what an error report is about, an empty
    // entry while nothing is shown.
    ToolBarPanel(QObject* parent, const Controls& controls, const SideWindows& side,
                 std::function<Entry()> shownEntry);

    // Also the home panel's "Iniciar o quiz".
    void openQuiz();
    // "Reportar um erro" is off while a search left no entry to report on.
    void setReportEnabled(bool enabled);

Q_SIGNALS:
    void favoritesToggled();

private:
    void openSettings(); // "Configurações"
    void openManual();   // "Ajuda"
    void reportError();  // "Reportar um erro"
    void showAbout();    // "Sobre o Dicionário Obravix"

    QToolButton* report;
    const SideWindows& side;
    std::function<Entry()> shownEntry;
};
