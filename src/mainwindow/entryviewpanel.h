#pragma once

#include "data/entry.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class QWidget;
class Dictionary;
class ImageBox;
struct SideWindows;

// The entry panel: the current entry of the entries query with its term,
// synonyms, English and theme, picture and credit; the definition with the
// terms it names as links; the definition's type size (its buttons and the
// browsers' zoom keys); the picture viewer. It owns these controls and
// follows the dictionary's current entry; what it does to the rest of the
// window leaves it as a signal: the entry it shows (for the buttons that act
// on it) and a link followed (for whoever moves the entry list).
class EntryViewPanel final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EntryViewPanel)
public:
    // The controls the panel owns, by their designer names.
    struct Controls
    {
        QWidget* panel = nullptr;       // Panel2: in front of the home panel while an entry shows
        QLabel* term = nullptr;         // DBText1
        QLabel* synonyms = nullptr;     // DBText2
        QLabel* english = nullptr;      // DBText3
        QWidget* synonymsBox = nullptr; // Panel17
        QWidget* englishBox = nullptr;  // Panel18
        QWidget* themeBox = nullptr;    // Panel19
        QLabel* theme = nullptr;        // Label17
        QLabel* definition = nullptr;   // Label5, a DefinitionLabel
        QLabel* credit = nullptr;       // Label7
        ImageBox* picture = nullptr;    // Image1: a click opens the viewer
        QToolButton* smaller = nullptr; // SpeedButton45 "Diminuir fonte"
        QToolButton* larger = nullptr;  // SpeedButton47 "Aumentar fonte"
        QToolButton* defaultSize = nullptr; // SpeedButton48 "Fonte do tamanho padrão"
    };

    static constexpr int defaultFontSize = 11; // points

    // window: where the zoom keys act. side: the main window's side windows,
    // set once they exist (the viewer is one). viewerBackground: the colour
    // the viewer shows around the picture, the tool bar's.
    EntryViewPanel(QWidget* window, const Controls& controls, Dictionary& dictionary,
                   const SideWindows& side, std::function<QColor()> viewerBackground);

    // The current entry of the entries query, shown whole: the panel comes in
    // front, the definition and its links, the picture, the boxes.
    void showEntry(const Entry& entry);
    // In front of the home panel, showing the entry it last showed (Enter in
    // the search box).
    void bringToFront();
    // What a search that found nothing shows in place of the term.
    void showNothingFound();
    // The definition shown, as its text reads (the label holds it marked up
    // with its links).
    QString shownDefinition() const;
    int definitionFontSize() const;
    // A widget laid over the definition, from its top, for what stands in
    // its place while it is empty (the search's suggestions).
    QWidget* overlayOnDefinition();

Q_SIGNALS:
    // The entry now shown, none while the entries query has no current row:
    // what the buttons acting on it may do.
    void entryShown(const std::optional<Entry>& entry);
    // A link of the definition was followed: the entry of this slug whose
    // term the phrase reads as (folded) should be shown.
    void linkFollowed(const QString& slug, const QString& phrase);

private:
    // The data-aware labels follow the current row of the entries query.
    void refreshLabels(const Entry& entry);
    void showPicture(const QString& imagem, const QString& slug);
    void showDefinition(const Entry& entry);
    void followLink(const QString& target);
    void openPicture();      // the entry's picture: opens the viewer
    void decreaseFontSize(); // "Diminuir fonte"
    void increaseFontSize(); // "Aumentar fonte"
    void resetFontSize();    // "Fonte do tamanho padrão"
    void setDefinitionFontSize(int points);

    Controls ui;
    Dictionary& dm;
    const SideWindows& side;
    std::function<QColor()> viewerBackground;
};
