#pragma once

#include <QString>

// Every address the program asks of the maker: the web service's paths and the
// site's entry pages, all under the one folder the maker serves them from. No
// other file of the program writes one of these paths.
namespace update {

enum class Endpoint
{
    Manifest,     // GET: the update manifest
    Notification, // POST ver=N: an installer is about to be fetched
    ErrorReport,  // POST: a comment about an entry
};

QString path(Endpoint endpoint);
// GET: the installer that brings the data to version.
QString installerPath(int version);
// An entry's page on the maker's site, as the short share link names it.
QString entryPagePath(const QString& slug);

// The address of a path on the web service host of the settings.
QString serviceAddress(const QString& path);

} // namespace update
