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
    auto* owned = new std::vector<qint64>(std::move(rows));
    {
        std::lock_guard<std::mutex> hold(lock);
        ++out;
    }
    // The deleter keeps this alive: a result may outlive the index.
    return Rows(owned, [self = shared_from_this()](const std::vector<qint64>* rows) {
        self->giveBack(const_cast<std::vector<qint64>*>(rows));
    });
}

void ResultBuffers::giveBack(std::vector<qint64>* rows)
{
    std::unique_ptr<std::vector<qint64>> owned(rows);
    std::vector<qint64> dropped; // freed outside the lock
    std::lock_guard<std::mutex> hold(lock);
    --out;
    if (owned->capacity() == 0) return;
    kept.push_back(std::move(*owned));
    std::sort(kept.begin(), kept.end(),
              [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
    if (kept.size() + out > circulating) {
        dropped = std::move(kept.front());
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
    std::vector<qint64> dropped; // freed outside the lock
    std::lock_guard<std::mutex> hold(lock);
    kept.push_back(std::move(made));
    std::sort(kept.begin(), kept.end(),
              [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
    if (kept.size() + out > circulating) {
        dropped = std::move(kept.front());
        kept.erase(kept.begin());
    }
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
