#pragma once
// Level results and the results tables with their file "saves/results.bin".
//
// A level's outcome is a LevelResultI: in practice a PlayResult holding the
// time the player needed (smaller is better); a ScoreLevelResult holds a
// score (larger is better). Results live in named tables of ResultEntry rows
// (a player's name and a shared result), each sorted best first, equal
// values in the order they came, and cut to a fixed number of rows after
// every addition. The ResultsManager owns the tables and rewrites the file
// after every change.
//
// The file is an object stream: the header, the word 0, the table count,
// then per table (in key order) its key, its row count and its rows best
// first; a row is the word 0, the name and the result's shared-object record.
// Counts of 0xFFFFFFFE mean that the real count follows.
//
//     ResultsManager results(folder + "saves/results.bin", 10);
//     std::uint32_t place = results.add(best_results_key,
//                                       ResultEntry("Ann", std::make_shared<PlayResult>(95)));
//     std::vector<ResultEntry> rows = results.top(best_results_key, 10);
#include "Core/damaged_file.h"
#include "Core/level_id.h"
#include "nelvo/io/object.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nelvo::brannoc::core {

class LevelResultI : public nelvo::io::Object {
public:
    // The result's number: a time or a score.
    virtual std::int32_t value() const = 0;
    // The two values are equal.
    virtual bool equals(const LevelResultI& other) const = 0;
    // This result is worse than other.
    virtual bool ranks_below(const LevelResultI& other) const = 0;
};

// A time: smaller values are better. Body: the word 0, the value (i32).
class PlayResult : public LevelResultI {
public:
    static constexpr const char type_name[] = "class nelvo::brannoc::core::PlayResult";

    PlayResult() = default;
    explicit PlayResult(std::int32_t value) : m_value(value) {}

    std::int32_t value() const override { return m_value; }
    bool equals(const LevelResultI& other) const override;
    bool ranks_below(const LevelResultI& other) const override;

    void write(nelvo::io::OStream& stream) const override;
    // Reads the value only when the format word is 0.
    void read(nelvo::io::IStream& stream) override;

private:
    std::int32_t m_value = 0;
};

// A score of a level: larger values are better. Body: the word 0, the value
// (i32), the level (three u32).
class ScoreLevelResult : public LevelResultI {
public:
    static constexpr const char type_name[] = "class nelvo::brannoc::core::ScoreLevelResult";

    ScoreLevelResult() = default;
    ScoreLevelResult(std::int32_t value, const LevelID& level) : m_value(value), m_level(level) {}

    std::int32_t value() const override { return m_value; }
    const LevelID& level() const { return m_level; }
    bool equals(const LevelResultI& other) const override;
    bool ranks_below(const LevelResultI& other) const override;

    void write(nelvo::io::OStream& stream) const override;
    // Reads value and level only when the format word is 0.
    void read(nelvo::io::IStream& stream) override;

private:
    std::int32_t m_value = 0;
    LevelID m_level;
};

class ResultEntry {
public:
    ResultEntry() = default;
    ResultEntry(std::string name, std::shared_ptr<LevelResultI> result)
        : name(std::move(name)), result(std::move(result))
    {
    }
    ResultEntry(const ResultEntry&) = default;
    ResultEntry& operator=(const ResultEntry&) = default;
    virtual ~ResultEntry() = default;

    std::string name;
    std::shared_ptr<LevelResultI> result;
};

// Rows best first; a row comes before another when the other's result ranks
// below its own. Rows without a result are never held.
class ResultsTable {
public:
    // Places entry after every row equal to it.
    void insert(ResultEntry entry);
    // Replaces the rows with rows in any order, each placed as insert would
    // place it one after another (equal rows keep their order), in one sort.
    void assign(std::vector<ResultEntry> rows);
    // Keeps the first count rows.
    void trim(std::size_t count);
    // The 1-based position of the first row equal to entry; 0 when none.
    std::uint32_t rank_of(const ResultEntry& entry) const;

    std::size_t size() const { return m_rows.size(); }
    const std::vector<ResultEntry>& rows() const { return m_rows; }

private:
    std::vector<ResultEntry> m_rows;
};

// The key of the best-results table.
inline constexpr char best_results_key[] = "A7CCE641-3829-4cbb-B7FA-0FEA98260907";

class ResultsManager {
public:
    // Creates the folders of path, then reads the file: an empty path or a
    // missing file means no tables; a damaged one keeps the tables read
    // completely before the damage. Rows whose result is of a class this
    // program lacks are dropped, and so are rows whose result is of another
    // class than the first row of their table. A file not taken whole is
    // copied as it was to "<path>.damaged", with one line on "Core.Results".
    ResultsManager(std::string path, std::uint32_t max_entries);
    ResultsManager(const ResultsManager&) = delete;
    ResultsManager& operator=(const ResultsManager&) = delete;
    // Writes nothing.
    virtual ~ResultsManager() = default;

    // Inserts entry into the table under key (made when missing), keeps its
    // first max_entries rows and rewrites the file. Answers the 1-based
    // position of the first row of entry's value, 0 when the table holds
    // none afterwards. An entry without a result changes nothing and answers 0.
    std::uint32_t add(const std::string& key, const ResultEntry& entry);
    // Removes every table, then rewrites the file.
    void clear();
    // Copies of the first count rows of the table under key, best first;
    // empty when there is no such table.
    std::vector<ResultEntry> top(const std::string& key, std::uint32_t count) const;

    const std::string& path() const { return m_path; }
    std::uint32_t max_entries() const { return m_max_entries; }
    const std::map<std::string, ResultsTable>& tables() const { return m_tables; }

private:
    void load();
    // Replaces the file in one step: a failure is logged and leaves the old
    // file as it was; the tables in memory stay as they are. With an empty
    // path nothing is written, and the first save logs that results are not
    // kept; a damaged file that cannot be kept aside is not written over.
    void save();
    std::uint32_t rank_of(const std::string& key, const ResultEntry& entry) const;

    std::string m_path;
    std::uint32_t m_max_entries;
    std::map<std::string, ResultsTable> m_tables;
    bool m_not_kept_told = false;
    DamagedFileGuard m_damage;
};

} // namespace nelvo::brannoc::core
