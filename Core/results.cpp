#include "Core/results.h"

#include "Core/damaged_file.h"
#include "Core/log_channels.h"
#include "nelvo/folders.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/fstream.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"

#include <algorithm>
#include <exception>
#include <ostream>
#include <typeinfo>

namespace nelvo::brannoc::core {

nelvo::Factory<PlayResult> play_result_factory;
nelvo::Factory<ScoreLevelResult> score_level_result_factory;

namespace {

constexpr std::uint32_t format_word = 0;

// a comes before b.
bool before(const ResultEntry& a, const ResultEntry& b)
{
    return b.result->ranks_below(*a.result);
}

void write_entry(nelvo::io::OStream& stream, const ResultEntry& entry)
{
    stream << format_word << entry.name << entry.result;
}

void read_entry(nelvo::io::IStream& stream, ResultEntry& entry)
{
    std::uint32_t format = 0;
    stream >> format >> entry.name >> entry.result;
}

} // namespace

bool PlayResult::equals(const LevelResultI& other) const
{
    return m_value == other.value();
}

bool PlayResult::ranks_below(const LevelResultI& other) const
{
    return m_value > other.value();
}

void PlayResult::write(nelvo::io::OStream& stream) const
{
    stream << format_word << m_value;
}

void PlayResult::read(nelvo::io::IStream& stream)
{
    std::uint32_t format = 1;
    stream >> format;
    if (format == 0)
        stream >> m_value;
}

bool ScoreLevelResult::equals(const LevelResultI& other) const
{
    return m_value == other.value();
}

bool ScoreLevelResult::ranks_below(const LevelResultI& other) const
{
    return m_value < other.value();
}

void ScoreLevelResult::write(nelvo::io::OStream& stream) const
{
    stream << format_word << m_value;
    write_level_id(stream, m_level);
}

void ScoreLevelResult::read(nelvo::io::IStream& stream)
{
    std::uint32_t format = 1;
    stream >> format;
    if (format != 0)
        return;
    stream >> m_value;
    read_level_id(stream, m_level);
}

void ResultsTable::insert(ResultEntry entry)
{
    auto place = std::upper_bound(m_rows.begin(), m_rows.end(), entry, before);
    m_rows.insert(place, std::move(entry));
}

void ResultsTable::assign(std::vector<ResultEntry> rows)
{
    // The game writes its rows best first: those need no sort.
    if (!std::is_sorted(rows.begin(), rows.end(), before))
        std::stable_sort(rows.begin(), rows.end(), before);
    m_rows = std::move(rows);
}

void ResultsTable::trim(std::size_t count)
{
    if (m_rows.size() > count)
        m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(count), m_rows.end());
}

std::uint32_t ResultsTable::rank_of(const ResultEntry& entry) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (!before(m_rows[i], entry) && !before(entry, m_rows[i]))
            return static_cast<std::uint32_t>(i + 1);
    }
    return 0;
}

ResultsManager::ResultsManager(std::string path, std::uint32_t max_entries)
    : m_path(std::move(path)), m_max_entries(max_entries)
{
    // The folders of the file; the file itself comes with the first save.
    if (!m_path.empty())
        nelvo::create_directories(m_path, 0700);
    load();
}

std::uint32_t ResultsManager::add(const std::string& key, const ResultEntry& entry)
{
    // A row without a result cannot be ranked.
    if (!entry.result)
        return 0;
    auto found = m_tables.find(key);
    if (found == m_tables.end()) {
        m_tables[key].insert(entry);
    } else {
        found->second.insert(entry);
        found->second.trim(m_max_entries);
    }
    save();
    return rank_of(key, entry);
}

void ResultsManager::clear()
{
    m_tables.clear();
    save();
}

std::vector<ResultEntry> ResultsManager::top(const std::string& key, std::uint32_t count) const
{
    auto found = m_tables.find(key);
    if (found == m_tables.end())
        return {};
    const std::vector<ResultEntry>& rows = found->second.rows();
    const std::size_t n = std::min<std::size_t>(count, rows.size());
    return std::vector<ResultEntry>(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(n));
}

