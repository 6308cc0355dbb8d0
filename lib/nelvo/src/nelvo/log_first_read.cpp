// The first-read gate of the log settings file.
#include "nelvo/log_first_read.h"

#include "nelvo/log_settings.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace nelvo {

// The reading thread's own attempts meanwhile (the file layer logs while it
// opens the file) go on at once and are dropped by the closed gate; other
// threads wait until the settings are in place, so that the closed gate never
// drops their records and no record is judged by the tables before the file's.
void read_log_settings_once()
{
    static std::atomic<bool> done{false};
    if (done.load(std::memory_order_acquire))
        return;
    static std::atomic<bool> started{false};
    static std::mutex mutex;
    static std::condition_variable finished;
    static thread_local bool reading = false;
    if (reading)
        return;
    if (!started.exchange(true)) {
        reading = true;
        try {
            read_log_settings();
        } catch (...) {
            // Logging goes on with the tables as they are.
        }
        reading = false;
        {
            std::lock_guard<std::mutex> hold(mutex);
            done.store(true, std::memory_order_release);
        }
        finished.notify_all();
        return;
    }
    std::unique_lock<std::mutex> hold(mutex);
    finished.wait(hold, [] { return done.load(std::memory_order_acquire); });
}

} // namespace nelvo
