/*
 * Turns the program's arguments into a Request and holds the help text. The first --help or
 * --procurar found decides the request at once. Otherwise, the words that are not options form the
 * term, and unknown options are gathered.
 */
#include "commandline.h"

namespace commandline {

const char usage[] =
    "uso: obravix [OPÇÃO-DO-QT...] [TERMO]\n"
    "     obravix --procurar TERMO\n"
    "     obravix --help\n"
    "\n"
    "Abre o Dicionário Obravix Desktop; com TERMO, mostra o verbete desse termo como\n"
    "se ele fosse digitado na busca. Se o programa já estiver aberto para o mesmo\n"
    "usuário, a janela aberta vem para a frente (e mostra o TERMO) em vez de abrir\n"
    "outra.\n"
    "\n";

const char options[] =
    "  --procurar TERMO  escreve o verbete de TERMO na saída padrão (termo,\n"
    "                    definição, sinônimos, tradução em inglês e tema, em UTF-8)\n"
    "                    e termina com status 0, sem abrir janela. O verbete é o do\n"
    "                    termo igual a TERMO; senão, o do termo igual a TERMO sem\n"
    "                    levar em conta acentos, maiúsculas, espaços e hífens;\n"
    "                    senão, o primeiro da lista da busca (termos que começam\n"
    "                    com TERMO); senão, o primeiro da busca tolerante. Sem\n"
    "                    nenhum, escreve \"Nada encontrado\" e até cinco sugestões\n"
    "                    na saída de erros e termina com status 1; status 2 quando\n"
    "                    o dicionário não pode ser aberto.\n"
    "  --help            mostra este texto e termina\n";

Request parse(const QStringList& arguments)
{
    Request request;
    QStringList words;
    // Arguments are scanned from left to right, so words seen before --help or --procurar are
    // dropped when either one returns.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--")) {
            // After "--", words that start with a dash join the term as well.
            words += arguments.mid(i + 1);
            break;
        }
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return {Request::Kind::Help, {}, {}, {}};
        if (argument == QLatin1String("--procurar") ||
            argument.startsWith(QLatin1String("--procurar="))) {
            QStringList sought = arguments.mid(i + 1);
            // "--procurar" has 10 characters, so a longer argument is the "=" form. For
            // "--procurar=laje armada", mid(11) gives "laje", which is joined with "armada".
            if (argument.size() > 10) sought.prepend(argument.mid(11));
            const QString term = sought.join(QLatin1Char(' ')).trimmed();
            // Only blanks, or nothing after the option, make the request Wrong.
            if (term.isEmpty())
                return {
                    Request::Kind::Wrong, {}, QStringLiteral("falta o termo de --procurar"), {}};
            return {Request::Kind::Lookup, term, {}, {}};
        }
        // A lone "-" counts as a word. Any other argument led by a dash is kept apart and left out
        // of the term.
        if (argument.size() > 1 && argument.startsWith(QLatin1Char('-')))
            request.unknown.append(argument);
        else
            words.append(argument);
    }
    request.term = words.join(QLatin1Char(' ')).trimmed();
    return request;
}

} // namespace commandline
