#pragma once

#include "data/entry.h"
#include "dialogs/configdialog.h"

#include <QColor>
#include <QWidget>
#include <memory>
#include <optional>

namespace Ui {
class MainWindow;
}
namespace formlook {
class Anchors;
}
class Dictionary;
class DatasetColumnModel;
class ImageBox;
class ConfigDialog;
class FeedbackDialog;
class AboutDialog;
class WhatsNewDialog;
class PictureViewer;
class QuizWindow;
class UpdatePanel;
class RecentEntries;
class EntryRecorder;
class RecentEntriesPopup;
class QToolButton;
struct EntryKey;
class FavoritesPanel;
class SharePanel;
class ToolBarPanel;
class EntryViewPanel;
class SearchPanel;

// The windows the main window opens; created and owned by the start-up.
struct SideWindows
{
    ConfigDialog* config = nullptr;
    FeedbackDialog* feedBack = nullptr;
    AboutDialog* about = nullptr;
    WhatsNewDialog* update = nullptr;
    PictureViewer* image = nullptr;
    QuizWindow* quiz = nullptr;
};

// The main window. It wires the panels that own their controls and rules (the
// lookup, the entry view, the update panel, the favourites, copy and share,
// the tool bar), which never reach into each other's controls: what one does
// to the rest leaves it as a signal or a value this window hands on. The
// caption bar and the layout (frame.cpp) and the history (navigation.cpp) are
// still its own handlers.
class MainWindow : public QWidget, public AccentTarget
{
    Q_OBJECT
public:
    explicit MainWindow(Dictionary* dataModule, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The side windows are created after the main window, which they use as parent.
    void setSideWindows(const SideWindows& windows) { side = windows; }
    // Accent colour 2 as the tool bar shows it; other windows take it on.
    QColor toolBarColor() const;

    UpdatePanel* updatePanel() const { return updates; }
    FavoritesPanel* favoritesPanel() const { return favorites; }
    // Commits what is pending; a failure is reported and the close goes on.
    bool saveChanges();

    DatasetColumnModel* entryListModel() const { return entries; }

    // ---- Frame (frame.cpp)
    static constexpr int designWidth = 1214;
    static constexpr int designHeight = 725;
    // Maximized is only a geometry: the window reaches the work area's bottom.
    bool isMaximizedGeometry() const;
    // Whether the caption shows the active look's pictures ("-lf" otherwise).
    bool isActiveForCaption() const;
    // The stored accent colours, or the design colours when the settings
    // cannot be read; then the contrast of headings, lines and list texts.
    void applyAccentColors();
    // What the configuration dialog tints (Panel1 and Panel7, Panel4, the
    // speed buttons and the contrast table's controls).
    QColor accentColor1() const override;
    QColor accentColor2() const override;
    void setAccentColor1(const QColor& color) override;
    void setAccentColor2(const QColor& color) override;
    void setSpeedButtonColor(const QColor& color) override;
    void setContrastColor(const QString& control, Paint paint, const QColor& color) override;
    // Lays out the caption bar's neighbours and the four regions below it.
    void alignRegions();

    // ---- The entry panel
    int definitionFontSize() const;
    // Shows the entry of a term named elsewhere (the quiz's most-missed
    // terms) as a pick from the whole list would.
    void showEntryNamed(const QString& nome);
    // The definition shown, as its text reads.
    QString shownDefinition() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    std::unique_ptr<Ui::MainWindow> ui;
    SideWindows side;
    void setupPanels();
    void prepareFirstShow();
    void closeQueries();

    // ---- Frame (frame.cpp)
    void setupFrame();
    void showActive();
    void showInactive();
    // The caption buttons' pictures: the button's own name with the look's suffix.
    enum class CaptionLook
    {
        Active,
        Inactive,
        Hovered,
        Pressed
    };
    QString middleCaptionButton() const; // "restore" or "maximize"
    CaptionLook restingCaptionLook() const;
    void showCaptionButton(ImageBox* box, CaptionLook look);
    void showCaptionButtons(CaptionLook look);
    // What the three caption buttons do: Image2, Image7 and Image8.
    void closeWindow();
    void toggleMaximized();
    void minimizeWindow();

    // The entry a link of the definition names: the one of this slug whose
    // term the phrase reads as, shown as a pick from the whole list would.
    void showLinkedEntry(const QString& slug, const QString& phrase);

    // The panels: each owns its controls and rules (updatepanel.*,
    // favoritespanel.*, sharepanel.*, toolbarpanel.*, entryviewpanel.*,
    // searchpanel.* with browse.cpp and forgivingsearch.cpp).
    EntryViewPanel* entryView = nullptr;
    SearchPanel* search = nullptr;
    UpdatePanel* updates = nullptr;
    FavoritesPanel* favorites = nullptr;
    SharePanel* sharing = nullptr;
    ToolBarPanel* toolBar = nullptr;
    std::optional<Entry> shownEntry() const;

    // ---- History and "Recentes" (navigation.cpp)
    void setupNavigation();
    void closeNavigation(); // records the entry waiting and writes the list
    // Shows an entry of the whole list by its key; false when the dictionary
    // no longer has it.
    bool showEntryKey(const EntryKey& key);
    void stepBack();          // Alt+Left, the mouse's back button
    void stepForward();       // Alt+Right, the mouse's forward button
    void openRecentEntries(); // "Recentes", Ctrl+H
    RecentEntries* recentEntries = nullptr;
    EntryRecorder* recorder = nullptr;
    RecentEntriesPopup* recentPopup = nullptr;
    QToolButton* recentButton = nullptr;

    Dictionary* dm;
    DatasetColumnModel* entries = nullptr;
    formlook::Anchors* anchors = nullptr;
};
