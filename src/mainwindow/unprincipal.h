#pragma once

#include "dialogs/configdialog.h"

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
class ConfigDialog;
class FeedbackDialog;
class AboutDialog;
class WhatsNewDialog;
class PictureViewer;
class QuizWindow;
class UpdatePanel;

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

// The main window. Its handlers are split by concern over several files of
// this folder; this one class holds the controls and the state they share.
class TfrmPrincipal : public QWidget, public AccentTarget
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

    UpdatePanel* updatePanel() const { return updates; }
    // Commits what is pending; a failure is reported and the close goes on.
    bool SaveChanges();

    // Stops the favourites list from moving the entry list while code walks it.
    bool FavoritesScanning = false;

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
    // Shows the entry of a term named elsewhere (the quiz's most-missed
    // terms) as a pick from the whole list would.
    void showEntryNamed(const QString& nome);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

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
    void Edit1Change();        // the search box, on every change
    void CheckBox1Change();    // "Pesquisar também por sinônimos"
    void CheckBox2Change();    // "Palavras que contenham..."
    void CheckBox3Change();    // "Pesquisar em inglês"
    void SpeedButton38Click(); // "+": shows the advanced search panel
    void SpeedButton49Click(); // closes the advanced search panel
    void untickSearchOptions();
    void setEntryListField(const QString& field);
    bool Edit1KeyDown(QKeyEvent* event); // arrows and page keys move the entry list
    int entryListPage() const;           // rows the entry list shows at once
    void focusSearchBox();
    void SpeedButton1Click(QObject* Sender); // the 26 letter buttons
    void ComboBox1Change();                  // the theme list
    void SpeedButton27Click();               // "Próximo verbete"
    void SpeedButton32Click();               // "Verbete anterior"
    void SpeedButton29Click();               // "Ir para a tela inicial"
    void SpeedButton37Click();               // another entry for "Você sabia?"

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
    void SpeedButton34Click();    // "Adicionar aos favoritos"
    void SpeedButton33Click();    // "Excluir item"
    void SpeedButton35Click();    // "Limpar"
    void DataSource2DataChange(); // the favourites list moved: follow it
    void SpeedButton36Click();    // "Exportar"

    // ---- Frame (frame.cpp)
    void setupFrame();
    void FormActivate();
    void FormDeactivate();
    void FormResize();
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
    // The three caption buttons: close (Image2), maximize or restore (Image7)
    // and minimize (Image8). The mouse handlers only change the picture.
    void Image2MouseEnter();
    void Image2MouseDown();
    void Image2MouseUp();
    void Image2MouseLeave();
    void Image2Click(); // close
    void Image7MouseEnter();
    void Image7MouseDown();
    void Image7MouseUp();
    void Image7MouseLeave();
    void Image7Click(); // maximize or restore
    void Image8MouseEnter();
    void Image8MouseDown();
    void Image8MouseUp();
    void Image8MouseLeave();
    void Image8Click();        // minimize
    void SpeedButton28Click(); // "Configurações"
    void SpeedButton30Click(); // "Mostrar / ocultar painel de favoritos"
    void SpeedButton31Click(); // "Ajuda"
    void SpeedButton51Click(); // "Reportar um erro"
    void SpeedButton52Click(); // "Sobre o Dicionário Obravix"
    void SpeedButton53Click(); // "Testes de perguntas e respostas"

    // ---- Entry display (entrydisplay.cpp)
    void setupEntryDisplay();
    void DataSource1DataChange(); // the entries query moved: fill what is not data-aware
    // The data-aware labels follow the current row of the entries query.
    void refreshEntryLabels();
    void showEntryPicture(const QString& imagem, const QString& slug);
    void Image1Click();        // the entry's picture: opens the viewer
    void SpeedButton45Click(); // "Diminuir fonte"
    void SpeedButton47Click(); // "Aumentar fonte"
    void SpeedButton48Click(); // "Fonte do tamanho padrão"
    void setDefinitionFontSize(int points);

    UpdatePanel* updates = nullptr;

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
