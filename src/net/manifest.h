#pragma once

#include <QByteArray>
#include <QString>

// A manifest is a few hundred bytes; anything far larger is not one, and its
// download is stopped at this size.
inline constexpr qint64 maxManifestSize = 64 * 1024;

// The update manifest: CONFIG > TApplication > frmPrincipal with the attribute
// versao, the first element of each name taken. Anything unexpected reads as
// version 0, which the update check takes as "nothing newer".
int readManifestVersion(const QString& fileName);
int readManifestVersion(const QByteArray& xml);

// Updates are fetched one data version at a time.
int updateTargetVersion(int installed, int available);
