/*
 * Folds UTF-8 text one character at a time and exposes the result to C++ and to SQLite. A table
 * built once from Qt's normalization and case folding answers ASCII and every code point below
 * tableSize, and any other code point goes through foldCharacter on each use. appendFoldedUtf8
 * folds the text as one run, so blanks vanish with the hyphens and apostrophes. FoldedWords splits
 * at blanks first and folds each word, so only hyphens and apostrophes vanish inside a word. Bytes
 * that start no valid UTF-8 character are copied through unchanged, and registerSqlFunction puts
 * these folds on a connection as three SQL functions.
 */
#include "fold.h"

#include "sqlite/utf8text.h"

#include <array>
#include <sqlite3.h>

namespace textfold {

namespace {

bool blank(char32_t c)
{
    // NUL (0) is not a blank, so it survives folding. Code points above the BMP are never blanks,
    // because QChar only holds 16 bits.
    return (c >= 1 && c <= 32) || (c < 0x10000 && QChar(char16_t(c)).isSpace());
}

bool removed(char32_t c)
{
    // Every character listed here, and every blank, folds to nothing.
    switch (c) {
    case U'\'':
    case U'`':
    case U'\u2018':
    case U'\u2019':
    case U'\u201B':
    case U'\u02BC':
    case U'-':
    case U'\u00AD':
    case U'\u2010':
    case U'\u2011':
    case U'\u2012':
    case U'\u2013':
    case U'\u2014':
    case U'\u2212':
        return true;
    default:
        return blank(c);
    }
}

QString withoutMarks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text)
        if (!ch.isMark()) out.append(ch);
    return out;
}

// One character through the whole rule. Decomposing again after the case
// folding catches the few letters whose folded form decomposes further.
QString foldCharacter(char32_t c)
{
    QString s = QString::fromUcs4(&c, 1);
    // NFKD splits accented letters into a base letter and combining marks, so dropping the marks
    // keeps only the base letter.
    s = withoutMarks(s.normalized(QString::NormalizationForm_KD)).toCaseFolded();
    s = withoutMarks(s.normalized(QString::NormalizationForm_KD));
    QString out;
    for (const QChar ch : s)
        if (ch.isSurrogate() || !removed(ch.unicode())) out.append(ch);
    return out;
}

// Latin letters and their neighbours, which are nearly all a dictionary of
// Portuguese holds, are looked up; the rest goes through Qt one by one.
constexpr char32_t tableSize = 0x250;

struct Tables
{
    // ASCII folds to at most one byte; -1 when it is removed.
    std::array<int16_t, 128> ascii;
    std::array<std::string, tableSize> latin;
};

const Tables& tables()
{
    // Built on the first call only; C++ makes the initialisation of this local static happen once
    // even with several threads. Examples: 'A' gives ascii 'a', '-' and ' ' give -1, NUL gives 0.
    static const Tables folded = [] {
        Tables t;
        for (char32_t c = 0; c < tableSize; ++c) {
            t.latin[c] = foldCharacter(c).toStdString();
            // Only the first byte is stored, which relies on ASCII folding to at most one byte.
            if (c < 128) t.ascii[c] = t.latin[c].empty() ? int16_t(-1) : int16_t(t.latin[c][0]);
        }
        return t;
    }();
    return folded;
}

