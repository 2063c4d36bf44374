/*
 * Holds the recent list in memory and mirrors it to a JSON object whose "recentes" array holds
 * objects of "slug" and "termo". Each change through add, remove or clear marks the list unsaved,
 * restarts the single-shot timer and emits changed. The timer, an explicit save() or the
 * destructor then writes the file. load() drops any pending write and replaces the list.
 */
#include "recententries.h"

#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

const QString listName = QStringLiteral("recentes");
const QString slugName = QStringLiteral("slug");
const QString termName = QStringLiteral("termo");
// Longer than any term or slug of the dictionary; a longer one is not ours.
constexpr qsizetype maxTextLength = 1000;

} // namespace

RecentEntries::RecentEntries(QString file, QObject* parent) : QObject(parent), file(std::move(file))
{
    quiet.setSingleShot(true);
    quiet.setInterval(saveDelayMs);
    connect(&quiet, &QTimer::timeout, this, [this] { save(); });
}

RecentEntries::~RecentEntries()
{
    if (unsaved) save();
}

QString RecentEntries::defaultPath()
{
    return QDir(platform::userDataFolder()).filePath(QStringLiteral("recentes.json"));
}

RecentEntries::Loaded RecentEntries::load()
{
    quiet.stop();
    // A load replaces the list, so a change not yet written is dropped rather than written over
    // the file about to be read.
    unsaved = false;
    list.clear();
    const QFileInfo info(file);
    if (!info.exists()) return Loaded::Missing;
    QFile in(file);
    if (!info.isFile() || info.size() > maxFileBytes || !in.open(QIODevice::ReadOnly))
        return Loaded::Damaged;
    QJsonParseError error{};
    // The read is capped at maxFileBytes even if the file grew after the size check.
    const QJsonDocument document = QJsonDocument::fromJson(in.read(maxFileBytes), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return Loaded::Damaged;
    const QJsonValue items = document.object().value(listName);
    if (!items.isArray()) return Loaded::Damaged;
    QList<EntryKey> read;
    for (const QJsonValue& item : items.toArray()) {
        const QJsonValue slug = item.toObject().value(slugName);
        const QJsonValue term = item.toObject().value(termName);
        // One bad item rejects the whole file, leaving the list empty as cleared above.
        if (!slug.isString() || !term.isString()) return Loaded::Damaged;
        const EntryKey key{slug.toString(), term.toString()};
        if (key.isEmpty() || key.slug.size() > maxTextLength || key.nome.size() > maxTextLength)
            return Loaded::Damaged;
        // A list edited by hand may repeat an entry or run long: kept as this
        // class would have kept it.
        if (!read.contains(key) && read.size() < capacity) read.append(key);
    }
    list = std::move(read);
    return Loaded::Read;
}

void RecentEntries::add(const EntryKey& key)
{
    if (key.isEmpty()) return;
    // Already first: no reorder, no changed signal, no write.
    if (!list.isEmpty() && list.first() == key) return;
    list.removeAll(key);
    list.prepend(key);
    // With 50 entries, a new one makes 51 and the last, oldest one is cut.
    if (list.size() > capacity) list.resize(capacity);
    changedNow();
}

void RecentEntries::remove(const EntryKey& key)
{
    if (list.removeAll(key) > 0) changedNow();
}

void RecentEntries::clear()
{
    if (list.isEmpty()) return;
    list.clear();
    changedNow();
}

void RecentEntries::changedNow()
{
    unsaved = true;
    // Restarting on every change means a burst of adds is written once, saveDelayMs after the last
    // one.
    quiet.start();
    Q_EMIT changed();
}

bool RecentEntries::save()
{
    // Stopped so that a pending timer does not write the same list again.
    quiet.stop();
    QJsonArray items;
    for (const EntryKey& key : std::as_const(list))
        items.append(QJsonObject{{slugName, key.slug}, {termName, key.nome}});
    const QByteArray bytes = QJsonDocument(QJsonObject{{listName, items}}).toJson();
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) return false;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return false;
    // Only a complete write clears the flag; after a failure the destructor tries again.
    unsaved = false;
    return true;
}
