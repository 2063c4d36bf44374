#pragma once

#include "shownentry.h"

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QToolButton;
class QWidget;
namespace share {
struct Hosts;
struct Entry;
} // namespace share

// Copy and share: the definition and the entry to the clipboard, the share
// panel opened and closed, and the shown entry's page on Facebook, Twitter,
// LinkedIn and Pinterest. It owns these controls; the entry reaches it as a
// value, the definition as the text the window shows.
class SharePanel final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SharePanel)
public:
    // The controls the panel owns, by their designer names.
    struct Controls
    {
        QAction* copyDefinition = nullptr; // MenuItem1, on the definition's menu
        QToolButton* copyEntry = nullptr;  // SpeedButton39
        QToolButton* toggle = nullptr;     // SpeedButton40: shows or hides the share panel
        QToolButton* close = nullptr;      // SpeedButton46
        QWidget* panel = nullptr;          // Panel10
        QToolButton* facebook = nullptr;   // SpeedButton41
        QToolButton* twitter = nullptr;    // SpeedButton42
        QToolButton* linkedIn = nullptr;   // SpeedButton43
        QToolButton* pinterest = nullptr;  // SpeedButton44
    };

    // shownDefinition: the definition as the window shows it.
    SharePanel(QObject* parent, const Controls& controls, ShownEntry shownEntry,
               std::function<QString()> shownDefinition);

    // The entry the window now shows, none while nothing is: whether there
    // is one to copy or share, and a picture for Pinterest.
    void setEntryShown(const std::optional<Entry>& entry);

private:
    void copyDefinition();   // "Copiar texto": the definition as shown
    void copyEntry();        // copy the entry
    void toggleSharePanel(); // show or hide the share panel
    void closeSharePanel();  // close the share panel
    void shareOnFacebook();  // Facebook
    void shareOnTwitter();   // Twitter
    void shareOnLinkedIn();  // LinkedIn
    void shareOnPinterest(); // Pinterest
    void openShareLink(QString (*build)(const share::Hosts&, const share::Entry&));
    Entry entryShown() const;

    Controls ui;
    ShownEntry shownEntry;
    std::function<QString()> shownDefinition;
};
