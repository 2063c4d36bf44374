/*
 * Helpers for an entry's fields: blank trimming, the picture name's stem, the credit line, and the
 * fixed table of theme slugs with their labels.
 */
#include "entryrules.h"

namespace entryrules {

QString trimmed(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    // Every code point up to 32 counts as blank, control characters included; a no-break space
    // (U+00A0) stays.
    while (from < to && text.at(from).unicode() <= 32)
        ++from;
    while (to > from && text.at(to - 1).unicode() <= 32)
        --to;
    return text.mid(from, to - from);
}

QString pictureStem(const QString& imagem)
{
    // Drops the last four characters, as in ".jpg": "viga.jpg" gives "viga"; a name of four
    // characters or fewer gives an empty stem.
    return imagem.size() > 4 ? imagem.left(imagem.size() - 4) : QString();
}

QString creditLine(const QString& copyright)
{
    // Blanks alone give no credit; otherwise the name is kept untrimmed.
    return trimmed(copyright).isEmpty() ? QString() : QStringLiteral("Imagem por: ") + copyright;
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

std::optional<QString> themeLabel(const QString& slug)
{
    // An unknown slug gives no label.
    for (const Theme& t : themes())
        if (t.slug == slug)
            return t.label;
    return std::nullopt;
}

} // namespace entryrules
