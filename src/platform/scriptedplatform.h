#pragma once

#include "platform.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace platform {

// A platform for tests: answers come from queues, every box, sleep and shell
// call is recorded in order, and the screen is whatever the test sets.
class ScriptedPlatform final : public Platform
{
public:
    enum class Kind
    {
        Message,
        Question,
        Sleep,
        ShellOpen,
        SaveDialog,
        HoldFile,   // caption: the file
        ReleaseFile // caption: the file
    };
    struct Event
    {
        Kind kind;
        QString caption; // message/question caption; shell target; save filter
        QString text;    // message/question text; shell parameters
        Icon icon = Icon::None;
        int ms = 0;
        bool answer = false;
    };

    ScriptedPlatform();
    ~ScriptedPlatform() override;

    void message(const QString& caption, const QString& text, Icon icon) override;
    bool question(const QString& caption, const QString& text, Icon icon) override;
    SaveChoice saveFileName(QWidget* parent, const QString& filter) override;
    void sleep(int ms) override;
    qint64 tickCount() override;
    QSize screenSize() override;
    QRect workArea() override;
    bool shellOpen(const QString& target, const QString& parameters) override;
    bool canRunInstaller() override { return runsInstaller; }
    // Records the hold and its release; it holds nothing, so a test can change the
    // file in onHold and see whether the program checks it after the hold began.
    std::unique_ptr<FileHold> holdFile(const QString& file) override;
    void processEvents() override;

    // Answers consumed in order; an empty queue answers "Não" / cancel.
    QList<bool> answers;
    QList<SaveChoice> saveChoices;
    // What every shell open reports.
    bool shellOpens = true;

    QList<Event> events;
    QList<Event> eventsOf(Kind kind) const;
    QStringList messageTexts() const;

    QSize screen{1920, 1080};
    QRect work{0, 0, 1920, 1040};
    qint64 tick = 1000;
    bool runsInstaller = false; // as on a system other than Windows
    bool holdsFiles = true;     // false: every holdFile fails
    int processEventsCalls = 0;
    // Called at every processEvents, e.g. to read what a window shows at that moment.
    std::function<void()> onProcessEvents;
    // Called when a box opens, e.g. to look at the windows behind it.
    std::function<void(const Event&)> onBox;
    // Called when a hold begins, with the file held.
    std::function<void(const QString&)> onHold;

private:
    Platform* previous = nullptr;
};

} // namespace platform
