#pragma once

#include <QtGlobal>
#include <memory>
#include <mutex>
#include <vector>

// The arrays the index writes its results into, handed back when the list
// lets go of a result and given to the next one. A one-letter search at a
// million entries writes some 8 MB of rowids; met as fresh pages, that costs
// more than the search (a page fault each 4 KB), and the allocator gives
// freed pages back to the system whenever anything trims the heap (the
// definitions' words do, once read). Kept here, the pages stay with the
// program: at most `circulating` arrays live at once, counting those held by
// results. The list lets go of its result before the next search, so one
// array is all a keystroke needs, and no more memory than the result shown.
class ResultBuffers : public std::enable_shared_from_this<ResultBuffers>
{
public:
    using Rows = std::shared_ptr<const std::vector<qint64>>;

    static std::shared_ptr<ResultBuffers> make(size_t circulating = 1);

    // An empty array, with the room of a result let go of when there is one.
    std::vector<qint64> take();
    // The result, shared; its array comes back here when the last holder
    // lets go of it.
    Rows share(std::vector<qint64>&& rows);
    // Makes one array ready for a result of up to rows rowids, its pages
    // touched, so that the next large result finds it (called on a thread that
    // works behind the window).
    void prepare(size_t rows);
    // Lets go of the arrays kept (while something else needs the memory).
    void release();

    // Arrays of up to this many rows are not worth keeping.
    static constexpr size_t smallRows = 4096;

    // What is kept now (tests).
    size_t keptCount() const;
    size_t keptCapacity() const;

private:
    explicit ResultBuffers(size_t circulating) : circulating(circulating) {}
    // Keeps an array within the bound (the smallest go first); wasOut when a
    // result held it.
    void keep(std::vector<qint64>&& rows, bool wasOut);

    const size_t circulating;
    mutable std::mutex lock;
    std::vector<std::vector<qint64>> kept; // largest last
    size_t out = 0;                        // arrays held by results
};
