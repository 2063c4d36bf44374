/*
 * Answers --procurar without a window. run opens the dictionary read-only from the installation
 * folder, find looks for the typed term in stages, and format turns the chosen entry into text.
 * The exit status is 0 when an entry is found, 1 when none is and 2 when the database cannot be
 * opened. find reads rows through walk, which uses the search index when it answers and plain SQL
 * otherwise.
 */
#include "termlookup.h"

#include "data/database.h"
#include "data/entryrules.h"
#include "lookup/fold.h"
#include "lookup/lookupsql.h"
#include "lookup/searchindex.h"
#include "settings/settingsstore.h"
#include "sqlite/statement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <functional>
#include <sqlite3.h>

namespace termlookup {

namespace {

constexpr int maxSuggestions = 5;

// Columns are matched by name, so their order does not matter and a missing column leaves its
// field empty.
Entry entryOf(const Statement& row)
{
    Entry e;
    const std::pair<const char*, QString*> fields[] = {
        {"slug", &e.slug},           {"nome", &e.nome},          {"significado", &e.significado},
        {"sinonimos", &e.sinonimos}, {"ingles", &e.ingles},      {"tema", &e.tema},
        {"imagem", &e.imagem},       {"copyright", &e.copyright}};
    for (int c = 0; c < row.columnCount(); ++c)
        for (const auto& [name, value] : fields)
            if (row.columnName(c) == QLatin1String(name)) *value = row.text(c);
    return e;
}

// Calls visit with each row of the statement, in its order, until it
// returns true. The search index answers where it can, as for the window.
void walk(sqlite3* db, const lookup::Statement& statement,
          const std::function<bool(const Entry&)>& visit)
{
    SearchIndex::Rows rows;
    const SearchIndex* index = SearchIndex::of(db);
    // When the index answers, the SQL statement is never run, even if every row read below fails
    // and is skipped.
    if (index && index->run(db, statement.query, statement.values, &rows)) {
        Statement read(db, lookup::entryByRowidSql());
        for (const qint64 rowid : *rows) {
            if (!read.reset() || !read.bind({rowid}) || read.step() != SQLITE_ROW) continue;
            if (visit(entryOf(read))) return;
        }
        return;
    }
    Statement query(db, statement.sql());
    // An invalid statement or a failed bind visits no row.
    if (!query.isValid() || !query.bind(statement.values)) return;
    while (query.step() == SQLITE_ROW)
        if (visit(entryOf(query))) return;
}

QString installationFolder()
{
    SettingsStore store;
    QString path;
    if (store.openRead()) path = store.readText(settings::Key::Path);
    store.close();
    // An empty or unreadable setting falls back to the program's own folder.
    if (!path.isEmpty()) return path;
    // A program unpacked with its installation and not started yet.
    return QCoreApplication::applicationDirPath();
}

void print(std::FILE* to, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The text is written as raw UTF-8 with nothing added and no flush; run flushes standard
    // output itself.
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), to);
}

} // namespace

Found find(sqlite3* db, const QString& typed)
{
    const QString term = lookup::trimControls(typed);
    const QString folded = textfold::fold(term);
    Found found;
    // An empty term finds nothing and gets no suggestions, so run prints "Nada encontrado" and
    // returns 1.
    if (term.isEmpty()) return found;

    std::optional<Entry> firstListed;
    // The first pass looks for an exact name and remembers the first listed row as the prefix
    // fallback.
    walk(db, lookup::searchStatement(term, {}), [&](const Entry& e) {
        if (!firstListed) firstListed = e;
        if (e.nome != term) return false;
        found.entry = e;
        return true;
    });
    if (found.entry) return found;

    // Every term that folds like the one sought is among the forgiving
    // search's rows.
    std::optional<Entry> firstForgiving;
    // The forgiving statement is optional, and without one this pass is skipped.
    if (const auto forgiving = lookup::foldedSearchStatement(term, {})) {
        walk(db, *forgiving, [&](const Entry& e) {
            if (!firstForgiving) firstForgiving = e;
            if (textfold::fold(e.nome) != folded) return false;
            found.entry = e;
            return true;
        });
    }
    // The order of precedence is exact, folded, first listed, first forgiving, then suggestions. A
    // folded twin therefore beats a prefix row even though that row was seen first.
    if (found.entry) {
        found.match = Match::Folded;
    } else if (firstListed) {
        found.entry = firstListed;
        found.match = Match::Prefix;
    } else if (firstForgiving) {
        found.entry = firstForgiving;
        found.match = Match::Forgiving;
    } else {
        found.suggestions =
            SearchIndex::suggestions(db, term, lookup::SuggestFrom::TermStarts, maxSuggestions);
    }
    return found;
}

QString format(const Entry& e)
{
    // The name comes first, then the definition, then a blank line before the synonym, translation
    // and theme lines, each only when non-empty.
    QString text = entryrules::trimmed(e.nome) + QLatin1Char('\n');
    const QString definition = entryrules::trimmed(e.significado);
    if (!definition.isEmpty()) text += definition + QLatin1Char('\n');
    QStringList sides;
    const auto side = [&sides](const char* label, const QString& value) {
        const QString v = entryrules::trimmed(value);
        if (!v.isEmpty()) sides.append(QString::fromUtf8(label) + v);
    };
    side("Sinônimos: ", e.sinonimos);
    side("Tradução em inglês: ", e.ingles);
    // A known theme code shows its label; any other value is printed as stored.
    side("Tema: ", entryrules::themeLabel(e.tema).value_or(e.tema));
    if (!sides.isEmpty())
        text += QLatin1Char('\n') + sides.join(QLatin1Char('\n')) + QLatin1Char('\n');
    return text;
}

int run(const QString& term, std::FILE* out, std::FILE* err)
{
    const QString file =
        QDir::toNativeSeparators(installationFolder() + QStringLiteral("/data/dobravix.data"));
    Database db;
    if (!db.open(file, Database::Access::ReadOnly)) {
        print(err, QStringLiteral("obravix: não foi possível abrir o banco de dados do "
                                  "dicionário %1: %2.\n")
                       .arg(file, db.error()));
        return 2;
    }
    const Found found = find(db.handle(), term);
    if (!found.entry) {
        QString text = QStringLiteral("Nada encontrado\n");
        if (!found.suggestions.isEmpty())
            text += QStringLiteral("Você quis dizer:\n  ") +
                    found.suggestions.join(QStringLiteral("\n  ")) + QLatin1Char('\n');
        print(err, text);
        return 1;
    }
    print(out, format(*found.entry));
    // Flushed so the entry is written before the process exits with status 0.
    std::fflush(out);
    return 0;
}

} // namespace termlookup
