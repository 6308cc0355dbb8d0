// What quest actions and conditions do, and the event interfaces through which
// the dialog screens take part.
#include "Core/quests.h"

#include "nelvo/codepage.h"

namespace nelvo::brisko::quests {

// Evaluates the conditions that guard dialog answers and carries out the actions attached to
// answers and sub-quests. A condition goes to Quest::check_condition first and an action to
// QuestHolder::run_action; whatever they do not recognise is passed to the QuestsEvents given by
// the caller. Status, detail text and the opened mark are changed directly, while enabling or
// disabling a sub-quest is just announced through the events, so the quest's own lists stay
// untouched here.
QuestsEvents default_quests_events;

void QuestsEvents::sub_quest_enabled(QuestHolder*) {}

void QuestsEvents::sub_quest_disabled(QuestHolder*) {}

void QuestsEvents::unknown_action(const QuestCommand&) {}

bool QuestsEvents::unknown_condition(const QuestCommand&)
{
    // A condition nobody recognises counts as unmet, which makes is_active reject the answer.
    return false;
}

void QuestDialogEvents::on_phrase(QuestDialogPhrase*) {}

void QuestDialogEvents::on_question(QuestDialogQuestion*) {}

void QuestDialog::accept_item(QuestDialogEvents& events, int index) const
{
    if (index < 0 || index >= num_items())
        return;
    const Item& item = m_items[static_cast<std::size_t>(index)];
    if (item.m_phrase)
        events.on_phrase(item.m_phrase.get());
    else if (item.m_question)
        events.on_question(item.m_question.get());
}

// The return value tells whether the condition was recognised; its outcome is in result, which is
// left alone when false is returned.
bool Quest::check_condition(const QuestCommand& condition, bool& result) const
{
    if (condition.m_name != "quest_status")
        return false;
    // Handled from here on: a condition that cannot be evaluated is false, so
    // that the answer it guards is not offered.
    result = false;
    std::string name;
    std::string status;
    if (!condition.get_attribute("name", name) || !condition.get_attribute("status", status))
        return true;
    // The search covers the owner's quests, so an answer may depend on the status of another
    // quest.
    const Quest* quest = m_owner ? m_owner->find_quest(name) : nullptr;
    if (!quest)
        return true;
    if (status == "done")
        result = quest->m_status == status_done;
    else if (status == "none")
        result = quest->m_status == status_none;
    return true;
}

bool QuestDialogAnswer::is_active(QuestsEvents& events) const
{
    const Quest* quest = m_question && m_question->m_holder ? m_question->m_holder->m_quest : nullptr;
    // Every condition must hold, and an answer without conditions is active. With no quest to ask,
    // each condition goes to the events.
    for (const QuestCommand& condition : m_conditions) {
        bool value = false;
        if (!quest || !quest->check_condition(condition, value))
            value = events.unknown_condition(condition);
        if (!value)
            return false;
    }
    return true;
}

void QuestDialogAnswer::run_actions(QuestsEvents& events) const
{
    QuestHolder* holder = m_question ? m_question->m_holder : nullptr;
    if (!holder)
        return;
    for (const QuestCommand& action : m_actions)
        if (!holder->run_action(events, action))
            events.unknown_action(action);
}

void QuestHolder::run_actions(QuestsEvents& events)
{
    for (const QuestCommand& action : m_actions)
        if (!run_action(events, action))
            events.unknown_action(action);
}

// False means an unrecognised command. A known command with a missing attribute or an unknown
// sub-quest still returns true, so it is not reported as unknown.
bool QuestHolder::run_action(QuestsEvents& events, const QuestCommand& action)
{
    auto find = [this](const std::string& name) {
        return m_quest ? m_quest->find_sub_quest(name) : nullptr;
    };
    const std::string& command = action.m_name;
    std::string value;
    if (command == "enable_sub_quest") {
        if (action.get_attribute("name", value))
            if (QuestHolder* sub_quest = find(value))
                events.sub_quest_enabled(sub_quest);
    } else if (command == "disable_sub_quest") {
        if (action.get_attribute("name", value)) {
            // An empty name stands for the sub-quest that runs the action.
            if (value.empty())
                value = m_name;
            if (QuestHolder* sub_quest = find(value))
                events.sub_quest_disabled(sub_quest);
        }
    } else if (command == "next_sub_quest") {
        if (action.get_attribute("name", value)) {
            if (QuestHolder* sub_quest = find(value))
                events.sub_quest_enabled(sub_quest);
            // Runs even if the named sub-quest was not found, and after the next one has been
            // announced.
            events.sub_quest_disabled(find(m_name));
        }
    } else if (command == "open_next_sub_quest") {
        if (action.get_attribute("name", value)) {
            if (QuestHolder* sub_quest = find(value)) {
                events.sub_quest_enabled(sub_quest);
                // Set after the event, so a handler still sees the former value.
                sub_quest->m_opened = 1;
            }
            events.sub_quest_disabled(find(m_name));
        }
    } else if (command == "set_detail") {
        if (action.get_attribute("text", value) && m_quest)
            m_quest->m_detail = nelvo::widen(value);
    } else if (command == "set_quest_status") {
        if (action.get_attribute("status", value) && m_quest) {
            if (value == "done") {
                m_quest->m_status = Quest::status_done;
                // Finishing the quest also ends this sub-quest; setting "none" leaves it as it is.
                events.sub_quest_disabled(find(m_name));
            } else if (value == "none") {
                m_quest->m_status = Quest::status_none;
            }
        }
    } else {
        return false;
    }
    return true;
}

} // namespace nelvo::brisko::quests
