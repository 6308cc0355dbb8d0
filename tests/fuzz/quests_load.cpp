// "dialogs.xml" over arbitrary bytes served from memory: the reader must stop,
// never read out of bounds and leave no file open, and every quest it builds
// must hold together. The same bytes are then laid over it as the texts file
// (with an empty base the keys are the dialogs file's own paths), and every
// dialog is walked and every command run the way the dialog screens do.
#include "Core/quests.h"
#include "tests/support/memory_pak_layer.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace nelvo::brisko::quests;

class CountingDialogEvents : public QuestDialogEvents {
public:
    void on_phrase(QuestDialogPhrase*) override { ++m_items; }
    void on_question(QuestDialogQuestion*) override { ++m_items; }
    int m_items = 0;
};

void walk(QuestHolder& holder, QuestDialog& dialog, int depth)
{
    if (depth > QuestsHolder::max_dialog_depth)
        std::abort();
    CountingDialogEvents events;
    for (int i = -1; i <= dialog.num_items(); ++i)
        dialog.accept_item(events, i);
    if (events.m_items != dialog.num_items())
        std::abort();
    for (const QuestDialog::Item& item : dialog.m_items) {
        if (!item.m_question)
            continue;
        QuestDialogQuestion& question = *item.m_question;
        if (question.m_holder != &holder)
            std::abort();
        for (int i = 0; i < question.num_answers(); ++i) {
            QuestDialogAnswer* answer = question.answer(i);
            if (answer->m_question != &question || question.index_of_answer(answer) != i)
                std::abort();
            answer->is_active(default_quests_events);
            answer->run_actions(default_quests_events);
            if (answer->m_dialog)
                walk(holder, *answer->m_dialog, depth + 1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    testing_support::MemoryPakLayer layer;
    layer.Add("dialogs.xml", std::string(reinterpret_cast<const char*>(data), size));
    testing_support::ScopedPakLayer registered(layer);

    QuestsHolder holder;
    holder.load("dialogs.xml");
    if (!QuestsHolder::load_texts("dialogs.xml", "", holder))
        std::abort();
    for (const auto& [name, quest] : holder.quests()) {
        if (quest->m_owner != &holder || quest->m_name != name || holder.find_quest(name) != quest.get())
            std::abort();
        if (quest->m_enabled_sub_quests != quest->m_current_sub_quests)
            std::abort();
        for (const auto& [sub_name, sub_quest] : quest->m_sub_quests) {
            if (sub_quest->m_quest != quest.get() || sub_quest->m_name != sub_name)
                std::abort();
            if (sub_quest->dialog())
                walk(*sub_quest, *sub_quest->dialog(), 1);
            sub_quest->run_actions(default_quests_events);
        }
    }
    if (layer.openFiles() != 0)
        std::abort();
    return 0;
}
