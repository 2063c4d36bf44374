// The search box: every change of its text reruns the entries query; the
// advanced panel and its four options, the last of which searches the
// definitions; the keyboard of the search box.

#include "searchpanel.h"

#include "data/datasetmodel.h"
#include "data/dictionary.h"
#include "lookup/lookupsql.h"
#include "lookup/searchindex.h"
#include "selectedrowdelegate.h"
#include "widgets/entrylistview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPointer>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolButton>
#include <functional>
#include <thread>

namespace {

// Hands the key presses of one widget to a function first.
class KeyPressFilter final : public QObject
{
public:
    KeyPressFilter(QObject* parent, std::function<bool(QKeyEvent*)> handler)
        : QObject(parent), handler(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && handler(static_cast<QKeyEvent*>(event)))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QKeyEvent*)> handler;
};

const QString nomeField = QStringLiteral("nome");
const QString preparingNote = QStringLiteral("Preparando a busca nas definições…");

QString foundNote(int count)
{
    if (count == 0) return QStringLiteral("Nenhum verbete encontrado");
    if (count == 1) return QStringLiteral("1 verbete encontrado");
    return QStringLiteral("%1 verbetes encontrados")
        .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(count));
}
const QString inglesField = QStringLiteral("ingles");

} // namespace

SearchPanel::SearchPanel(QWidget* window, const Controls& controls, Dictionary& dictionary)
    : QObject(window), ui(controls), dm(dictionary)
{
    ui.list->setModel(dm.entryList());
    ui.list->setSelectionModel(dm.entryList()->selectionModel());
    connect(ui.searchBox, &QLineEdit::textChanged, this, &SearchPanel::searchTextChanged);
    connect(ui.synonyms, &QCheckBox::toggled, this, &SearchPanel::synonymsOptionChanged);
    connect(ui.contains, &QCheckBox::toggled, this, &SearchPanel::containsOptionChanged);
    connect(ui.english, &QCheckBox::toggled, this, &SearchPanel::englishOptionChanged);
    connect(ui.definitions, &QCheckBox::toggled, this, &SearchPanel::definitionsOptionChanged);
    connect(ui.advanced, &QToolButton::clicked, this, &SearchPanel::showAdvancedSearch);
    connect(ui.closeAdvanced, &QToolButton::clicked, this, &SearchPanel::hideAdvancedSearch);
    setupBrowsing();
    setupForgivingSearch();
    // All rows have one height: the list places them by number, so a list of
    // the whole dictionary costs no more to show than a short one.
    ui.list->setRowHeight(SelectedRowDelegate::rowHeight);

    ui.searchBox->installEventFilter(
        new KeyPressFilter(this, [this](QKeyEvent* e) { return searchBoxKeyPressed(e); }));
    for (const char* keys : {"Ctrl+L", "Ctrl+F"}) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(keys)), window);
        connect(shortcut, &QShortcut::activated, this, &SearchPanel::focusSearchBox);
    }
}

lookup::SearchOptions SearchPanel::searchOptions() const
{
    return {!ui.advancedPanel->isHidden(), ui.synonyms->isChecked(), ui.contains->isChecked(),
            ui.english->isChecked()};
}

bool SearchPanel::showSlugInWholeList(const QString& slug)
{
    dm.show({lookup::Query::WholeListPlain, {}});
    return dm.locate(QStringLiteral("slug"), slug);
}

void SearchPanel::locateSlug(const QString& slug)
{
    dm.locate(QStringLiteral("slug"), slug);
}

void SearchPanel::setEntryListField(const QString& field)
{
    dm.entryList()->setField(field);
    ui.list->viewport()->update();
}

void SearchPanel::searchTextChanged()
{
    // Back to "Todos" without listing the whole dictionary.
    {
        const QSignalBlocker quiet(ui.themes);
        ui.themes->setCurrentIndex(0);
    }
    dm.closeLookup();
    Q_EMIT reportableChanged(true);
    const QString typed = ui.searchBox->text();
    // A text with no word to look for lists what the plain search lists.
    const std::optional<lookup::Statement> inDefinitions =
        definitionsOptionTicked() ? lookup::definitionsStatement(typed) : std::nullopt;
    if (inDefinitions) {
        // Until the definitions are read, "Nada encontrado" would be untrue;
        // there is no entry to report either.
        if (!searchDefinitions(*inDefinitions)) {
            Q_EMIT reportableChanged(false);
            return;
        }
    } else {
        const lookup::SearchOptions options = searchOptions();
        const lookup::Statement search = lookup::searchStatement(typed, options);
        if (lookup::searchShowsEnglish(options)) setEntryListField(inglesField);
        dm.show(search);
        if (dm.hasNoEntries()) searchForgiving(typed, options);
    }
    if (dm.hasNoEntries()) {
        Q_EMIT nothingFound();
        Q_EMIT reportableChanged(false);
    }
}

