// Moving through what the window has shown: the back and forward steps
// (Alt+Left, Alt+Right, the mouse's side buttons) and the "Recentes" list
// (its tool-bar button, Ctrl+H).

#include "navigation.h"

#include "data/dictionary.h"
#include "entryviewpanel.h"
#include "formlook.h"
#include "history/recententries.h"
#include "lookup/lookupsql.h"
#include "mainwindow.h"
#include "selectedrowdelegate.h"
#include "ui_mainwindow.h"
#include "widgets/controls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

EntryKey keyOf(const Entry& entry)
{
    return {entry.slug, entry.nome};
}

// The mouse's back and forward buttons anywhere over one window. They reach
// the control under the pointer first, and most controls take any button, so
// the application's filter sees them before the control does.
class SideButtonFilter final : public QObject
{
public:
    SideButtonFilter(QWidget* window, std::function<void()> back, std::function<void()> forward)
        : QObject(window), window(window), back(std::move(back)), forward(std::move(forward))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
            type != QEvent::MouseButtonDblClick)
            return false;
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button != Qt::BackButton && button != Qt::ForwardButton) return false;
        if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != window)
            return false;
        // One step per press (a quick second press comes as a press and then a
        // double click); the rest is taken too, so no control acts on it.
        if (type == QEvent::MouseButtonPress) (button == Qt::BackButton ? back : forward)();
        return true;
    }

private:
    QWidget* window;
    std::function<void()> back, forward;
};

// Tells the recorder when the entry panel comes in front of the home panel:
// the entry it shows is then seen, though it did not move (Enter in the
// search box shows the entry the list is on).
class FrontNotifier final : public QObject
{
public:
    FrontNotifier(QWidget* panel, std::function<void()> raised)
        : QObject(panel), raised(std::move(raised))
    {
        panel->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ZOrderChange) raised();
        return false;
    }

private:
    std::function<void()> raised;
};

// Hands the keys of a control to the recorder before the control moves the
// current entry with them.
class KeyNotifier final : public QObject
{
public:
    KeyNotifier(QObject* parent, EntryRecorder* recorder) : QObject(parent), recorder(recorder) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Enter moves nothing: it shows the entry the list is on, which the
        // user has then acted on.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Return && key != Qt::Key_Enter) recorder->keyPressed();
        }
        return false;
    }

private:
    EntryRecorder* recorder;
};

} // namespace

// ---- The recorder

EntryRecorder::EntryRecorder(RecentEntries* recent, std::function<bool()> entryShown,
                             QObject* parent)
    : QObject(parent), recentList(recent), entryShown(std::move(entryShown))
{
    decideSoon.setSingleShot(true);
    decideSoon.setInterval(0);
    connect(&decideSoon, &QTimer::timeout, this, &EntryRecorder::decide);
    settle.setParent(this);
    settle.setObjectName(QStringLiteral("settleTimer"));
    settle.setSingleShot(true);
    settle.setInterval(settleMs);
    connect(&settle, &QTimer::timeout, this, &EntryRecorder::record);
}

void EntryRecorder::entryChanged(const EntryKey& key)
{
    pending = key;
    hasPending = true;
    decideSoon.start();
}

void EntryRecorder::keyPressed()
{
    byKeyboard = true;
    decideSoon.start();
}

void EntryRecorder::decide()
{
    const bool keys = byKeyboard;
    byKeyboard = false;
    if (!hasPending) return;
    if (keys)
        settle.start();
    else
        record();
}

void EntryRecorder::flush()
{
    decideSoon.stop();
    byKeyboard = false;
    if (hasPending) record();
}

void EntryRecorder::dropPending()
{
    decideSoon.stop();
    settle.stop();
    hasPending = false;
}

void EntryRecorder::record()
{
    settle.stop();
    hasPending = false;
    if (pending.isEmpty() || !entryShown()) return;
    steps.visit(pending);
    recentList->add(pending);
}

// ---- The "Recentes" list

