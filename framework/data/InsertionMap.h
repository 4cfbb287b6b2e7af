// InsertionMap: a map that iterates in the order its keys were first inserted (tables are
// listed row by row and cell by cell in file order), and the text table types built on it.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

template <class K, class V>
class InsertionMap {
public:
    using value_type = std::pair<K, V>;

    /// Adds `key` with `value` at the end; false (and nothing changes) when it is present.
    bool Insert(const K& key, V value) {
        if (index_.count(key)) return false;
        index_.emplace(key, items_.size());
        items_.emplace_back(key, std::move(value));
        return true;
    }
    /// The value under `key`, inserted empty at the end when absent.
    V& operator[](const K& key) {
        auto it = index_.find(key);
        if (it != index_.end()) return items_[it->second].second;
        Insert(key, V{});
        return items_.back().second;
    }
    /// The value under `key`, or nullptr.
    const V* Find(const K& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &items_[it->second].second;
    }
    bool Contains(const K& key) const { return index_.count(key) != 0; }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    bool operator==(const InsertionMap& o) const { return items_ == o.items_; }

private:
    std::vector<value_type> items_;
    std::map<K, size_t> index_;
};

/// One row of a text table: column name -> value, in column order.
using DateRow = InsertionMap<std::string, std::string>;
/// A text table: row id -> row, in file order.
using DateTable = InsertionMap<int, DateRow>;
/// The tables of one language: table name -> table.
using DateTables = InsertionMap<std::string, DateTable>;
/// A key-value text file: key -> value, in file order.
using DatePairs = InsertionMap<std::string, std::string>;
