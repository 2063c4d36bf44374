#pragma once

#include <QString>

class QWidget;
namespace instance {
class Server;
}

// The main window's side of one program at a time.
namespace handover {

// Shows a term as if the user had typed it into the search box, also when it
// is the text there already. An empty term changes nothing.
void showTerm(QWidget* main, const QString& term);
// From now on a second start brings the main window to the front and shows
// the term it was given.
void follow(instance::Server& server, QWidget* main);

} // namespace handover