RecentEntriesPopup::RecentEntriesPopup(QWidget* parent)
    : QFrame(parent, Qt::Popup), items(new QListWidget(this))
{
    setObjectName(QStringLiteral("PanelRecentes"));
    setAccessibleName(QStringLiteral("Recentes"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette look = palette();
    look.setColor(QPalette::Window, Qt::white);
    look.setColor(QPalette::WindowText, QColor(48, 50, 52));
    setPalette(look);

    auto* heading = new QLabel(QStringLiteral("Recentes"), this);
    heading->setObjectName(QStringLiteral("LabelRecentes"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    items->setObjectName(QStringLiteral("ListRecentes"));
    items->setAccessibleName(QStringLiteral("Recentes"));
    items->setFrameShape(QFrame::NoFrame);
    items->setItemDelegate(new SelectedRowDelegate(items));
    items->setUniformItemSizes(true);
    items->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    items->installEventFilter(this);
    connect(items, &QListWidget::itemClicked, this, &RecentEntriesPopup::choose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 6, 1, 1);
    layout->setSpacing(4);
    heading->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(heading);
    layout->addWidget(items);
    setFixedWidth(280);
}

void RecentEntriesPopup::setEntries(const QList<EntryKey>& keys)
{
    items->clear();
    for (const EntryKey& key : keys) {
        auto* item = new QListWidgetItem(key.nome.isEmpty() ? key.slug : key.nome, items);
        item->setData(Qt::UserRole, key.slug);
        item->setData(Qt::UserRole + 1, key.nome);
    }
    if (keys.isEmpty()) {
        auto* none = new QListWidgetItem(QStringLiteral("Nenhum verbete visto ainda"), items);
        none->setFlags(Qt::NoItemFlags);
    } else {
        items->setCurrentRow(0);
    }
    // As tall as its entries, up to a screenful of the entry list; the rest scrolls.
    const int rows = std::clamp(items->count(), 1, 16);
    items->setFixedHeight(rows * SelectedRowDelegate::rowHeight + 2 * items->frameWidth());
    adjustSize();
}

void RecentEntriesPopup::popUpBelow(QWidget* anchor)
{
    QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height()));
    const QRect room = anchor->screen()->availableGeometry();
    if (at.x() + width() > room.right()) at.setX(at.x() + anchor->width() - width());
    move(at);
    focusBefore = QApplication::focusWidget();
    show();
    items->setFocus(Qt::PopupFocusReason);
}

bool RecentEntriesPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == items && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            choose(items->currentItem());
            return true;
        case Qt::Key_Escape:
            close();
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void RecentEntriesPopup::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    if (QWidget* w = focusBefore.data()) {
        w->window()->activateWindow();
        w->setFocus(Qt::PopupFocusReason);
    }
    focusBefore = nullptr;
}

void RecentEntriesPopup::choose(QListWidgetItem* item)
{
    if (!item || !(item->flags() & Qt::ItemIsEnabled)) return;
    const EntryKey key{item->data(Qt::UserRole).toString(),
                       item->data(Qt::UserRole + 1).toString()};
    close();
    Q_EMIT chosen(key);
}

// ---- The window's side

void MainWindow::setupNavigation()
{
    recentEntries = new RecentEntries(RecentEntries::defaultPath(), this);
    recentEntries->load();
    recorder = new EntryRecorder(
        recentEntries,
        [this] {
            // The panel raised last is the one in front.
            const QObjectList& panels = ui->Panel2->parentWidget()->children();
            return panels.indexOf(ui->Panel2) > panels.indexOf(ui->Panel6);
        },
        this);
    connect(dm, &Dictionary::currentEntryChanged, recorder,
            [this](const Entry& entry) { recorder->entryChanged(keyOf(entry)); });
    new FrontNotifier(ui->Panel2, [this] { recorder->entryChanged(keyOf(dm->currentEntry())); });
    for (QWidget* keyed : {static_cast<QWidget*>(ui->Edit1), static_cast<QWidget*>(ui->DBGrid1)})
        keyed->installEventFilter(new KeyNotifier(keyed, recorder));

    // Where the browsers have them, and the keyboards' own back and forward
    // keys. Not the desktop's whole list for back: on Windows it holds
    // Backspace, which the lists would take from the user's typing.
    const struct
    {
        QKeySequence keys[2];
        void (MainWindow::*step)();
    } stepKeys[] = {
        {{QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)}, &MainWindow::stepBack},
        {{QKeySequence(Qt::ALT | Qt::Key_Right), QKeySequence(Qt::Key_Forward)},
         &MainWindow::stepForward}};
    for (const auto& k : stepKeys)
        for (const QKeySequence& key : k.keys)
            connect(new QShortcut(key, this), &QShortcut::activated, this, k.step);
    new SideButtonFilter(
        this, [this] { stepBack(); }, [this] { stepForward(); });

    // The tool bar's button, drawn as its neighbours are.
    recentButton = new QToolButton(ui->Panel4);
    recentButton->setObjectName(QStringLiteral("SpeedButtonRecentes"));
    recentButton->setAccessibleName(QStringLiteral("Recentes"));
    recentButton->setToolTip(QStringLiteral("Recentes"));
    recentButton->setGeometry(ui->SpeedButton53->geometry().translated(48, 0));
    recentButton->setAutoRaise(true);
    recentButton->setFocusPolicy(ui->SpeedButton53->focusPolicy());
    recentButton->setIcon(QIcon(QStringLiteral(":/icons/recent.svg")));
    recentButton->setIconSize(ui->SpeedButton53->iconSize());
    recentButton->setCursor(Qt::PointingHandCursor);
    formlook::setColor(recentButton, formlook::color(ui->SpeedButton53));
    outlineFocus(recentButton);
    setTabOrder(ui->SpeedButton53, recentButton);
    connect(recentButton, &QToolButton::clicked, this, &MainWindow::openRecentEntries);
    connect(new QShortcut(QKeySequence(QStringLiteral("Ctrl+H")), this), &QShortcut::activated,
            this, &MainWindow::openRecentEntries);

    recentPopup = new RecentEntriesPopup(this);
    connect(recentPopup, &RecentEntriesPopup::chosen, this, [this](const EntryKey& key) {
        recorder->flush();
        showEntryKey(key);
    });
}

