#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

// The search in definitions (lookup::Query::Definitions) from memory: the
// folded words of every term and every definition, each distinct word once
// with the entries holding it.
//
// An entry holds a typed word when one of its folded words (textfold::
// FoldedWords) contains it: the words containing it are found in the list of
// distinct words, and their entries gathered. Entries are numbered in the
// order of their rowids (the order a scan of the table gives them); the
// search index turns them into its positions.
class DefinitionIndex
{
public:
    // Reads nome and significado of every row; false when the table cannot
    // be read, is no longer the one the rowids came from, or cancel is set.
    bool build(sqlite3* db, const std::vector<long long>& rowidsInSlugOrder,
               const std::atomic<bool>* cancel = nullptr);

    // The positions (in slug order) of the entries whose term holds every
    // word, and of those whose definition does and whose term does not: a
    // bit per position in each.
    void find(const std::vector<std::string>& words, std::vector<uint64_t>* byTerm,
              std::vector<uint64_t>* byDefinition) const;

    size_t memoryBytes() const;
    double buildMs() const { return ms; }

private:
    // Distinct words and, for each, the entries holding it (ascending, as
    // gaps of seven bits a byte).
    struct Words
    {
        std::vector<char> text;        // the words, each NUL-ended
        std::vector<uint32_t> starts;  // of each word in text
        std::vector<uint32_t> entries; // start of each word's list in data, and the end
        std::vector<uint8_t> data;
        size_t memoryBytes() const;
        // Sets the bits of the entries whose words contain word.
        void holding(std::string_view word, std::vector<uint64_t>* bits) const;
    };
    Words terms, definitions;
    // Per entry, the small ASCII letters its definition's words hold: a
    // one-letter word is answered from these alone.
    std::vector<uint32_t> definitionChars;
    std::vector<uint32_t> positionOf; // entry -> position in slug order
    double ms = 0;
};
