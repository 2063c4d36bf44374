#pragma once

// The allocator's settings for the whole process, decided once at start-up
// before anything large is made (the program's main, and the benchmarks that
// run the program).
namespace allocator {

// Blocks of 16 MB and more get mappings of their own, given back when freed.
// glibc raises that threshold to the largest such block freed: after the
// search index's build drops its scratch copy of the table (hundreds of
// megabytes), every block up to 32 MB made later (the definitions' words,
// each result) would come from the heap, which keeps what is freed; the
// fixed threshold lowers the peak at a million entries by some 20 MB.
// Fixing it also fixes the heap's trim threshold at glibc's 128 KB: a
// keystroke's result of a million rows (several MB, freed at the next one)
// went back to the system each time and met fresh pages again, some 2,000
// page faults a keystroke. Up to 16 MB of freed heap is kept instead; at a
// million entries the peak is the same, and showing the whole list or a
// one-letter search no longer pays for those pages.
// Every thread allocates from one heap: the index is built on several
// threads and the definitions' words on another, and each thread's own
// heap kept what it freed where no other could reuse it (at a million
// entries, some 7 to 17 MB more at the peak, which comes while the words
// are read).
void settle();

} // namespace allocator
