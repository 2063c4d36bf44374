#include "scriptedplatform.h"

#include <QCoreApplication>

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
    const bool answer = answers.isEmpty() ? false : answers.takeFirst();
    events.append({Kind::Question, caption, text, icon, 0, answer});
    if (onBox) onBox(events.last());
    return answer;
}

SaveChoice ScriptedPlatform::saveFileName(QWidget*, const QString& filter)
{
    events.append({Kind::SaveDialog, filter, {}});
    return saveChoices.isEmpty() ? SaveChoice{} : saveChoices.takeFirst();
}

void ScriptedPlatform::sleep(int ms)
{
    events.append({Kind::Sleep, {}, {}, Icon::None, ms});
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
