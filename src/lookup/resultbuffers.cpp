#include "resultbuffers.h"

#include <algorithm>

std::shared_ptr<ResultBuffers> ResultBuffers::make(size_t circulating)
{
    return std::shared_ptr<ResultBuffers>(new ResultBuffers(circulating));
}

std::vector<qint64> ResultBuffers::take()
{
    std::lock_guard<std::mutex> hold(lock);
    if (kept.empty()) return {};
    std::vector<qint64> rows = std::move(kept.back());
    kept.pop_back();
    rows.clear();
    return rows;
}

ResultBuffers::Rows ResultBuffers::share(std::vector<qint64>&& rows)
{
    // A few rows get an array of their own and the large one is kept at once:
    // a small result may be held for long (the picture of the day's), and
    // must not hold the array the next keystroke needs.
    if (rows.capacity() > smallRows && rows.size() <= smallRows) {
        std::vector<qint64> own(rows.begin(), rows.end());
        keep(std::move(rows), false);
        rows = std::move(own);
    }
    if (rows.capacity() <= smallRows)
        return std::make_shared<const std::vector<qint64>>(std::move(rows));
    auto* owned = new std::vector<qint64>(std::move(rows));
    {
        std::lock_guard<std::mutex> hold(lock);
        ++out;
    }
    // The deleter keeps this alive: a result may outlive the index.
    return Rows(owned, [self = shared_from_this()](const std::vector<qint64>* rows) {
        std::unique_ptr<std::vector<qint64>> back(const_cast<std::vector<qint64>*>(rows));
        self->keep(std::move(*back), true);
    });
}

void ResultBuffers::keep(std::vector<qint64>&& rows, bool wasOut)
{
    std::vector<std::vector<qint64>> dropped; // freed outside the lock
    std::lock_guard<std::mutex> hold(lock);
    if (wasOut) --out;
    if (rows.capacity() <= smallRows) {
        dropped.push_back(std::move(rows));
        return;
    }
    kept.push_back(std::move(rows));
    std::sort(kept.begin(), kept.end(),
              [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
    while (!kept.empty() && kept.size() + out > circulating) {
        dropped.push_back(std::move(kept.front()));
        kept.erase(kept.begin());
    }
}

void ResultBuffers::prepare(size_t rows)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!kept.empty() && kept.back().capacity() >= rows) return;
    }
    // Written once, so that its pages are the program's before a keystroke
    // needs them.
    std::vector<qint64> made(rows);
    made.clear();
    keep(std::move(made), false);
}

void ResultBuffers::release()
{
    std::vector<std::vector<qint64>> dropped;
    std::lock_guard<std::mutex> hold(lock);
    dropped.swap(kept);
}

size_t ResultBuffers::keptCount() const
{
    std::lock_guard<std::mutex> hold(lock);
    return kept.size();
}

size_t ResultBuffers::keptCapacity() const
{
    std::lock_guard<std::mutex> hold(lock);
    size_t sum = 0;
    for (const auto& k : kept)
        sum += k.capacity();
    return sum;
}