// The code point at bytes[i] and its length; 0 when no valid UTF-8
// character starts there (overlong forms and surrogates included).
size_t decode(std::string_view bytes, size_t i, char32_t* cp)
{
    // One byte maps to one code point only for b0 below 0x80; a stray continuation byte or any
    // byte from 0xF8 up takes the final else and returns 0.
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    size_t len;
    char32_t c, min;
    if (b0 < 0x80) {
        *cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, c = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid.
    if (i + len > bytes.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(bytes[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b & 0x3F);
    }
    // Example: C0 80 builds c = 0, which is below min 0x80, so this overlong form returns 0.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    *cp = c;
    return len;
}

// For the words: which characters end a word, ASCII through a table.
const std::array<bool, 128>& asciiBlanks()
{
    static const std::array<bool, 128> table = [] {
        std::array<bool, 128> t{};
        for (char32_t c = 0; c < 128; ++c)
            t[c] = blank(c);
        return t;
    }();
    return table;
}

// obravix_fold(text) and obravix_fold_words(text): the text folded by fold, NULL
// for NULL.
template <std::string (*fold)(std::string_view)>
void foldTextSql(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The text is asked for before the byte count, so the count is that of the UTF-8 form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int length = sqlite3_value_bytes(argv[0]);
    if (!text) {
        sqlite3_result_error_nomem(context);
        return;
    }
    // The explicit length lets an embedded NUL pass through the fold.
    const std::string folded = fold(std::string_view(text, size_t(length)));
    sqlite3_result_text64(context, folded.data(), folded.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// obravix_holds_words(text, typed): 1 when each folded word of typed is
// inside a folded word of text; 0 for a NULL text.
void holdsWordsSql(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int textLength = sqlite3_value_bytes(argv[0]);
    const auto* typed = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const int typedLength = sqlite3_value_bytes(argv[1]);
    // A NULL typed value is allowed and gives no words, so the loop never runs and the result is
    // 1.
    if (!text || (!typed && sqlite3_value_type(argv[1]) != SQLITE_NULL)) {
        sqlite3_result_error_nomem(context);
        return;
    }
    // Words joined by a blank, which no folded word holds: a typed word found
    // there lies inside one word.
    const std::string words = foldWordsUtf8(std::string_view(text, size_t(textLength)));
    FoldedWords wanted(typed ? std::string_view(typed, size_t(typedLength)) : std::string_view());
    std::string word;
    while (wanted.next(&word)) {
        // Plain substring search: "agua" is found in the text "caixa dagua".
        if (words.find(word) == std::string::npos) {
            sqlite3_result_int(context, 0);
            return;
        }
    }
    sqlite3_result_int(context, 1);
}

} // namespace

void appendFoldedUtf8(std::string_view bytes, std::string* out)
{
    const Tables& t = tables();
    // i moves by one byte for ASCII or an invalid byte, and by the decoded length otherwise.
    for (size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            if (t.ascii[b] >= 0) out->push_back(char(t.ascii[b]));
            ++i;
            continue;
        }
        char32_t cp = 0;
        const size_t len = decode(bytes, i, &cp);
        if (len == 0) {
            out->push_back(bytes[i]);
            ++i;
            continue;
        }
        if (cp < tableSize)
            out->append(t.latin[cp]);
        else
            out->append(foldCharacter(cp).toStdString());
        i += len;
    }
}

// Resumes at at and skips leading blanks. A blank ends the word, while a hyphen or apostrophe
// folds to nothing inside it. Example: "caixa d'água" gives "caixa", then "dagua", then false.
bool FoldedWords::next(std::string* word)
{
    const Tables& t = tables();
    const std::array<bool, 128>& blanks = asciiBlanks();
    word->clear();
    const size_t n = bytes.size();
    while (at < n) {
        const auto b = static_cast<unsigned char>(bytes[at]);
        if (b < 0x80) {
            ++at;
            if (blanks[b]) {
                if (!word->empty()) return true;
                continue;
            }
            if (t.ascii[b] >= 0) word->push_back(char(t.ascii[b]));
            continue;
        }
        char32_t cp = 0;
        const size_t len = decode(bytes, at, &cp);
        if (len == 0) {
            word->push_back(bytes[at]);
            ++at;
            continue;
        }
        at += len;
        // Non-ASCII blanks, such as Unicode spaces, end a word as well.
        if (blank(cp)) {
            if (!word->empty()) return true;
            continue;
        }
        if (cp < tableSize)
            word->append(t.latin[cp]);
        else
            word->append(foldCharacter(cp).toStdString());
    }
    // The last word needs no blank after it. Once the text is used up, every later call returns
    // false with word cleared.
    return !word->empty();
}

QStringList foldedWords(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    FoldedWords words(std::string_view(utf8.constData(), size_t(utf8.size())));
    QStringList out;
    std::string word;
    while (words.next(&word))
        out.append(utf8Text(QByteArrayView(word.data(), qsizetype(word.size()))));
    return out;
}

std::string foldWordsUtf8(std::string_view bytes)
{
    FoldedWords words(bytes);
    std::string out, word;
    while (words.next(&word)) {
        // A single blank joins the words: "Caixa  d'água" becomes "caixa dagua".
        if (!out.empty()) out.push_back(' ');
        out.append(word);
    }
    return out;
}

std::string foldUtf8(std::string_view bytes)
{
    std::string out;
    // The input size is only a first guess; the folded text can be shorter or longer.
    out.reserve(bytes.size());
    appendFoldedUtf8(bytes, &out);
    return out;
}

QString fold(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    const std::string folded = foldUtf8(std::string_view(utf8.constData(), size_t(utf8.size())));
    // The QString makes a round trip through UTF-8, so it folds exactly as foldUtf8 folds bytes.
    return utf8Text(QByteArrayView(folded.data(), qsizetype(folded.size())));
}

bool registerSqlFunction(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // The && stops at the first registration that fails and returns false; the functions after it
    // are not registered.
    return sqlite3_create_function_v2(db, "obravix_fold", 1, flags, nullptr, foldTextSql<foldUtf8>,
                                      nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(db, "obravix_fold_words", 1, flags, nullptr,
                                      foldTextSql<foldWordsUtf8>, nullptr, nullptr,
                                      nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(db, "obravix_holds_words", 2, flags, nullptr, holdsWordsSql,
                                      nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace textfold
