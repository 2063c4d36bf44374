#include "lookupsql.h"

#include "fold.h"

#include <iterator>
#include <utility>

namespace lookup {

namespace {

// The search box statements.
const QString prefixSql =
    QStringLiteral("Select * FROM verbetes WHERE (nome LIKE ? OR slug LIKE ?) ORDER BY slug");
const QString synonymsSql =
    QStringLiteral("Select * FROM verbetes WHERE (sinonimos LIKE ?) ORDER BY sinonimos");
// SQLite reads "?OR" as a parameter followed by OR.
const QString synonymsContainsSql = QStringLiteral(
    "Select * FROM verbetes WHERE (sinonimos LIKE ?OR nome LIKE ? OR slug LIKE ?) ORDER BY slug");
const QString englishSql =
    QStringLiteral("Select * FROM verbetes WHERE (ingles LIKE ?) ORDER BY ingles");

// Browsing.
const QString letterSql =
    QStringLiteral("Select * FROM verbetes WHERE slug LIKE ? ORDER BY slug ASC");
const QString themeSql = QStringLiteral("SELECT * FROM verbetes WHERE tema = ? ORDER BY slug");
const QString allThemesSql =
    QStringLiteral("SELECT * FROM verbetes WHERE slug <> \"\" ORDER by slug ASC");
const QString randomPictureSql =
    QStringLiteral("SELECT * FROM verbetes WHERE imagem <> \"\" ORDER BY RANDOM() LIMIT 1");

// Whole-dictionary lists opened by the main window and the favourites.
const QString wholeListSql = QStringLiteral("SELECT * FROM verbetes ORDER by slug ASC");
const QString wholeListPlainSql = QStringLiteral("SELECT * FROM verbetes ORDER BY slug");
const QString randomPictureDesignSql =
    QStringLiteral("SELECT * FROM verbetes WHERE imagem <> '' ORDER BY RANDOM() LIMIT 1");

} // namespace

QString trimControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

const QString& sqlOf(Query query)
{
    switch (query) {
    case Query::Prefix:
        return prefixSql;
    case Query::Synonyms:
        return synonymsSql;
    case Query::SynonymsContains:
        return synonymsContainsSql;
    case Query::English:
        return englishSql;
    case Query::Letter:
        return letterSql;
    case Query::Theme:
        return themeSql;
    case Query::AllThemes:
        return allThemesSql;
    case Query::RandomPicture:
        return randomPictureSql;
    case Query::WholeList:
        return wholeListSql;
    case Query::WholeListPlain:
        return wholeListPlainSql;
    case Query::RandomPictureDesign:
        return randomPictureDesignSql;
    }
    Q_UNREACHABLE();
    return prefixSql;
}

bool searchShowsEnglish(const SearchOptions& options)
{
    return options.panelShown && options.english;
}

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
        if (options.contains) return {Query::Prefix, {pct + t + pct, pct + u + pct}};
    }
    return {Query::Prefix, {t + pct, u + pct}};
}

FoldedStatement foldedSearchStatement(const QString& typed, const SearchOptions& options)
{
    const QString f = textfold::fold(typed);
    if (f.isEmpty()) return {};
    const QString pct = QStringLiteral("%");
    const QString anywhere = pct + f + pct;
    if (options.panelShown) {
        if (options.english) return {foldedEnglishSql, {anywhere}};
        if (options.synonyms && options.contains)
            return {foldedSynonymsContainsSql, {anywhere, anywhere, anywhere}};
        if (options.synonyms) return {foldedSynonymsSql, {anywhere}};
        if (options.contains) return {foldedPrefixSql, {anywhere, anywhere}};
    }
    return {foldedPrefixSql, {f + pct, f + pct}};
}

bool isFoldedSearch(const QString& sql)
{
    return sql == foldedPrefixSql || sql == foldedSynonymsSql || sql == foldedSynonymsContainsSql ||
           sql == foldedEnglishSql;
}

SuggestFrom suggestionSource(const SearchOptions& options)
{
    if (options.panelShown) {
        if (options.english) return SuggestFrom::English;
        if (options.synonyms && !options.contains) return SuggestFrom::Synonyms;
        if (options.contains || options.synonyms) return SuggestFrom::TermsAnywhere;
    }
    return SuggestFrom::TermStarts;
}

Statement letterStatement(const QString& letter)
{
    return {Query::Letter, {letter + QStringLiteral("%")}};
}

const QList<Theme>& themes()
{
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
    if (item == allThemesItem()) return {Query::AllThemes, {}};
    return {Query::Theme, {TextToSlug(item)}};
}

QString TextToSlug(const QString& label)
{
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
    return trimControls(slug);
}

} // namespace lookup
