#include "Core/results.h"

#include "support/file_size_limit.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/stream_bytes.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace results_test {

namespace {

using nelvo::brannoc::core::LevelID;
using nelvo::brannoc::core::PlayResult;
using nelvo::brannoc::core::ResultEntry;
using nelvo::brannoc::core::ResultsManager;
using nelvo::brannoc::core::ScoreLevelResult;
using testing_support::FileSizeLimit;
using testing_support::read_bytes;
using testing_support::StreamBytes;
using testing_support::TempDir;
using testing_support::write_bytes;

constexpr char play_class[] = "class nelvo::brannoc::core::PlayResult";
constexpr char score_class[] = "class nelvo::brannoc::core::ScoreLevelResult";
const std::string key = nelvo::brannoc::core::best_results_key;

ResultEntry play(const std::string& name, std::int32_t value)
{
    return ResultEntry(name, std::make_shared<PlayResult>(value));
}

// "name:value" per row, best first.
std::vector<std::string> rows_of(const ResultsManager& results, const std::string& table, std::uint32_t n = 100)
{
    std::vector<std::string> rows;
    for (const ResultEntry& entry : results.top(table, n))
        rows.push_back(entry.name + ":" + std::to_string(entry.result->value()));
    return rows;
}

std::vector<std::string> folder_entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A PlayResult row: the word 0, the name, the shared-object record.
void play_row(StreamBytes& bytes, const std::string& name, std::int32_t value, std::uint32_t tag)
{
    bytes.u32(0).text(name).shared(tag, play_class, [&](StreamBytes& body) { body.u32(0).i32(value); }, tag + 1);
}

void score_row(StreamBytes& bytes, const std::string& name, std::int32_t value, const LevelID& level,
               std::uint32_t tag)
{
    bytes.u32(0).text(name).shared(
        tag, score_class,
        [&](StreamBytes& body) {
            body.u32(0).i32(value).u32(level.chapter()).u32(level.group()).u32(level.level());
        },
        tag + 1);
}

struct ResultsTest : ::testing::Test {
    TempDir dir;
    const std::string path = dir / "saves/results.bin";
};

TEST_F(ResultsTest, ElevenAdditionsKeepTheTenBest)
{
    ResultsManager results(path, 10);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "saves"));
    const std::int32_t values[] = {50, 20, 110, 80, 10, 60, 30, 100, 90, 40, 70};
    std::vector<std::uint32_t> places;
    for (std::int32_t value : values)
        places.push_back(results.add(key, play("p" + std::to_string(value), value)));
    // Each place counted among the values added so far.
    EXPECT_EQ(places, (std::vector<std::uint32_t>{1, 1, 3, 3, 1, 4, 3, 7, 7, 4, 7}));

    const std::vector<std::string> ten = {"p10:10", "p20:20", "p30:30", "p40:40", "p50:50",
                                          "p60:60", "p70:70", "p80:80", "p90:90", "p100:100"};
    EXPECT_EQ(rows_of(results, key), ten);
    EXPECT_EQ(results.add(key, play("late", 200)), 0u);
    EXPECT_EQ(rows_of(results, key), ten);

    // The file holds what memory holds.
    ResultsManager again(path, 10);
    EXPECT_EQ(rows_of(again, key), ten);

    // top: fewer than asked, a part, an absent key.
    EXPECT_EQ(rows_of(results, key, 3), (std::vector<std::string>{"p10:10", "p20:20", "p30:30"}));
    EXPECT_EQ(results.top(key, 0).size(), 0u);
    EXPECT_TRUE(results.top("absent", 10).empty());
}

TEST_F(ResultsTest, EqualValuesKeepTheirOrderOfArrival)
{
    ResultsManager results(path, 10);
    results.add(key, play("X", 5));
    EXPECT_EQ(results.add(key, play("A", 7)), 2u);
    EXPECT_EQ(results.add(key, play("B", 7)), 2u);
    EXPECT_EQ(rows_of(results, key), (std::vector<std::string>{"X:5", "A:7", "B:7"}));

    // A full table: a new row equal to the tenth is cut, and the tenth's
    // place is answered.
    ResultsManager full(dir / "full.bin", 10);
    for (std::int32_t value = 1; value <= 10; ++value)
        full.add(key, play("old", value));
    EXPECT_EQ(full.add(key, play("new", 10)), 10u);
    std::vector<std::string> rows = rows_of(full, key);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[9], "old:10");

    // An entry without a result changes nothing and writes nothing.
    const std::string before = read_bytes(path);
    std::filesystem::remove(path);
    EXPECT_EQ(results.add(key, ResultEntry("nobody", nullptr)), 0u);
    EXPECT_EQ(rows_of(results, key).size(), 3u);
    EXPECT_FALSE(testing_support::path_exists(path));
    EXPECT_FALSE(before.empty());
}

