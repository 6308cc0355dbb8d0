/*
 * Keeps a map of allocated blocks by address and turns what is left in it into a text report.
 * Enter and Remove maintain the map, and WriteReport sends the text to a file and the debug
 * output, then stops further entries. One recursive lock guards the map, because WriteReport calls
 * ReportText while it already holds it.
 */
#include "engine/devtools/LeakTracker.h"

#include "engine/util/Folders.h"
#include "engine/util/TextUtil.h"
#include "platform/debug.h"

#include <cstdio>
#include <ctime>

namespace Vivra {

std::string AsctimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[64] = {};
    // The _r forms write into local buffers, so threads do not share a static one. A failure still
    // yields the line end that callers get with a date.
    if (!localtime_r(&now, &local) || !asctime_r(&local, text))
        return "\n";
    return text;
}

LeakTracker::~LeakTracker()
{
    if (m_reportAtExit)
        WriteReport(WritableFolder() + "mem_leaks.txt");
}

void LeakTracker::Enter(uintptr_t address, uint32_t size, const char* file, int32_t line)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!m_enabled)
        return;
    // An address entered again replaces the earlier block, so a reused address counts once.
    m_blocks[address] = Block{size, file ? file : "", line};
}

void LeakTracker::Remove(uintptr_t address)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_blocks.erase(address);
}

size_t LeakTracker::Count()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_blocks.size();
}

std::string LeakTracker::ReportText(const std::string& asctimeText)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    std::string text = FormatText("Memory Leak Report for %s\n", asctimeText.c_str());
    uint64_t total = 0;
    for (const auto& entry : m_blocks) {
        const Block& b = entry.second;
        text += FormatText("%s(%d) : Leak %u byte%s\n", b.file.c_str(), int(b.line), unsigned(b.size),
                           b.size >= 2 ? "s" : "");
        total += b.size;
    }
    text += "-----------------------------------------------------------\n";
    // Kilobytes are rounded down: 1536 bytes show as 1KB.
    text += FormatText("Total Unfreed: %llu bytes (%lluKB)\n\n", static_cast<unsigned long long>(total),
                       static_cast<unsigned long long>(total / 1024));
    return text;
}

bool LeakTracker::WriteReport(const std::string& path)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    const std::string text = ReportText(AsctimeNow());
    std::fputs(text.c_str(), file);
    std::fclose(file);
    platform::OutputDebugStringA("\n");
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The line end stays with its line; a last line without one runs to the end of the text.
        end = end == std::string::npos ? text.size() : end + 1;
        platform::OutputDebugStringA(text.substr(start, end - start).c_str());
        start = end;
    }
    m_enabled = false;
    return true;
}

LeakTracker& LeakTracker::Global()
{
    static LeakTracker tracker;
    return tracker;
}

} // namespace Vivra
