#pragma once

#include "lookup/lookupsql.h"

#include <QList>
#include <QString>
#include <optional>

// Rules of the entry display that need no window.
namespace entryrules {

// The text without its leading and trailing characters of code 32 or below.
inline QString trimmed(const QString& text)
{
    return lookup::trimControls(text);
}

// The picture file name an entry's imagem points to: imagem less its last
// four characters (its extension); empty when imagem is four or shorter.
QString pictureStem(const QString& imagem);

// The credit line under a picture: empty when copyright holds only blanks.
QString creditLine(const QString& copyright);

using lookup::Theme;
using lookup::themes;
// The label of a theme slug, matched exactly; nullopt when none matches.
std::optional<QString> themeLabel(const QString& slug);

} // namespace entryrules