TEST_F(ResultsTest, APlayResultRowHasItsLayout)
{
    ResultsManager results(path, 10);
    EXPECT_FALSE(testing_support::path_exists(path));
    EXPECT_EQ(results.add(key, play("Ann", 95)), 1u);

    StreamBytes expected;
    expected.header().u32(0).u32(1).text(key).u32(1);
    play_row(expected, "Ann", 95, 2);
    EXPECT_EQ(read_bytes(path), expected.data());
}

TEST_F(ResultsTest, ClearLeavesAnEmptyFile)
{
    ResultsManager results(path, 10);
    results.add(key, play("Ann", 95));
    results.add("other", play("Bob", 3));
    results.clear();
    EXPECT_TRUE(results.tables().empty());
    StreamBytes expected;
    expected.header().u32(0).u32(0);
    EXPECT_EQ(read_bytes(path).size(), 29u);
    EXPECT_EQ(read_bytes(path), expected.data());
    ResultsManager again(path, 10);
    EXPECT_TRUE(again.tables().empty());
}

TEST_F(ResultsTest, AScoreTableSortsByDescendingScoreAndResavesAsItWas)
{
    // Table "S" of scores, best (largest) first, and table "T" of ten times.
    StreamBytes file;
    file.header().u32(0).u32(2).text("S").u32(3);
    score_row(file, "high", 900, LevelID(1, 2, 3), 2);
    score_row(file, "mid", 500, LevelID(0, 0, 1), 4);
    score_row(file, "low", -20, LevelID(4, 5, 6), 6);
    file.text("T").u32(10);
    for (std::uint32_t i = 0; i < 10; ++i)
        play_row(file, "t", static_cast<std::int32_t>(i), 8 + 2 * i);
    std::filesystem::create_directories(dir / "saves");
    write_bytes(path, file.data());

    ResultsManager results(path, 10);
    EXPECT_EQ(rows_of(results, "S"), (std::vector<std::string>{"high:900", "mid:500", "low:-20"}));
    auto* mid = dynamic_cast<ScoreLevelResult*>(results.top("S", 2)[1].result.get());
    ASSERT_NE(mid, nullptr);
    EXPECT_EQ(mid->level(), LevelID(0, 0, 1));

    // A larger score goes first.
    EXPECT_EQ(results.add("U", ResultEntry("a", std::make_shared<ScoreLevelResult>(1, LevelID()))), 1u);
    EXPECT_EQ(results.add("U", ResultEntry("b", std::make_shared<ScoreLevelResult>(2, LevelID()))), 1u);
    EXPECT_EQ(rows_of(results, "U"), (std::vector<std::string>{"b:2", "a:1"}));

    // A row cut at once from the full table "T" leaves it as it was: the
    // rewritten file (without "U") equals the one read.
    write_bytes(path, file.data());
    ResultsManager resave(path, 10);
    EXPECT_EQ(resave.add("T", play("slow", 99)), 0u);
    EXPECT_EQ(read_bytes(path), file.data());
}

TEST_F(ResultsTest, RowsReadInAnyOrderAreRankedAsIfAddedOneByOne)
{
    // A file whose rows are not best first (edited, or written by another
    // program): times worst first with a tie, scores best last.
    StreamBytes file;
    file.header().u32(0).u32(2).text("T").u32(4);
    play_row(file, "d", 4, 2);
    play_row(file, "c", 3, 4);
    play_row(file, "b", 3, 6);
    play_row(file, "a", 1, 8);
    file.text("S").u32(3);
    score_row(file, "low", -20, LevelID(), 10);
    score_row(file, "high", 900, LevelID(), 12);
    score_row(file, "mid", 500, LevelID(), 14);
    std::filesystem::create_directories(dir / "saves");
    write_bytes(path, file.data());

    ResultsManager results(path, 10);
    // Equal times keep the file's order, as rows added one by one do.
    EXPECT_EQ(rows_of(results, "T"), (std::vector<std::string>{"a:1", "c:3", "b:3", "d:4"}));
    EXPECT_EQ(rows_of(results, "S"), (std::vector<std::string>{"high:900", "mid:500", "low:-20"}));
    // A new row finds its place among the sorted ones.
    EXPECT_EQ(results.add("T", play("e", 2)), 2u);
    EXPECT_EQ(rows_of(results, "T"), (std::vector<std::string>{"a:1", "e:2", "c:3", "b:3", "d:4"}));
}

