#pragma once

#include "dialogs/unconfig.h"
#include "net/iprogress.h"

#include <QColor>
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmPrincipal;
}
namespace formlook {
class Anchors;
}
namespace lookup {
struct SearchOptions;
}
namespace share {
struct Hosts;
struct Entry;
} // namespace share
class TDataModule1;
class DatasetColumnModel;
class ImageBox;
class TfrmConfig;
class TfrmFeedBack;
class TfrmAbout;
class TfrmUpdate;
class TfrmImage;
class TfrmQuiz;

// The windows the main window opens; created and owned by the start-up.
struct SideWindows
{
    TfrmConfig* config = nullptr;
    TfrmFeedBack* feedBack = nullptr;
    TfrmAbout* about = nullptr;
    TfrmUpdate* update = nullptr;
    TfrmImage* image = nullptr;
    TfrmQuiz* quiz = nullptr;
};

// The main window. Its handlers are split by concern over several files of
// this folder; this one class holds the controls and the state they share.
class TfrmPrincipal : public QWidget, public IProgress, public AccentTarget
{
    Q_OBJECT
public:
    explicit TfrmPrincipal(TDataModule1* dataModule, QWidget* parent = nullptr);
    ~TfrmPrincipal() override;

    std::unique_ptr<Ui::TfrmPrincipal> ui;

    // The side windows are created after the main window, which they use as parent.
    void setSideWindows(const SideWindows& windows) { side = windows; }
    // Accent colour 2 as the tool bar shows it; other windows take it on.
    QColor toolBarColor() const;

    // ---- Update panel (updatepanel.cpp)
    // Start-up's share of the update panel: with the check off the panel invites
    // the user to press "Verificar"; with it on the manifest is fetched.
    void startupUpdateCheck(bool checkOn, int installedVersion);
    // The download's progress on the panel's bar.
    void NotifyProgress(const QString& text, qint64 current, qint64 maximum) override;
    // Commits what is pending; a failure is reported and the close goes on.
    bool SaveChanges();

    // Stops the favourites list from moving the entry list while code walks it.
    bool FavoritesScanning = false;
    // Set by the start-up update check only.
    bool updateAvailable = false;
    int installedDataVersion = 0;
    int availableDataVersion = 0;

    DatasetColumnModel* entryListModel() const { return entries; }
    DatasetColumnModel* favoritesListModel() const { return favorites; }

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

    // ---- Entry display (entrydisplay.cpp)
    static constexpr int definitionDefaultSize = 11; // points
    int definitionFontSize() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
#ifdef Q_OS_WIN
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

private:
    SideWindows side;
    void FormCreate();
    void FormShow();
    void FormClose();
    void fillDidYouKnow();

    // Lookup: search, letters, themes, next/previous, home, Você sabia?
    // (search.cpp, browse.cpp)
    void setupLookup();
    void setupBrowsing();
    void Edit1Change();
    void CheckBox1Change();
    void CheckBox2Change();
    void CheckBox3Change();
    void SpeedButton38Click();
    void SpeedButton49Click();
    void untickSearchOptions();
    void setEntryListField(const QString& field);
    bool Edit1KeyDown(QKeyEvent* event);
    int entryListPage() const; // rows the entry list shows at once
    void focusSearchBox();
    void SpeedButton1Click(QObject* Sender);
    void ComboBox1Change();
    void SpeedButton27Click();
    void SpeedButton32Click();
    void SpeedButton29Click();
    void SpeedButton37Click();

    // The forgiving search (forgivingsearch.cpp): when the search box's
    // statement finds nothing, the folded search, then suggestions.
    void setupForgivingSearch();
    void searchForgiving(const QString& typed, const lookup::SearchOptions& options);
    void showSuggestions(const QStringList& texts);
    void refreshSearchNotes();
    QWidget* suggestionsPanel = nullptr;

    // Favourites: add, delete, clear, follow, export
    // (favorites.cpp, export.cpp)
    void setupFavorites();
    void SpeedButton34Click();
    void SpeedButton33Click();
    void SpeedButton35Click();
    void DataSource2DataChange();
    void SpeedButton36Click();

    // ---- Frame (frame.cpp)
    void setupFrame();
    void FormActivate();
    void FormDeactivate();
    void FormResize();
    // The picture name of a caption button in its resting state.
    QString restingCaptionPicture(const QString& button) const;
    QString middleCaptionButton() const; // "restore" or "maximize"
    void setCaptionPicture(ImageBox* box, const QString& name);
    void Image2MouseEnter();
    void Image2MouseDown();
    void Image2MouseUp();
    void Image2MouseLeave();
    void Image2Click();
    void Image7MouseEnter();
    void Image7MouseDown();
    void Image7MouseUp();
    void Image7MouseLeave();
    void Image7Click();
    void Image8MouseEnter();
    void Image8MouseDown();
    void Image8MouseUp();
    void Image8MouseLeave();
    void Image8Click();
    void SpeedButton28Click();
    void SpeedButton30Click();
    void SpeedButton31Click();
    void SpeedButton51Click();
    void SpeedButton52Click();
    void SpeedButton53Click();

    // ---- Entry display (entrydisplay.cpp)
    void setupEntryDisplay();
    void DataSource1DataChange();
    // The data-aware labels follow the current row of the entries query.
    void refreshEntryLabels();
    void showEntryPicture(const QString& imagem, const QString& slug);
    void Image1Click();
    void SpeedButton45Click();
    void SpeedButton47Click();
    void SpeedButton48Click();
    void setDefinitionFontSize(int points);

    // ---- Update panel (updatepanel.cpp)
    void SpeedButton50Click(); // "Verificar" or "Atualizar"
    bool DownloadToFile(const QString& url, const QString& fileName);
    void checkForUpdate(int installed);
    void downloadUpdate(int installed);
    // False (and the user told) when the backup file could not be written.
    bool writeFavoritesBackup(const QString& fileName);
    void startInstaller(const QString& fileName);
    bool closing = false;

    // ---- Copy and share (share.cpp)
    void setupShare();
    void MenuItem1Click();     // "Copiar texto": the definition as shown
    void SpeedButton39Click(); // copy the entry
    void SpeedButton40Click(); // show or hide the share panel
    void SpeedButton46Click(); // close the share panel
    void SpeedButton41Click(); // Facebook
    void SpeedButton42Click(); // Twitter
    void SpeedButton43Click(); // LinkedIn
    void SpeedButton44Click(); // Pinterest
    void openShareLink(QString (*build)(const share::Hosts&, const share::Entry&));

    TDataModule1* dm;
    DatasetColumnModel* entries = nullptr;
    DatasetColumnModel* favorites = nullptr;
    formlook::Anchors* anchors = nullptr;
};
