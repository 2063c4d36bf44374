#pragma once

#include <QString>

// Receives the progress of one download. Maximum is -1 while the length is
// not known; current counts the response's header bytes too, so it ends a
// little above the maximum.
class IProgress
{
public:
    virtual ~IProgress() = default;
    virtual void NotifyProgress(const QString& text, qint64 current, qint64 maximum) = 0;
};
