#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <array>
#include <utility>

// One entry of the dictionary as a value: a row of the entries table, read as
// text. Windows receive entries, never the query they came from. An entry
// with no term stands for "nothing shown" (an empty result).
struct Entry
{
    QString slug, nome, significado, sinonimos, ingles, tema, imagem, copyright;

    bool isEmpty() const { return nome.isEmpty() && slug.isEmpty(); }
    bool operator==(const Entry&) const = default;

    // A column of the entries table by its name (as a result names it, in
    // any case); null for any other name.
    QString* field(QStringView column);
    // The column's text; empty for a name that is no column.
    QString value(QStringView column) const;
};
Q_DECLARE_METATYPE(Entry)

inline QString* Entry::field(QStringView column)
{
    static constexpr std::array<std::pair<QStringView, QString Entry::*>, 8> columns{{
        {u"slug", &Entry::slug},
        {u"nome", &Entry::nome},
        {u"significado", &Entry::significado},
        {u"sinonimos", &Entry::sinonimos},
        {u"ingles", &Entry::ingles},
        {u"tema", &Entry::tema},
        {u"imagem", &Entry::imagem},
        {u"copyright", &Entry::copyright},
    }};
    for (const auto& [name, member] : columns)
        if (column.compare(name, Qt::CaseInsensitive) == 0) return &(this->*member);
    return nullptr;
}

inline QString Entry::value(QStringView column) const
{
    const QString* f = const_cast<Entry*>(this)->field(column);
    return f ? *f : QString();
}
