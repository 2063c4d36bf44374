// The search box: every change of its text reruns the entries query; the
// advanced panel and its four options, the last of which searches the
// definitions; the keyboard of the search box.

#include "data/datasetmodel.h"
#include "data/dictionary.h"
#include "entryviewpanel.h"
#include "lookup/lookupsql.h"
#include "lookup/searchindex.h"
#include "mainwindow.h"
#include "selectedrowdelegate.h"
#include "ui_mainwindow.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QPointer>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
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

lookup::SearchOptions searchOptions(const Ui::MainWindow& ui)
{
    return {!ui.Panel15->isHidden(), ui.CheckBox1->isChecked(), ui.CheckBox2->isChecked(),
            ui.CheckBox3->isChecked()};
}

} // namespace

void MainWindow::setupLookup()
{
    connect(ui->Edit1, &QLineEdit::textChanged, this, &MainWindow::searchTextChanged);
    connect(ui->CheckBox1, &QCheckBox::toggled, this, &MainWindow::synonymsOptionChanged);
    connect(ui->CheckBox2, &QCheckBox::toggled, this, &MainWindow::containsOptionChanged);
    connect(ui->CheckBox3, &QCheckBox::toggled, this, &MainWindow::englishOptionChanged);
    connect(ui->CheckBox4, &QCheckBox::toggled, this, &MainWindow::definitionsOptionChanged);
    connect(ui->SpeedButton38, &QToolButton::clicked, this, &MainWindow::showAdvancedSearch);
    connect(ui->SpeedButton49, &QToolButton::clicked, this, &MainWindow::hideAdvancedSearch);
    setupBrowsing();
    setupForgivingSearch();
    // All rows have one height: the list places them by number, so a list of
    // the whole dictionary costs no more to show than a short one.
    ui->DBGrid1->setRowHeight(SelectedRowDelegate::rowHeight);

    ui->Edit1->installEventFilter(
        new KeyPressFilter(this, [this](QKeyEvent* e) { return searchBoxKeyPressed(e); }));
    for (const char* keys : {"Ctrl+L", "Ctrl+F"}) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(keys)), this);
        connect(shortcut, &QShortcut::activated, this, &MainWindow::focusSearchBox);
    }
}

void MainWindow::setEntryListField(const QString& field)
{
    entries->setField(field);
    ui->DBGrid1->viewport()->update();
}

void MainWindow::searchTextChanged()
{
    // Back to "Todos" without listing the whole dictionary.
    {
        const QSignalBlocker quiet(ui->ComboBox1);
        ui->ComboBox1->setCurrentIndex(0);
    }
    dm->closeLookup();
    ui->SpeedButton51->setEnabled(true);
    const QString typed = ui->Edit1->text();
    // A text with no word to look for lists what the plain search lists.
    const std::optional<lookup::Statement> inDefinitions =
        definitionsOptionTicked() ? lookup::definitionsStatement(typed) : std::nullopt;
    if (inDefinitions) {
        // Until the definitions are read, "Nada encontrado" would be untrue;
        // there is no entry to report either.
        if (!searchDefinitions(*inDefinitions)) {
            ui->SpeedButton51->setEnabled(false);
            return;
        }
    } else {
        const lookup::SearchOptions options = searchOptions(*ui);
        const lookup::Statement search = lookup::searchStatement(typed, options);
        if (lookup::searchShowsEnglish(options)) setEntryListField(inglesField);
        dm->show(search);
        if (dm->hasNoEntries()) searchForgiving(typed, options);
    }
    if (dm->hasNoEntries()) {
        entryView->showNothingFound();
        ui->SpeedButton51->setEnabled(false);
    }
}

// Only ticking the synonyms or contains option clears the English one; the
// English handler unticking them must not untick English in turn. The
// definitions option goes with none of the others: ticking it clears them,
// ticking any of them clears it.
void MainWindow::synonymsOptionChanged()
{
    if (!ui->CheckBox1->isChecked()) return;
    ui->CheckBox3->setChecked(false);
    ui->CheckBox4->setChecked(false);
}

void MainWindow::containsOptionChanged()
{
    if (!ui->CheckBox2->isChecked()) return;
    ui->CheckBox3->setChecked(false);
    ui->CheckBox4->setChecked(false);
}

