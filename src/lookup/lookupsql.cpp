/*
 * Builds the SQL text of every named lookup statement, and turns the search box's options, letters
 * and themes into statements with their bound values. Each Query has a Shape; both the "* " form
 * and the "rowid " form are built from it once and stored in a table indexed by the enum value,
 * which a compile-time check keeps aligned with allQueries. The search builders choose a query in
 * a fixed order: English, then synonyms with contains, synonyms, contains, and finally a plain
 * prefix. The forgiving builder follows that same order on folded text, and the theme helpers turn
 * a chooser label into the slug matched against tema.
 */
#include "lookupsql.h"

#include "fold.h"

#include <array>
#include <iterator>
#include <utility>

namespace lookup {

namespace {

// A statement as the program writes it: how it spells SELECT, then all that
// follows its select list. Its rows select every column ("*"), its rowid form
// the rowid alone, so the two never drift apart.
struct Shape
{
    // Placed before the select list verbatim; the table adds " * " or " rowid " after it.
    const char* select;
    const char* rest;
};

Shape shapeOf(Query query)
{
    switch (query) {
    // The search box.
    case Query::Prefix:
        // Two placeholders: the nome pattern first, then the slug pattern, matching the two values
        // searchStatement gives.
        return {"Select", "FROM verbetes WHERE (nome LIKE ? OR slug LIKE ?) ORDER BY slug"};
    case Query::Synonyms:
        return {"Select", "FROM verbetes WHERE (sinonimos LIKE ?) ORDER BY sinonimos"};
    case Query::SynonymsContains:
        // SQLite reads "?OR" as a parameter followed by OR.
        return {"Select", "FROM verbetes WHERE (sinonimos LIKE ?OR nome LIKE ? OR slug LIKE ?) "
                          "ORDER BY slug"};
    case Query::English:
        return {"Select", "FROM verbetes WHERE (ingles LIKE ?) ORDER BY ingles"};
    // Browsing.
    case Query::Letter:
        return {"Select", "FROM verbetes WHERE slug LIKE ? ORDER BY slug ASC"};
    case Query::Theme:
        return {"SELECT", "FROM verbetes WHERE tema = ? ORDER BY slug"};
    case Query::AllThemes:
        return {"SELECT", "FROM verbetes WHERE slug <> \"\" ORDER by slug ASC"};
    case Query::RandomPicture:
        return {"SELECT", "FROM verbetes WHERE imagem <> \"\" ORDER BY RANDOM() LIMIT 1"};
    // Whole-dictionary lists opened by the main window and the favourites.
    case Query::WholeList:
        return {"SELECT", "FROM verbetes ORDER by slug ASC"};
    case Query::WholeListPlain:
        return {"SELECT", "FROM verbetes ORDER BY slug"};
    case Query::RandomPictureDesign:
        return {"SELECT", "FROM verbetes WHERE imagem <> '' ORDER BY RANDOM() LIMIT 1"};
    // The forgiving search.
    case Query::FoldedPrefix:
        // These texts call obravix_fold, so they can only be prepared on a connection where
        // textfold::registerSqlFunction has succeeded.
        return {"Select", "FROM verbetes WHERE (obravix_fold(nome) LIKE ? OR obravix_fold(slug) "
                          "LIKE ?) ORDER BY slug"};
    case Query::FoldedSynonyms:
        return {"Select",
                "FROM verbetes WHERE (obravix_fold(sinonimos) LIKE ?) ORDER BY sinonimos"};
    case Query::FoldedSynonymsContains:
        return {"Select", "FROM verbetes WHERE (obravix_fold(sinonimos) LIKE ? OR "
                          "obravix_fold(nome) LIKE ? OR obravix_fold(slug) LIKE ?) ORDER BY slug"};
    case Query::FoldedEnglish:
        return {"Select", "FROM verbetes WHERE (obravix_fold(ingles) LIKE ?) ORDER BY ingles"};
    }
    Q_UNREACHABLE();
    return {"", ""};
}

// allQueries lists every query once, in the enumeration's order, so a query
// is also its place in a table.
constexpr bool listedInOrder()
{
    // An enumerator left out of allQueries or listed out of order fails the static_assert below.
    // The count is also tied to FoldedEnglish being the last enumerator.
    for (size_t i = 0; i < std::size(allQueries); ++i)
        if (static_cast<size_t>(allQueries[i]) != i) return false;
    return static_cast<size_t>(Query::FoldedEnglish) + 1 == std::size(allQueries);
}
static_assert(listedInOrder());

struct Texts
{
    QString sql;
    QString rowidSql;
};

const Texts& textsOf(Query query)
{
    // Built on the first call. Example: Letter yields "Select * FROM verbetes WHERE slug LIKE ?
    // ORDER BY slug ASC" and the same text with "rowid" in place of "*".
    static const auto table = [] {
        std::array<Texts, std::size(allQueries)> texts;
        for (const Query q : allQueries) {
            const Shape shape = shapeOf(q);
            const QString select = QString::fromLatin1(shape.select);
            const QString rest = QString::fromLatin1(shape.rest);
            texts[static_cast<size_t>(q)] = {select + QStringLiteral(" * ") + rest,
                                             select + QStringLiteral(" rowid ") + rest};
        }
        return texts;
    }();
    return table[static_cast<size_t>(query)];
}

} // namespace

QString trimControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Code 32 and below includes NUL and the space; a text made only of such characters gives an
    // empty string.
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

const QString& sqlOf(Query query)
{
    // The reference points into the static table and stays valid for the whole run.
    return textsOf(query).sql;
}

const QString& rowidSqlOf(Query query)
{
    return textsOf(query).rowidSql;
}

const QString& entryByRowidSql()
{
    static const QString sql = QStringLiteral("SELECT * FROM verbetes WHERE rowid = ?");
    return sql;
}

bool isForgiving(Query query)
{
    switch (query) {
    case Query::FoldedPrefix:
    case Query::FoldedSynonyms:
    case Query::FoldedSynonymsContains:
    case Query::FoldedEnglish:
        return true;
    case Query::Prefix:
    case Query::Synonyms:
    case Query::SynonymsContains:
    case Query::English:
    case Query::Letter:
    case Query::Theme:
    case Query::AllThemes:
    case Query::RandomPicture:
    case Query::WholeList:
    case Query::WholeListPlain:
    case Query::RandomPictureDesign:
        return false;
    }
    Q_UNREACHABLE();
    return false;
}

bool searchShowsEnglish(const SearchOptions& options)
{
    return options.panelShown && options.english;
}

// t, untrimmed, goes to nome, sinonimos and ingles, and u, trimmed, goes to the slug. The typed
// text enters the LIKE pattern as it is. Example: " viga" with no panel gives Prefix with " viga%"
// and "viga%".
Statement searchStatement(const QString& typed, const SearchOptions& options)
{
    const QString& t = typed;
    const QString u = trimControls(typed);
    const QString pct = QStringLiteral("%");
    if (options.panelShown) {
        if (options.english) return {Query::English, {pct + t + pct}};
        if (options.synonyms && options.contains)
            return {Query::SynonymsContains, {pct + t + pct, pct + t + pct, pct + u + pct}};
        if (options.synonyms) return {Query::Synonyms, {pct + t + pct}};
        // Contains alone reuses Prefix, with both patterns wrapped in % on both sides.
        if (options.contains) return {Query::Prefix, {pct + t + pct, pct + u + pct}};
    }
    return {Query::Prefix, {t + pct, u + pct}};
}

std::optional<Statement> foldedSearchStatement(const QString& typed, const SearchOptions& options)
{
    // Folding removes blanks, so no trimming is needed here. Example: "Água-Furtada" gives
    // "aguafurtada%" for both nome and slug.
    const QString f = textfold::fold(typed);
    // An empty fold would give the pattern "%", which matches every row.
    if (f.isEmpty()) return std::nullopt;
    const QString pct = QStringLiteral("%");
    const QString anywhere = pct + f + pct;
    if (options.panelShown) {
        if (options.english) return Statement{Query::FoldedEnglish, {anywhere}};
        if (options.synonyms && options.contains)
            return Statement{Query::FoldedSynonymsContains, {anywhere, anywhere, anywhere}};
        if (options.synonyms) return Statement{Query::FoldedSynonyms, {anywhere}};
        if (options.contains) return Statement{Query::FoldedPrefix, {anywhere, anywhere}};
    }
    return Statement{Query::FoldedPrefix, {f + pct, f + pct}};
}

SuggestFrom suggestionSource(const SearchOptions& options)
{
    if (options.panelShown) {
        if (options.english) return SuggestFrom::English;
        if (options.synonyms && !options.contains) return SuggestFrom::Synonyms;
        // Synonyms together with contains also lands here, although that statement searches the
        // synonyms as well as the terms.
        if (options.contains || options.synonyms) return SuggestFrom::TermsAnywhere;
    }
    return SuggestFrom::TermStarts;
}

Statement letterStatement(const QString& letter)
{
    // Example: "A" gives "A%" against slug; SQLite's LIKE ignores ASCII case by default, so it
    // matches slugs that start with "a".
    return {Query::Letter, {letter + QStringLiteral("%")}};
}

const QList<Theme>& themes()
{
    // This order fixes the order of themeItems.
    static const QList<Theme> table{
        {QStringLiteral("arquitetura-eclesiastica"), QStringLiteral("Arquitetura eclesiástica")},
        {QStringLiteral("concreto"), QStringLiteral("Concreto")},
        {QStringLiteral("escadas"), QStringLiteral("Escadas")},
        {QStringLiteral("ferramentas-da-construcao-civil"),
         QStringLiteral("Ferramentas da construção civil")},
        {QStringLiteral("instalacoes-hidraulicas"), QStringLiteral("Instalações hidráulicas")},
        {QStringLiteral("maquinas-da-construcao-civil"),
         QStringLiteral("Máquinas da construção civil")},
        {QStringLiteral("seguranca-do-trabalho"), QStringLiteral("Segurança do trabalho")},
        {QStringLiteral("telhado"), QStringLiteral("Telhado")},
    };
    return table;
}

const QStringList& themeItems()
{
    static const QStringList items = [] {
        QStringList list{QStringLiteral("Todos")};
        for (const Theme& t : themes())
            list.append(t.label);
        return list;
    }();
    return items;
}

QString allThemesItem()
{
    return themeItems().first();
}

Statement themeStatement(const QString& item)
{
    // Any other label is slugged without checking it against themes(). Example: "Segurança do
    // trabalho" becomes "seguranca-do-trabalho".
    if (item == allThemesItem()) return {Query::AllThemes, {}};
    return {Query::Theme, {TextToSlug(item)}};
}

QString TextToSlug(const QString& label)
{
    // Each pair replaces one small letter. The pairs run in order, and capital accented letters
    // have no entry.
    static const std::pair<QString, QString> replacements[] = {
        {QStringLiteral("á"), QStringLiteral("a")}, {QStringLiteral("à"), QStringLiteral("a")},
        {QStringLiteral("ã"), QStringLiteral("a")}, {QStringLiteral("â"), QStringLiteral("a")},
        {QStringLiteral("ä"), QStringLiteral("a")}, {QStringLiteral("é"), QStringLiteral("e")},
        {QStringLiteral("è"), QStringLiteral("e")}, {QStringLiteral("ê"), QStringLiteral("e")},
        {QStringLiteral("ë"), QStringLiteral("e")}, {QStringLiteral("í"), QStringLiteral("i")},
        {QStringLiteral("ì"), QStringLiteral("i")}, {QStringLiteral("ï"), QStringLiteral("i")},
        {QStringLiteral("î"), QStringLiteral("i")}, {QStringLiteral("ó"), QStringLiteral("o")},
        {QStringLiteral("ò"), QStringLiteral("o")}, {QStringLiteral("õ"), QStringLiteral("o")},
        {QStringLiteral("ô"), QStringLiteral("o")}, {QStringLiteral("ö"), QStringLiteral("o")},
        {QStringLiteral("ú"), QStringLiteral("u")}, {QStringLiteral("ù"), QStringLiteral("u")},
        {QStringLiteral("ü"), QStringLiteral("u")}, {QStringLiteral("û"), QStringLiteral("u")},
        {QStringLiteral("ç"), QStringLiteral("c")}, {QStringLiteral("ñ"), QStringLiteral("n")},
        {QStringLiteral("ý"), QStringLiteral("y")}, {QStringLiteral("ÿ"), QStringLiteral("y")},
        {QStringLiteral(" "), QStringLiteral("-")},
    };
    static_assert(std::size(replacements) == 27);
    QString slug = label;
    for (const auto& [from, to] : replacements)
        slug.replace(from, to);
    for (QChar& ch : slug)
        if (ch >= u'A' && ch <= u'Z') ch = QChar(ch.unicode() + (u'a' - u'A'));
    // Spaces have already become hyphens here, so " Telhado" gives "-telhado"; only the other
    // characters of code 32 or below are trimmed.
    return trimControls(slug);
}

} // namespace lookup
