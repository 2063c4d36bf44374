/*
 * Derives display text from entry fields: a picture stem by dropping imagem's last four
 * characters, a credit line, and a theme slug's label.
 */
#include "entryrules.h"

namespace entryrules {

QString pictureStem(const QString& imagem)
{
    return imagem.size() > 4 ? imagem.left(imagem.size() - 4) : QString();
}

QString creditLine(const QString& copyright)
{
    return trimmed(copyright).isEmpty() ? QString() : QStringLiteral("Imagem por: ") + copyright;
}

std::optional<QString> themeLabel(const QString& slug)
{
    for (const Theme& t : themes())
        if (t.slug == slug) return t.label;
    return std::nullopt;
}

} // namespace entryrules
