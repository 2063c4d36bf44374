#pragma once

#include <QString>
#include <QStringList>

// What a start of the program asks for.
namespace commandline {

struct Request
{
    enum class Kind
    {
        Window, // the window, showing term when there is one
        Lookup, // term's entry printed, no window
        Help,
        Wrong // problem says what
    };
    Kind kind = Kind::Window;
    QString term;
    QString problem;
    // Options this program does not know, left alone (Qt's own are taken by
    // Qt before the window's request is read).
    QStringList unknown;
};

// The arguments after the program's name. The words that are no option form
// the term, joined by a blank ("obravix concreto armado"); after "--" every
// word is the term's. "--procurar" takes every word after it as the term.
Request parse(const QStringList& arguments);

// The usage text of --help: what the program does, then its options, one
// option a line ("  --OPTION  what it does"), which the launcher's --help
// shows too.
extern const char usage[];
extern const char options[];

} // namespace commandline
