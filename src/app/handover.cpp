/*
 * Connects the single-instance server to the main window, which it finds by its search box's
 * object name.
 */
#include "handover.h"

#include "instance/singleinstance.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QWidget>

namespace handover {

void showTerm(QWidget* main, const QString& term)
{
    auto* box = main->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    if (!box || term.isEmpty()) return;
    {
        // The clear is silent, so the following setText always differs from the box's text and
        // notifies, even when the term equals what was there.
        const QSignalBlocker quiet(box);
        box->clear();
    }
    box->setText(term);
}

void follow(instance::Server& server, QWidget* main)
{
    QObject::connect(&server, &instance::Server::requested, main, [main](const QString& term) {
        // A minimized window is restored before it is raised and focused.
        if (main->isMinimized()) main->showNormal();
        main->raise();
        main->activateWindow();
        showTerm(main, term);
    });
}

} // namespace handover