void MainWindow::closeNavigation()
{
    recorder->flush();
    recentEntries->save();
}

bool MainWindow::showEntryKey(const EntryKey& key)
{
    // By the slug first, which homonyms do not share; a slug used twice, or
    // none, falls back on the term.
    const auto locateKey = [this](const EntryKey& k) {
        if (!k.slug.isEmpty() && dm->locate(QStringLiteral("slug"), k.slug) &&
            dm->currentEntry().nome == k.nome)
            return true;
        return dm->locate(QStringLiteral("nome"), k.nome);
    };
    const EntryKey before = keyOf(dm->currentEntry());
    dm->show({lookup::Query::WholeListPlain, {}});
    if (!locateKey(key)) {
        // Gone with a new copy of the dictionary: it leaves the list, and the
        // entry shown before stays, rather than the list's first.
        recentEntries->remove(key);
        if (!before.isEmpty()) locateKey(before);
        recorder->dropPending();
        return false;
    }
    entryView->showEntry(dm->currentEntry());
    return true;
}

void MainWindow::showEntryNamed(const QString& nome)
{
    showEntryKey({QString(), nome});
}

void MainWindow::stepBack()
{
    recorder->flush();
    if (const auto key = recorder->history().back()) showEntryKey(*key);
}

void MainWindow::stepForward()
{
    recorder->flush();
    if (const auto key = recorder->history().forward()) showEntryKey(*key);
}

void MainWindow::openRecentEntries()
{
    recorder->flush();
    recentPopup->setEntries(recentEntries->entries());
    recentPopup->popUpBelow(recentButton);
}
