/*
 * Records every box, save dialog, sleep, shell open and file hold as an Event in the public events
 * list, in call order, and answers from queues and fields the test sets. Constructing it installs
 * it as the current platform; destroying it installs none.
 */
#include "scriptedplatform.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace platform {

ScriptedPlatform::ScriptedPlatform()
{
    install(this);
}

ScriptedPlatform::~ScriptedPlatform()
{
    install(nullptr);
}

void ScriptedPlatform::message(const QString& caption, const QString& text, Icon icon)
{
    events.append({Kind::Message, caption, text, icon});
    if (onBox) onBox(events.last());
}

bool ScriptedPlatform::question(const QString& caption, const QString& text, Icon icon)
{
    // An empty queue answers false, like closing the box; the answer is also stored in the event.
    const bool answer = answers.isEmpty() ? false : answers.takeFirst();
    events.append({Kind::Question, caption, text, icon, 0, answer});
    if (onBox) onBox(events.last());
    return answer;
}

SaveChoice ScriptedPlatform::saveFileName(QWidget*, const QString& filter)
{
    events.append({Kind::SaveDialog, filter, {}});
    // An empty queue returns an empty file name, which callers read as cancelled.
    return saveChoices.isEmpty() ? SaveChoice{} : saveChoices.takeFirst();
}

void ScriptedPlatform::sleep(int ms)
{
    events.append({Kind::Sleep, {}, {}, Icon::None, ms});
    // The pause costs no real time but advances tick, so later tickCount calls see it pass.
    tick += ms;
}

qint64 ScriptedPlatform::tickCount()
{
    return tick;
}

QSize ScriptedPlatform::screenSize()
{
    return screen;
}

QRect ScriptedPlatform::workArea()
{
    return work;
}

bool ScriptedPlatform::shellOpen(const QString& target, const QString& parameters)
{
    events.append({Kind::ShellOpen, target, parameters});
    return shellOpens;
}

namespace {

class ScriptedHold final : public FileHold
{
public:
    ScriptedHold(QList<ScriptedPlatform::Event>& events, const QString& file)
        : events(events), file(file)
    {
        events.append({ScriptedPlatform::Kind::HoldFile, file, {}});
    }
    // Destroying the hold records its release, so events show when the program let go; events must
    // outlive it.
    ~ScriptedHold() override { events.append({ScriptedPlatform::Kind::ReleaseFile, file, {}}); }

private:
    QList<ScriptedPlatform::Event>& events;
    const QString file;
};

} // namespace

std::unique_ptr<FileHold> ScriptedPlatform::holdFile(const QString& file)
{
    // A missing file or holdsFiles off gives null without recording anything.
    if (!holdsFiles || !QFileInfo::exists(file)) return nullptr;
    auto hold = std::make_unique<ScriptedHold>(events, file);
    if (onHold) onHold(file);
    return hold;
}

void ScriptedPlatform::processEvents()
{
    ++processEventsCalls;
    QCoreApplication::processEvents();
    if (onProcessEvents) onProcessEvents();
}

QList<ScriptedPlatform::Event> ScriptedPlatform::eventsOf(Kind kind) const
{
    QList<Event> out;
    for (const Event& e : events)
        if (e.kind == kind) out.append(e);
    return out;
}

QStringList ScriptedPlatform::messageTexts() const
{
    QStringList out;
    for (const Event& e : events)
        if (e.kind == Kind::Message) out.append(e.text);
    return out;
}

} // namespace platform
