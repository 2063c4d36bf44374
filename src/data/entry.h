#pragma once

#include <QMetaType>
#include <QString>

// One entry of the dictionary as a value: a row of the entries table, read as
// text. Windows receive entries, never the query they came from. An entry
// with no term stands for "nothing shown" (an empty result).
struct Entry
{
    QString slug, nome, significado, sinonimos, ingles, tema, imagem, copyright;

    bool isEmpty() const { return nome.isEmpty() && slug.isEmpty(); }
    bool operator==(const Entry&) const = default;
};
Q_DECLARE_METATYPE(Entry)