std::uint32_t ResultsManager::rank_of(const std::string& key, const ResultEntry& entry) const
{
    auto found = m_tables.find(key);
    return found == m_tables.end() ? 0 : found->second.rank_of(entry);
}

void ResultsManager::load()
{
    if (m_path.empty() || !nelvo::file_exists(m_path))
        return;
    try {
        nelvo::io::IFStream stream(m_path.c_str(), nelvo::mode_in, nelvo::io::Stream::default_exceptions);
        // A result of a class this program lacks is skipped, not thrown.
        stream.set_exceptions(nelvo::io::Stream::bad | nelvo::io::Stream::fail);
        std::uint32_t format = 0;
        stream >> format;
        m_tables.clear();
        bool mixed = false;
        // Both counts are plain words. A table is kept only once all its rows
        // are read, and sorted then: rows placed one by one as they come
        // would move every row before them, a time by the square of their
        // count for a file that holds them worst first.
        using Keyed = std::pair<std::string, std::vector<ResultEntry>>;
        nelvo::io::read_counted_into<Keyed>(
            stream,
            [&](Keyed& keyed) {
                stream >> keyed.first;
                if (stream.failed())
                    return;
                nelvo::io::read_counted_into<ResultEntry>(
                    stream, [&](ResultEntry& entry) { read_entry(stream, entry); },
                    [&](ResultEntry&& entry) {
                        // A row whose result could not be made cannot be
                        // ranked: it goes, the rows around it stay.
                        if (!entry.result)
                            return;
                        // Times and scores rank in opposite directions, so
                        // a table holds one kind, that of its first row; a
                        // row of the other kind has no place in it.
                        if (!keyed.second.empty()) {
                            const LevelResultI& first = *keyed.second.front().result;
                            const LevelResultI& result = *entry.result;
                            if (typeid(result) != typeid(first)) {
                                mixed = true;
                                return;
                            }
                        }
                        keyed.second.push_back(std::move(entry));
                    },
                    nelvo::io::CountForm::plain);
            },
            [&](Keyed&& keyed) { m_tables[keyed.first].assign(std::move(keyed.second)); },
            nelvo::io::CountForm::plain);
        // The rows left out would be gone with the next result.
        if (stream.state() & nelvo::io::Stream::incomplete)
            m_damage.keep(m_path, "a result of a class this program does not know was left out",
                          results_log_error);
        else if (mixed)
            m_damage.keep(m_path, "a result of another kind than the rest of its table was left out",
                          results_log_error);
    } catch (const std::exception& error) {
        // A damaged file keeps the tables read completely before the damage;
        // the next result would write over the rest.
        m_damage.keep(m_path, error.what(), results_log_error);
    }
}

void ResultsManager::save()
{
    // Without a per-user folder there is no file to keep them in: said once,
    // not at every addition.
    if (m_path.empty()) {
        if (!m_not_kept_told)
            results_log_error << "Results are not kept: there is no folder for them." << std::endl;
        m_not_kept_told = true;
        return;
    }
    if (!m_damage.may_write_over(m_path, results_log_error))
        return;
    try {
        // The new file is written beside the old one and takes its place
        // only once complete.
        nelvo::io::OFStream stream;
        stream.open_with_dirs(m_path.c_str(), nelvo::mode_out | nelvo::mode_truncate,
                              nelvo::io::Stream::default_exceptions);
        stream << format_word;
        nelvo::io::write_counted(stream, m_tables, [&](const auto& keyed) {
            stream << keyed.first;
            nelvo::io::write_counted(stream, keyed.second.rows(),
                                     [&](const ResultEntry& entry) { write_entry(stream, entry); });
        });
        stream.close();
    } catch (const std::exception& error) {
        results_log_error << "Results not saved to " << m_path << ": " << error.what() << std::endl;
    }
}

} // namespace nelvo::brannoc::core