TEST_F(ResultsTest, DamagedFilesKeepWhatWasReadCompletely)
{
    std::filesystem::create_directories(dir / "saves");
    auto load = [&](const StreamBytes& bytes) {
        write_bytes(path, bytes.data());
        ResultsManager results(path, 10);
        std::vector<std::string> all;
        for (const auto& [name, table] : results.tables()) {
            all.push_back("[" + name + "]");
            for (const std::string& row : rows_of(results, name))
                all.push_back(row);
        }
        return all;
    };

    // A row of a class this program lacks, between two good rows.
    StreamBytes unknown;
    unknown.header().u32(0).u32(1).text(key).u32(3);
    play_row(unknown, "A", 10, 2);
    unknown.u32(0).text("ghost").shared(4, "class nelvo::brannoc::core::LostResult",
                                        [](StreamBytes& body) { body.u32(0).i32(1).u32(7); }, 5);
    play_row(unknown, "C", 30, 6);
    EXPECT_EQ(load(unknown), (std::vector<std::string>{"[" + key + "]", "A:10", "C:30"}));

    // Plain counts: 0xFFFFFFFE is a count like any other, no mark before the
    // real one. A second table cut short inside its second row.
    StreamBytes plain;
    plain.header().u32(0).u32(0xFFFFFFFEu).text("a").u32(1);
    play_row(plain, "A", 1, 2);
    plain.text("b").u32(2);
    play_row(plain, "B", 2, 4);
    const std::string cut = plain.data() + std::string("\0\0\0\0\x03\0\0\0Ca", 10);
    StreamBytes cut_bytes;
    cut_bytes.bytes(cut);
    EXPECT_EQ(load(cut_bytes), (std::vector<std::string>{"[a]", "A:1"}));

    // A row count 0xFFFFFFFE is a count too: its table is never complete.
    StreamBytes rows;
    rows.header().u32(0).u32(2).text("a").u32(1);
    play_row(rows, "A", 1, 2);
    rows.text("b").u32(0xFFFFFFFEu);
    play_row(rows, "B", 2, 4);
    EXPECT_EQ(load(rows), (std::vector<std::string>{"[a]", "A:1"}));

    // A row of another serialisable class fails the read there.
    StreamBytes wrong;
    wrong.header().u32(0).u32(2).text("a").u32(1);
    play_row(wrong, "A", 1, 2);
    wrong.text("b").u32(1).u32(0).text("P").shared(
        4, "class nelvo::brannoc::core::Profile", [](StreamBytes& body) { body.u32(0).text("P").u32(0); }, 5);
    EXPECT_EQ(load(wrong), (std::vector<std::string>{"[a]", "A:1"}));

    // An empty result record is dropped like an unknown one; a format word
    // other than 0 leaves the value 0.
    StreamBytes odd;
    odd.header().u32(0).u32(1).text("a").u32(2).u32(0).text("none").null_shared();
    odd.u32(0).text("F").shared(2, play_class, [](StreamBytes& body) { body.u32(1); }, 3);
    EXPECT_EQ(load(odd), (std::vector<std::string>{"[a]", "F:0"}));

    // Not a stream at all, and an empty file.
    StreamBytes junk;
    junk.bytes("not a results file at all");
    EXPECT_TRUE(load(junk).empty());
    EXPECT_TRUE(load(StreamBytes()).empty());
}

