#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cstdint>
#include <optional>

// The statements of the lookup (search box, letters, themes, "Você sabia?")
// and the small text rules around them. Values are always bound.
namespace lookup {

// Each lookup statement by name. The search index answers a statement by this
// name, never by its text, so no caller can lose the fast path by spelling a
// text its own way; a name the index does not handle fails to compile there.
enum class Query : uint8_t
{
    Prefix,
    Synonyms,
    SynonymsContains,
    English,
    Letter,
    Theme,
    AllThemes,
    RandomPicture,
    WholeList,
    WholeListPlain,
    RandomPictureDesign,
    // The forgiving search: the four searches above on folded texts.
    FoldedPrefix,
    FoldedSynonyms,
    FoldedSynonymsContains,
    FoldedEnglish
};
inline constexpr Query allQueries[] = {Query::Prefix,
                                       Query::Synonyms,
                                       Query::SynonymsContains,
                                       Query::English,
                                       Query::Letter,
                                       Query::Theme,
                                       Query::AllThemes,
                                       Query::RandomPicture,
                                       Query::WholeList,
                                       Query::WholeListPlain,
                                       Query::RandomPictureDesign,
                                       Query::FoldedPrefix,
                                       Query::FoldedSynonyms,
                                       Query::FoldedSynonymsContains,
                                       Query::FoldedEnglish};

// The text SQLite runs for a query (and for the index's absence).
const QString& sqlOf(Query query);
// The same statement reading only the rowids of its rows, in its order: the
// entries never change while the program runs, so each row can be read when
// it is shown.
const QString& rowidSqlOf(Query query);
// One entry by its rowid, every column, as the queries read their rows.
const QString& entryByRowidSql();
// True for the forgiving search's queries, whose rows are approximate.
bool isForgiving(Query query);

struct Statement
{
    Query query;
    QVariantList values;
    const QString& sql() const { return sqlOf(query); }
    bool operator==(const Statement&) const = default;
};

struct SearchOptions
{
    bool panelShown = false; // the advanced panel
    bool synonyms = false;
    bool contains = false;
    bool english = false;
};

// The statement for the text typed in the search box (T) under the options in
// force. The term is matched with T as typed, the slug with T trimmed.
Statement searchStatement(const QString& typed, const SearchOptions& options);
// True when the search lists the English translations instead of the terms.
bool searchShowsEnglish(const SearchOptions& options);

// Text with leading and trailing characters of code 32 or below removed.
QString trimControls(const QString& text);

// Letter button: L is its caption (one capital letter).
Statement letterStatement(const QString& letter);

// Theme chooser: "Todos" then the eight theme labels, in this order.
const QStringList& themeItems();

// The eight themes: the slug stored in tema and the label shown for it.
struct Theme
{
    QString slug;
    QString label;
};
const QList<Theme>& themes();
QString allThemesItem();
Statement themeStatement(const QString& item);

// A theme label turned into its slug: small accented letters lose their
// accent, blanks become hyphens, ASCII capitals become small, the ends are
// trimmed. Capital accented letters pass through unchanged.
QString TextToSlug(const QString& label);

// The forgiving search, tried when the search box's statement finds nothing:
// the same option on folded texts (textfold::fold), in the same order. None
// when the text folds to nothing, which would list everything.
std::optional<Statement> foldedSearchStatement(const QString& typed, const SearchOptions& options);

// What suggestions are drawn from and how the typed text is set against
// them, following the option in force: the terms by their start (the
// default search) or anywhere in them (contains), each synonym, the English
// translations.
enum class SuggestFrom
{
    TermStarts,
    TermsAnywhere,
    Synonyms,
    English
};
SuggestFrom suggestionSource(const SearchOptions& options);

} // namespace lookup