void MainWindow::englishOptionChanged()
{
    if (ui->CheckBox3->isChecked()) {
        ui->CheckBox1->setChecked(false);
        ui->CheckBox2->setChecked(false);
        ui->CheckBox4->setChecked(false);
    }
    // Ticking leaves the column alone: the next search switches it.
    if (!ui->CheckBox3->isChecked()) setEntryListField(nomeField);
    ui->DBGrid1->viewport()->update();
}

void MainWindow::definitionsOptionChanged()
{
    if (!ui->CheckBox4->isChecked()) return;
    ui->CheckBox1->setChecked(false);
    ui->CheckBox2->setChecked(false);
    ui->CheckBox3->setChecked(false);
    // The definitions' words take seconds to read in a big dictionary: they
    // start now, while the user types.
    SearchIndex::prepareDefinitionsAhead(dm->database().handle());
}

bool MainWindow::definitionsOptionTicked() const
{
    return !ui->Panel15->isHidden() && ui->CheckBox4->isChecked();
}

bool MainWindow::searchDefinitions(const lookup::Statement& statement)
{
    const SearchIndex* index = SearchIndex::of(dm->database().handle());
    // Asked before the search: they may be read while it runs, after it found nothing.
    const bool readBefore = !index || index->definitionsReady();
    dm->show(statement);
    if (!readBefore) {
        // Asked again after the search too: read while it ran, it may have
        // found them or not, and its rows must not stand next to the note.
        if (!index->definitionsReady() && awaitDefinitions(*index)) {
            ui->StatusBar1->showMessage(preparingNote);
            return false;
        }
        // Read (or given up, and left to SQLite) meanwhile: ask again.
        dm->show(statement);
    }
    ui->StatusBar1->showMessage(foundNote(dm->entryCount()));
    return true;
}

// True while the definitions are being read; definitionsRead() follows once
// they are. Only one wait at a time, however many keys are typed meanwhile.
bool MainWindow::awaitDefinitions(const SearchIndex& index)
{
    if (definitionsAwaited == &index) return true;
    const std::thread::id here = std::this_thread::get_id();
    bool atOnce = false;
    QPointer<MainWindow> self(this);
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

void MainWindow::definitionsRead()
{
    definitionsAwaited = nullptr;
    if (definitionsOptionTicked()) searchTextChanged();
}

void MainWindow::untickSearchOptions()
{
    ui->CheckBox1->setChecked(false);
    ui->CheckBox2->setChecked(false);
    ui->CheckBox3->setChecked(false);
    ui->CheckBox4->setChecked(false);
}

void MainWindow::showAdvancedSearch()
{
    setEntryListField(nomeField);
    ui->Panel15->setVisible(ui->Panel15->isHidden());
    if (ui->Panel15->isHidden()) untickSearchOptions();
}

void MainWindow::hideAdvancedSearch()
{
    ui->Panel15->hide();
    untickSearchOptions();
    setEntryListField(nomeField);
}

// ---- Keyboard of the search box

bool MainWindow::searchBoxKeyPressed(QKeyEvent* event)
{
    if (event->modifiers() & ~Qt::KeypadModifier) return false;
    const int row = dm->currentRow();
    switch (event->key()) {
    case Qt::Key_Down:
        dm->nextEntry();
        return true;
    case Qt::Key_Up:
        dm->previousEntry();
        return true;
    case Qt::Key_PageDown:
        if (row >= 0) dm->moveToRow(std::min(row + entryListPage(), dm->entryCount() - 1));
        return true;
    case Qt::Key_PageUp:
        if (row >= 0) dm->moveToRow(std::max(row - entryListPage(), 0));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        entryView->bringToFront();
        return true;
    default:
        return false;
    }
}

int MainWindow::entryListPage() const
{
    const QListView* list = ui->DBGrid1;
    int rowHeight = list->sizeHintForRow(0);
    if (rowHeight <= 0) rowHeight = 22;
    return std::max(1, list->viewport()->height() / rowHeight);
}

void MainWindow::focusSearchBox()
{
    ui->Edit1->setFocus(Qt::ShortcutFocusReason);
    ui->Edit1->selectAll();
}