// The next result rewrites the file; a file that was not taken whole is
// first copied aside, byte for byte.
TEST_F(ResultsTest, ADamagedFileIsKeptAsideBeforeTheNextResult)
{
    StreamBytes good;
    good.header().u32(0).u32(1).text(key).u32(3);
    play_row(good, "A", 10, 2);
    play_row(good, "B", 20, 4);
    play_row(good, "C", 30, 6);

    StreamBytes unknown;
    unknown.header().u32(0).u32(1).text(key).u32(2);
    play_row(unknown, "A", 10, 2);
    unknown.u32(0).text("ghost").shared(4, "class nelvo::brannoc::core::LostResult",
                                        [](StreamBytes& body) { body.u32(0).i32(1); }, 5);

    // Times rank smallest first, scores largest first: a score among times
    // has no place in their order.
    StreamBytes mixed;
    mixed.header().u32(0).u32(1).text(key).u32(3);
    play_row(mixed, "A", 10, 2);
    score_row(mixed, "S", 500, LevelID(1, 2, 3), 4);
    play_row(mixed, "C", 30, 6);

    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> rows;  // after the new result "N:15"
        bool damaged;
    };
    const std::vector<Case> cases = {
        {"three bytes cut from the end", good.data().substr(0, good.size() - 3), {"N:15"}, true},
        {"a row of a class this program lacks", unknown.data(), {"A:10", "N:15"}, true},
        {"a score in a table of times", mixed.data(), {"A:10", "N:15", "C:30"}, true},
        {"a whole file", good.data(), {"A:10", "N:15", "B:20", "C:30"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir here;
        const std::string file = here / "saves/results.bin";
        std::filesystem::create_directories(here / "saves");
        write_bytes(file, c.bytes);
        testing_support::LogCapture log(here / "test.log");
        {
            ResultsManager results(file, 10);
            results.add(key, play("N", 15));
            EXPECT_EQ(rows_of(results, key), c.rows);
        }
        if (c.damaged) {
            EXPECT_EQ(read_bytes(file + ".damaged"), c.bytes);
            EXPECT_EQ(log.count("[Core.Results] error: '" + file + "' could not be read whole ("), 1u) << log.text();
            EXPECT_EQ(folder_entries(here / "saves"), (std::vector<std::string>{"results.bin", "results.bin.damaged"}));
        } else {
            EXPECT_EQ(folder_entries(here / "saves"), std::vector<std::string>{"results.bin"});
            EXPECT_EQ(log.count("could not be read whole"), 0u) << log.text();
        }
        ResultsManager again(file, 10);
        EXPECT_EQ(rows_of(again, key), c.rows);
    }
}

TEST_F(ResultsTest, ADamagedFileThatCannotBeKeptAsideIsNotWrittenOver)
{
    std::filesystem::create_directories(dir / "saves/results.bin.damaged/inside");
    StreamBytes good;
    good.header().u32(0).u32(1).text(key).u32(2);
    play_row(good, "A", 10, 2);
    play_row(good, "B", 20, 4);
    const std::string cut = good.data().substr(0, good.size() - 3);
    write_bytes(path, cut);
    ResultsManager results(path, 10);
    // The new row is answered and kept in memory; the file stays as it was.
    EXPECT_EQ(results.add(key, play("N", 15)), 1u);
    EXPECT_EQ(read_bytes(path), cut);

    std::filesystem::remove_all(dir / "saves/results.bin.damaged");
    results.add(key, play("M", 5));
    EXPECT_EQ(read_bytes(path + ".damaged"), cut);
    ResultsManager again(path, 10);
    EXPECT_EQ(rows_of(again, key), (std::vector<std::string>{"M:5", "N:15"}));
}

// Runs in a current folder of its own, and goes back after.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& folder) : m_old(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder() { std::filesystem::current_path(m_old); }

private:
    std::filesystem::path m_old;
};

TEST_F(ResultsTest, AFailedSaveLeavesTheOldFileAndNothingElse)
{
    TempDir current;
    CurrentFolder here(current.path());
    ResultsManager results(path, 10);
    results.add(key, play("Ann", 95));
    const std::string old = read_bytes(path);
    {
        FileSizeLimit limit(old.size());
        // The new row is in memory and answered, though the file refused it.
        EXPECT_EQ(results.add(key, play("Bob", 40)), 1u);
    }
    EXPECT_EQ(read_bytes(path), old);
    EXPECT_EQ(folder_entries(dir / "saves"), std::vector<std::string>{"results.bin"});
    EXPECT_TRUE(folder_entries(current.path()).empty());
    EXPECT_EQ(rows_of(results, key), (std::vector<std::string>{"Bob:40", "Ann:95"}));

    // A folder in the place of the file: nothing is written anywhere.
    const std::string taken = dir / "taken";
    std::filesystem::create_directories(taken + "/inside");
    ResultsManager blocked(taken, 10);
    EXPECT_EQ(blocked.add(key, play("Cy", 1)), 1u);
    EXPECT_EQ(folder_entries(taken), std::vector<std::string>{"inside"});
    EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"saves", "taken"}));
    EXPECT_TRUE(folder_entries(current.path()).empty());

    // The next save that can be made carries both rows.
    results.add(key, play("Dee", 60));
    ResultsManager again(path, 10);
    EXPECT_EQ(rows_of(again, key), (std::vector<std::string>{"Bob:40", "Dee:60", "Ann:95"}));
}

TEST_F(ResultsTest, WithoutAPathNothingIsWrittenAndThatIsSaidOnce)
{
    testing_support::LogCapture log(dir / "results.log");
    TempDir current;
    CurrentFolder here(current.path());
    ResultsManager results("", 10);
    EXPECT_EQ(results.add(key, play("Ann", 95)), 1u);
    EXPECT_EQ(results.add(key, play("Bob", 40)), 1u);
    results.clear();
    const std::string text = log.text();
    const std::string told = "Results are not kept: there is no folder for them.";
    const std::size_t first = text.find(told);
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(told, first + 1), std::string::npos) << text;
    EXPECT_EQ(text.find("not saved"), std::string::npos) << text;
    EXPECT_TRUE(folder_entries(current.path()).empty());
}

} // namespace

} // namespace results_test
