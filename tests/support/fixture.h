#pragma once

#include "dictionarybuilder/dictionary.h"

#include <QColor>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <optional>

// A throw-away installation folder (data/, media/, docs/, update/) with its
// settings written as the installer would, entered as the current folder.
class Installation
{
public:
    Installation();
    ~Installation();

    QString path() const { return dir.path(); }
    QString databaseFile() const;
    QString file(const QString& relative) const { return dir.filePath(relative); }

    bool createDatabase(const QList<dictionary::Entry>& entries, int version = 1,
                        const QList<dictionary::Favorite>& favorites = {});
    // A picture file without extension in media/ ("PNG" or "JPEG").
    void addPicture(const QString& stem, const char* format = "PNG", QSize size = {64, 48},
                    QColor color = Qt::darkCyan);
    void writeFile(const QString& relative, const QByteArray& bytes);

    struct Settings
    {
        bool checkupdate = false;
        bool infupdate = false;
        QString color1 = QStringLiteral("$00CECECE");
        QString color2 = QStringLiteral("$00AEAFAF");
    };
    void writeSettings(const Settings& settings);
    void writeSettings() { writeSettings(Settings{}); }
    static void removeSettings();

private:
    QTemporaryDir dir;
    QString previousFolder;
};

// A small dictionary covering the display and search cases.
QList<dictionary::Entry> sampleEntries();

// Installs test mode for QStandardPaths so settings never touch the user's own.
void useTestSettingsLocation();
