// The search that forgives: when the search box's own statement finds
// nothing, the same search on folded texts (no accents, no case, no blanks,
// hyphens or apostrophes), noted in the status bar; when that finds nothing
// either, a few close terms to click under "Nada encontrado".

#include "data/dictionary.h"
#include "lookup/lookupsql.h"
#include "searchpanel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

const QString approximateNote =
    QStringLiteral("Nenhum resultado exato; mostrando resultados aproximados.");
constexpr int maxSuggestions = 5;

} // namespace

void SearchPanel::setupForgivingSearch()
{
    // The suggestions sit where the definition would be; the definition is
    // empty while they show, and its copy and type size stay its own.
    ui.suggestions->setObjectName(QStringLiteral("PanelSuggestions"));
    auto* lines = new QVBoxLayout(ui.suggestions);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    auto* heading = new QLabel(QStringLiteral("Você quis dizer:"), ui.suggestions);
    heading->setObjectName(QStringLiteral("LabelSuggestions"));
    lines->addWidget(heading);
    // Links, as texts to follow rather than commands.
    ui.suggestions->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; padding: 1px 0;"
                       " color: rgb(0, 84, 166); text-decoration: underline; }"
                       "QPushButton:hover { color: rgb(0, 51, 102); }"));
    for (int i = 0; i < maxSuggestions; ++i) {
        // Push buttons, not tool buttons: the accent colours tint every tool
        // button of the window as a speed button.
        auto* b = new QPushButton(ui.suggestions);
        b->setObjectName(QStringLiteral("SuggestionButton%1").arg(i + 1));
        b->setFlat(true);
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::TabFocus);
        lines->addWidget(b, 0, Qt::AlignLeft);
        connect(b, &QPushButton::clicked, this, [this, b] {
            ui.searchBox->setText(b->property("term").toString());
            ui.searchBox->setFocus(Qt::OtherFocusReason);
        });
    }
    ui.suggestions->hide();

    // Light on the dark bar, as the bar's own colour asks.
    QPalette bar = ui.statusBar->palette();
    bar.setColor(QPalette::WindowText, QColor(230, 230, 230));
    ui.statusBar->setPalette(bar);

    connect(&dm, &Dictionary::lookupReset, this, &SearchPanel::refreshSearchNotes);
}

void SearchPanel::searchForgiving(const QString& typed, const lookup::SearchOptions& options)
{
    const std::optional<lookup::Statement> folded = lookup::foldedSearchStatement(typed, options);
    if (!folded) return;
    // A folded search that would find nothing leaves the exact statement in
    // the query: the screen is the one of a search without forgiveness.
    if (dm.anyRow(*folded))
        dm.show(*folded);
    else
        showSuggestions(dm.suggestions(typed, lookup::suggestionSource(options), maxSuggestions));
}

void SearchPanel::showSuggestions(const QStringList& texts)
{
    const QList<QPushButton*> buttons =
        ui.suggestions->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const QString term = i < texts.size() ? texts[i] : QString();
        buttons[i]->setVisible(!term.isEmpty());
        buttons[i]->setProperty("term", term);
        // A lone '&' would mark a shortcut letter instead of showing.
        buttons[i]->setText(QString(term).replace(QLatin1Char('&'), QLatin1String("&&")));
    }
    ui.suggestions->setVisible(!texts.isEmpty());
}

// The note says the list is approximate exactly while it is; any other
// statement of the entries query (a new search, a letter, a theme) takes
// the note and the suggestions away.
void SearchPanel::refreshSearchNotes()
{
    const std::optional<lookup::Query> shown = dm.lookupQuery();
    if (shown && !dm.hasNoEntries() && lookup::isForgiving(*shown))
        ui.statusBar->showMessage(approximateNote);
    else
        ui.statusBar->clearMessage();
    ui.suggestions->hide();
}
