// The search box: every change of its text reruns the entries query; the
// advanced panel and its three options; the keyboard of the search box.

#include "data/datasetmodel.h"
#include "data/dictionary.h"
#include "lookup/lookupsql.h"
#include "mainwindow.h"
#include "selectedrowdelegate.h"
#include "ui_mainwindow.h"

#include <QKeyEvent>
#include <QShortcut>
#include <QSignalBlocker>
#include <functional>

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
    const lookup::SearchOptions options = searchOptions(*ui);
    const lookup::Statement search = lookup::searchStatement(ui->Edit1->text(), options);
    if (lookup::searchShowsEnglish(options)) setEntryListField(inglesField);
    dm->show(search);
    if (dm->hasNoEntries()) searchForgiving(ui->Edit1->text(), options);
    if (dm->hasNoEntries()) {
        ui->DBText1->setText(QStringLiteral("Nada encontrado"));
        ui->SpeedButton51->setEnabled(false);
    }
}

// Only ticking the synonyms or contains option clears the English one; the
// English handler unticking them must not untick English in turn.
void MainWindow::synonymsOptionChanged()
{
    if (ui->CheckBox1->isChecked() && ui->CheckBox3->isChecked()) ui->CheckBox3->setChecked(false);
}

void MainWindow::containsOptionChanged()
{
    if (ui->CheckBox2->isChecked() && ui->CheckBox3->isChecked()) ui->CheckBox3->setChecked(false);
}

void MainWindow::englishOptionChanged()
{
    if (ui->CheckBox3->isChecked()) {
        ui->CheckBox1->setChecked(false);
        ui->CheckBox2->setChecked(false);
    }
    // Ticking leaves the column alone: the next search switches it.
    if (!ui->CheckBox3->isChecked()) setEntryListField(nomeField);
    ui->DBGrid1->viewport()->update();
}

void MainWindow::untickSearchOptions()
{
    ui->CheckBox1->setChecked(false);
    ui->CheckBox2->setChecked(false);
    ui->CheckBox3->setChecked(false);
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
        ui->Panel2->raise();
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
