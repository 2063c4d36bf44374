#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class EntryListView;
class QStatusBar;
class QToolButton;
class QWidget;
class Dictionary;
class ImageBox;
class SearchIndex;
namespace lookup {
struct SearchOptions;
struct Statement;
} // namespace lookup

// The lookup: the search box and its advanced options (the last of which
// searches the definitions, waiting for them to be read), the search that
// forgives with its suggestions, the letter buttons, the theme list, next and
// previous entry, the home panel with "Você sabia?", and the status bar's
// notes about the search. It owns these controls and moves the dictionary's
// entries query; what it does to the rest of the window leaves it as a signal.
class SearchPanel final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchPanel)
public:
    // The controls the panel owns, by their designer names.
    struct Controls
    {
        QLineEdit* searchBox = nullptr;       // Edit1
        EntryListView* list = nullptr;        // DBGrid1: the entry list
        QToolButton* advanced = nullptr;      // SpeedButton38 "+": the advanced search panel
        QWidget* advancedPanel = nullptr;     // Panel15
        QToolButton* closeAdvanced = nullptr; // SpeedButton49
        QCheckBox* synonyms = nullptr;        // CheckBox1 "Pesquisar também por sinônimos"
        QCheckBox* contains = nullptr;        // CheckBox2 "Palavras que contenham..."
        QCheckBox* english = nullptr;         // CheckBox3 "Pesquisar em inglês"
        QCheckBox* definitions = nullptr;     // CheckBox4 "Definições"
        QList<QToolButton*> letters;          // SpeedButton1 to SpeedButton26
        QComboBox* themes = nullptr;          // ComboBox1
        QToolButton* next = nullptr;          // SpeedButton27 "Próximo verbete"
        QToolButton* previous = nullptr;      // SpeedButton32 "Verbete anterior"
        QToolButton* home = nullptr;          // SpeedButton29 "Ir para a tela inicial"
        QWidget* homePanel = nullptr;         // Panel6
        QToolButton* anotherTip = nullptr;    // SpeedButton37: another "Você sabia?"
        QLabel* tipTerm = nullptr;            // Label11
        QLabel* tipText = nullptr;            // Label12
        QWidget* tipBox = nullptr;            // Panel11: "Você sabia?"
        ImageBox* tipPicture = nullptr;       // Image3
        QWidget* tipTextBox = nullptr;        // Panel9: the term and its definition
        QStatusBar* statusBar = nullptr;      // StatusBar1: the search's notes
        QWidget* suggestions = nullptr;       // laid over the definition, empty
    };

    // window: where the search box's keys (Ctrl+L, Ctrl+F) act.
    SearchPanel(QWidget* window, const Controls& controls, Dictionary& dictionary);

    // The home panel in front ("Ir para a tela inicial").
    void goHome();
    // Another entry with a picture for "Você sabia?".
    void fillDidYouKnow();
    // "Você sabia?"'s picture in proportion, once the window took its size.
    void fitDidYouKnowPicture();
    // The whole dictionary in the list, on the entry of this slug (a
    // favourite chosen, a link followed); false when no entry has it. Also an
    // empty slug: the entry whose slug reads empty.
    bool showSlugInWholeList(const QString& slug);
    // The list, as it is, on the entry of this slug (a favourite added).
    void locateSlug(const QString& slug);
    // One letter button on or off, by the letter it shows.
    void setLetterEnabled(const QString& letter, bool enabled);

Q_SIGNALS:
    // The search found nothing: the entry panel says so.
    void nothingFound();
    // Enter in the search box: the entry the list is on, in front.
    void entryAsked();
    // Whether the search left an entry to report an error about.
    void reportableChanged(bool reportable);

private:
    void searchTextChanged();        // the search box, on every change
    void synonymsOptionChanged();    // "Pesquisar também por sinônimos"
    void containsOptionChanged();    // "Palavras que contenham..."
    void englishOptionChanged();     // "Pesquisar em inglês"
    void definitionsOptionChanged(); // "Definições"
    bool definitionsOptionTicked() const;
    lookup::SearchOptions searchOptions() const;
    // Lists the entries whose definitions hold the typed words and counts
    // them in the status bar; false while the definitions are still being
    // read (the search runs again once they are).
    bool searchDefinitions(const lookup::Statement& statement);
    bool awaitDefinitions(const SearchIndex& index);
    void definitionsRead();
    void showAdvancedSearch(); // "+": shows the advanced search panel
    void hideAdvancedSearch(); // closes the advanced search panel
    void untickSearchOptions();
    void setEntryListField(const QString& field);
    bool searchBoxKeyPressed(QKeyEvent* event); // arrows and page keys move the entry list
    int entryListPage() const;                  // rows the entry list shows at once
    void focusSearchBox();

    // Browsing (browse.cpp).
    void setupBrowsing();
    void showLetter(QObject* Sender); // the 26 letter buttons
    void showTheme();                 // the theme list
    void showNextEntry();             // "Próximo verbete"
    void showPreviousEntry();         // "Verbete anterior"
    void showAnotherDidYouKnow();     // another entry for "Você sabia?"

    // The forgiving search (forgivingsearch.cpp): when the search box's
    // statement finds nothing, the folded search, then suggestions.
    void setupForgivingSearch();
    void searchForgiving(const QString& typed, const lookup::SearchOptions& options);
    void showSuggestions(const QStringList& texts);
    void refreshSearchNotes();

    Controls ui;
    Dictionary& dm;
    const SearchIndex* definitionsAwaited = nullptr;
};
