#pragma once

#include "data/entry.h"

#include <functional>
#include <optional>

// The entry the window shows, asked for as a value when a panel acts on it;
// none while nothing is shown (a search that found nothing). Panels get this
// call instead of the dictionary whose current row it reads.
using ShownEntry = std::function<std::optional<Entry>()>;
