#pragma once

#include "platform/platform.h"

#include <QElapsedTimer>

namespace platform {

// The real desktop: Qt's message boxes and file dialog, the primary screen,
// the desktop's default handlers for files and addresses.
class DesktopPlatform final : public Platform
{
public:
    DesktopPlatform();
    void message(const QString& caption, const QString& text, Icon icon) override;
    bool question(const QString& caption, const QString& text, Icon icon) override;
    SaveChoice saveFileName(QWidget* parent, const QString& filter) override;
    void sleep(int ms) override;
    qint64 tickCount() override;
    QSize screenSize() override;
    QRect workArea() override;
    bool shellOpen(const QString& target, const QString& parameters) override;
    bool canRunInstaller() override;
    // On Windows the file is opened without write or delete sharing; elsewhere
    // nothing keeps a file from being replaced, and no hold is given.
    std::unique_ptr<FileHold> holdFile(const QString& file) override;
    void processEvents() override;

private:
    QElapsedTimer clock;
};

// Qt's own texts (file dialog, standard buttons, the overwrite question) in
// Brazilian Portuguese, from the system's Qt translations. False when they
// are not installed; the English texts then stay.
bool installPortugueseTranslations();

// "Name|*.ext|Name|*.ext" into Qt's "Name (*.ext);;Name (*.ext)".
QStringList qtFilters(const QString& filter);

} // namespace platform