// Only ticking the synonyms or contains option clears the English one; the
// English handler unticking them must not untick English in turn. The
// definitions option goes with none of the others: ticking it clears them,
// ticking any of them clears it.
void SearchPanel::synonymsOptionChanged()
{
    if (!ui.synonyms->isChecked()) return;
    ui.english->setChecked(false);
    ui.definitions->setChecked(false);
}

void SearchPanel::containsOptionChanged()
{
    if (!ui.contains->isChecked()) return;
    ui.english->setChecked(false);
    ui.definitions->setChecked(false);
}

void SearchPanel::englishOptionChanged()
{
    if (ui.english->isChecked()) {
        ui.synonyms->setChecked(false);
        ui.contains->setChecked(false);
        ui.definitions->setChecked(false);
    }
    // Ticking leaves the column alone: the next search switches it.
    if (!ui.english->isChecked()) setEntryListField(nomeField);
    ui.list->viewport()->update();
}

void SearchPanel::definitionsOptionChanged()
{
    if (!ui.definitions->isChecked()) return;
    ui.synonyms->setChecked(false);
    ui.contains->setChecked(false);
    ui.english->setChecked(false);
    // The definitions' words take seconds to read in a big dictionary: they
    // start now, while the user types.
    SearchIndex::prepareDefinitionsAhead(dm.database().handle());
}

bool SearchPanel::definitionsOptionTicked() const
{
    return !ui.advancedPanel->isHidden() && ui.definitions->isChecked();
}

bool SearchPanel::searchDefinitions(const lookup::Statement& statement)
{
    const SearchIndex* index = SearchIndex::of(dm.database().handle());
    // Asked before the search: they may be read while it runs, after it found nothing.
    const bool readBefore = !index || index->definitionsReady();
    dm.show(statement);
    if (!readBefore) {
        // Asked again after the search too: read while it ran, it may have
        // found them or not, and its rows must not stand next to the note.
        if (!index->definitionsReady() && awaitDefinitions(*index)) {
            ui.statusBar->showMessage(preparingNote);
            return false;
        }
        // Read (or given up, and left to SQLite) meanwhile: ask again.
        dm.show(statement);
    }
    ui.statusBar->showMessage(foundNote(dm.entryCount()));
    return true;
}

// True while the definitions are being read; definitionsRead() follows once
// they are. Only one wait at a time, however many keys are typed meanwhile.
bool SearchPanel::awaitDefinitions(const SearchIndex& index)
{
    if (definitionsAwaited == &index) return true;
    const std::thread::id here = std::this_thread::get_id();
    bool atOnce = false;
    QPointer<SearchPanel> self(this);
    index.whenDefinitionsReady([self, here, &atOnce] {
        // Called at once on this thread when they are already read;
        // otherwise later, on the thread that read them.
        if (std::this_thread::get_id() == here) {
            atOnce = true;
            return;
        }
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [self] {
                    if (self) self->definitionsRead();
                },
                Qt::QueuedConnection);
    });
    if (atOnce) return false;
    definitionsAwaited = &index;
    return true;
}

void SearchPanel::definitionsRead()
{
    definitionsAwaited = nullptr;
    if (definitionsOptionTicked()) searchTextChanged();
}

void SearchPanel::untickSearchOptions()
{
    ui.synonyms->setChecked(false);
    ui.contains->setChecked(false);
    ui.english->setChecked(false);
    ui.definitions->setChecked(false);
}

void SearchPanel::showAdvancedSearch()
{
    setEntryListField(nomeField);
    ui.advancedPanel->setVisible(ui.advancedPanel->isHidden());
    if (ui.advancedPanel->isHidden()) untickSearchOptions();
}

void SearchPanel::hideAdvancedSearch()
{
    ui.advancedPanel->hide();
    untickSearchOptions();
    setEntryListField(nomeField);
}

// ---- Keyboard of the search box

bool SearchPanel::searchBoxKeyPressed(QKeyEvent* event)
{
    if (event->modifiers() & ~Qt::KeypadModifier) return false;
    const int row = dm.currentRow();
    switch (event->key()) {
    case Qt::Key_Down:
        dm.nextEntry();
        return true;
    case Qt::Key_Up:
        dm.previousEntry();
        return true;
    case Qt::Key_PageDown:
        if (row >= 0) dm.moveToRow(std::min(row + entryListPage(), dm.entryCount() - 1));
        return true;
    case Qt::Key_PageUp:
        if (row >= 0) dm.moveToRow(std::max(row - entryListPage(), 0));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT entryAsked();
        return true;
    default:
        return false;
    }
}

int SearchPanel::entryListPage() const
{
    const QListView* list = ui.list;
    int rowHeight = list->sizeHintForRow(0);
    if (rowHeight <= 0) rowHeight = 22;
    return std::max(1, list->viewport()->height() / rowHeight);
}

void SearchPanel::focusSearchBox()
{
    ui.searchBox->setFocus(Qt::ShortcutFocusReason);
    ui.searchBox->selectAll();
}
