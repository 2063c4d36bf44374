#pragma once

#include "platform.h"

namespace platform {

// The program with no one in front of it, for tests that start the real
// executable: every box is written to standard error and answered as if it
// had been closed ("Não" for a question, no file for the save dialog), and
// pauses meant for the eye are skipped. Everything else is the platform given.
class UnattendedPlatform final : public Platform
{
public:
    explicit UnattendedPlatform(Platform& real) : real(real) {}

    // Whether the environment asks for it (OBRAVIX_UNATTENDED set and not empty).
    static bool requested();

    void message(const QString& caption, const QString& text, Icon icon) override;
    bool question(const QString& caption, const QString& text, Icon icon) override;
    SaveChoice saveFileName(QWidget* parent, const QString& filter) override;
    void sleep(int) override {}
    qint64 tickCount() override { return real.tickCount(); }
    QSize screenSize() override { return real.screenSize(); }
    QRect workArea() override { return real.workArea(); }
    bool shellOpen(const QString& target, const QString& parameters) override
    {
        return real.shellOpen(target, parameters);
    }
    bool canRunInstaller() override { return real.canRunInstaller(); }
    std::unique_ptr<FileHold> holdFile(const QString& file) override { return real.holdFile(file); }
    void processEvents() override { real.processEvents(); }

private:
    Platform& real;
};

} // namespace platform
