/*
 * Runs the worker that builds the object renderers' picture caches and turns its progress into a
 * bar. The constructor fills the shared data before it starts the thread; from then on the
 * iterator belongs to the worker, and only the two atomics pass between the threads. Each frame
 * compares the count with the list's size, joins the worker once they agree, and leaves popping
 * and the completion callback to a later frame.
 */
#include "gui/scene/level_loading_screen.h"

#include "gui/common/node_names.h"
#include "gui/scene/obj_renderer.h"
#include "gui/screen_system.h"
#include "nelvo/log.h"
#include "nelvo/profiler.h"

#include "platform/time.h"

namespace nelvo::brannoc::gui {

LevelLoadingScreen::LevelLoadingScreen(ScreenSystem* system, Renderers* renderers)
    : BasicScreen(system, node_level_loading),
      m_progress(control(), std::string(node_level_loading) + "/progress"),
      m_data(std::make_shared<LevelLoadingData>())
{
    m_data->renderers = renderers;
    if (renderers)
        m_data->position = renderers->begin();
    m_thread = std::thread(loading_thread, m_data);
}

LevelLoadingScreen::~LevelLoadingScreen() { terminate_loading_thread(); }

void LevelLoadingScreen::loading_thread(std::shared_ptr<LevelLoadingData> data)
{
    // The worker holds its own shared pointer to the data; without a list, position was never set
    // and must not be read.
    if (data->stop.load(std::memory_order_acquire) || !data->renderers)
        return;
    for (;;) {
        if (data->position == data->renderers->end())
            return;
        nelvo::log_info << "LoadingThread" << std::endl;
        // Other kinds of renderer have no cache to build but are still counted, or processed would
        // never reach the list's size.
        if (auto* renderer = dynamic_cast<ObjRenderer*>(data->position->get()))
            renderer->create_image_cache();
        ++data->position;
        data->processed.fetch_add(1, std::memory_order_release);
        platform::Sleep(1);
        if (data->stop.load(std::memory_order_acquire))
            return;
    }
}

void LevelLoadingScreen::terminate_loading_thread()
{
    nelvo::ProfileScope scope("LevelLoadingScreen::terminate_loading_thread()", false, false);
    // The flag is read only between two renderers, so the join can last as long as one
    // create_image_cache. The joinable test lets this run again after a join.
    m_data->stop.store(true, std::memory_order_release);
    if (m_thread.joinable())
        m_thread.join();
}

void LevelLoadingScreen::on_activated()
{
    BasicScreen::on_activated();
    game_screen_system()->set_busy(false);
}

void LevelLoadingScreen::on_calculate()
{
    nelvo::ProfileScope scope("LevelLoadingScreen::on_calculate()", false, false);
    BasicScreen::on_calculate();
    if (m_done && is_top()) {
        system()->pop_screen();
        if (m_on_complete)
            m_on_complete();
    }
    const unsigned total = m_data->renderers ? static_cast<unsigned>(m_data->renderers->size()) : 0u;
    const unsigned done = processed();
    const nelvo::brisko::Control::Size full = m_progress.image_size();
    if (done != total) {
        // Multiplied before dividing, as the integer quotient done / total would be 0 until the
        // end: width 300 with 5 of 20 done gives 75. An empty list has done equal to total, so it
        // never divides by zero.
        m_progress.set_dimensions({static_cast<int>(static_cast<unsigned>(full.width) * done / total), full.height});
    } else if (!m_progress_full) {
        m_progress.set_dimensions(full);
        m_progress_full = true;
        // The worker has passed the last renderer: what it built is seen
        // whole once it has ended.
        if (m_thread.joinable())
            m_thread.join();
        game_screen_system()->set_busy(true);
        m_done = true;
    }
    platform::Sleep(30);
}

} // namespace nelvo::brannoc::gui
