#pragma once
// The story dialogs of the campaign: quests, each with named sub-quests, each
// sub-quest with a dialog of phrases and questions whose answers may lead to
// further dialogs and carry actions; conditions decide which answers a
// question offers.
//
//     QuestsHolder holder;
//     holder.load(levels_folder + "/dialogs.xml");
//     QuestsHolder::load_texts(nelvo::brisko::skin_texts_file(), "menu/dialogs", holder);
//     Quest* quest = holder.find_quest("q");
//     QuestHolder* sub_quest = quest ? quest->find_sub_quest("s") : nullptr;
//
// "dialogs.xml":
//
//     <quests>
//       <q header="..." enabled_sub_quests="s; t">
//         <enable_condition> <any_command a="1"/> </enable_condition>
//         <sub_quests>
//           <s header="..." holder="...">
//             <dialog>
//               <phrase talker="..." text="..."/>
//               <question talker="..." text="...">
//                 <answer text="...">
//                   <active_if> <quest_status name="q" status="done"/> </active_if>
//                   <actions> <set_detail text="..."/> </actions>
//                   <dialog> ... </dialog>
//                 </answer>
//               </question>
//             </dialog>
//             <actions> <next_sub_quest name="t"/> </actions>
//           </s>
//         </sub_quests>
//       </q>
//     </quests>
//
// Visible texts are wide; names, talkers and command values are 8-bit text
// in the system code page, compared byte for byte. Nothing here is saved: a
// new run starts from the data files again. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nelvo::brisko::quests {

class Quest;
class QuestDialog;
class QuestDialogQuestion;
class QuestHolder;
class QuestsHolder;

// An action or a condition: the element's name and its attributes.
class QuestCommand {
public:
    // Copies the value into value and answers true when the attribute exists;
    // answers false and leaves value alone otherwise.
    bool get_attribute(const std::string& name, std::string& value) const;

    std::string m_name;
    std::map<std::string, std::string> m_attributes;
};

using QuestCommands = std::vector<QuestCommand>;

// Told about sub-quests being enabled or disabled and asked about commands
// the data layer does not know. The base class does nothing and knows no
// condition.
class QuestsEvents {
public:
    virtual ~QuestsEvents() = default;

    virtual void sub_quest_enabled(QuestHolder* sub_quest);
    // sub_quest is null when the running sub-quest is not registered in its
    // quest under its own name.
    virtual void sub_quest_disabled(QuestHolder* sub_quest);
    virtual void unknown_action(const QuestCommand& action);
    // The value of a condition the data layer does not handle; false here.
    virtual bool unknown_condition(const QuestCommand& condition);
};

// The events the game's dialog screens pass: the base class itself.
extern QuestsEvents default_quests_events;

class QuestDialogPhrase {
public:
    std::string m_talker;
    std::u16string m_text;
};

// Receives the items of a dialog one by one.
class QuestDialogEvents {
public:
    virtual ~QuestDialogEvents() = default;

    virtual void on_phrase(QuestDialogPhrase* phrase);
    virtual void on_question(QuestDialogQuestion* question);
};

class QuestDialogAnswer {
public:
    // Whether the answer may be offered: each condition in order is judged by
    // the quest of the question's sub-quest when it handles it, else by
    // events.unknown_condition; the first false one makes the answer inactive
    // and the later ones are not asked.
    bool is_active(QuestsEvents& events) const;
    // Runs the actions for the sub-quest of the answer's question.
    void run_actions(QuestsEvents& events) const;

    QuestDialogQuestion* m_question = nullptr;
    std::u16string m_text;
    // The dialog that follows this answer; empty when the dialog ends with it.
    std::shared_ptr<QuestDialog> m_dialog;
    QuestCommands m_actions;
    QuestCommands m_conditions;
};

class QuestDialogQuestion {
public:
    int num_answers() const;
    // Throws std::out_of_range "vector" for an index outside the answers.
    QuestDialogAnswer* answer(int index) const;
    // The answer's index, searched from the last answer; -1 when it is not
    // one of this question's answers.
    int index_of_answer(const QuestDialogAnswer* answer) const;

    // The sub-quest whose dialog holds the question, also in nested dialogs.
    QuestHolder* m_holder = nullptr;
    QuestDialogPhrase m_phrase;
    std::vector<std::shared_ptr<QuestDialogAnswer>> m_answers;
};

class QuestDialog {
public:
    // A phrase or a question; the other pointer is empty.
    struct Item {
        std::shared_ptr<QuestDialogPhrase> m_phrase;
        std::shared_ptr<QuestDialogQuestion> m_question;
    };

    int num_items() const;
    // Hands item index to events.on_phrase or events.on_question; nothing for
    // an index outside the items.
    void accept_item(QuestDialogEvents& events, int index) const;

    std::vector<Item> m_items;
};

// A sub-quest.
class QuestHolder {
public:
    QuestHolder() = default;
    QuestHolder(const QuestHolder&) = delete;
    QuestHolder& operator=(const QuestHolder&) = delete;

    QuestDialog* dialog() const { return m_dialog.get(); }

    // Runs each action in order; one that run_action does not know goes to
    // events.unknown_action, and the list always runs to its end.
    void run_actions(QuestsEvents& events);
    // Runs one action with this sub-quest as the running one; false when the
    // name is none of "enable_sub_quest", "disable_sub_quest",
    // "next_sub_quest", "open_next_sub_quest", "set_detail" and
    // "set_quest_status" (true for those even without their attribute).
    bool run_action(QuestsEvents& events, const QuestCommand& action);

    Quest* m_quest = nullptr;
    std::string m_name;
    std::u16string m_header;
    std::string m_holder;
    // Set to 1 by "open_next_sub_quest", never cleared.
    std::uint8_t m_opened = 0;
    std::shared_ptr<QuestDialog> m_dialog;
    QuestCommands m_actions;
};

class Quest {
public:
    static constexpr std::uint32_t status_none = 0;
    static constexpr std::uint32_t status_done = 1;

    using SubQuests = std::map<std::string, std::shared_ptr<QuestHolder>>;

    Quest() = default;
    Quest(const Quest&) = delete;
    Quest& operator=(const Quest&) = delete;

    QuestHolder* find_sub_quest(const std::string& name) const;
    // Removes every occurrence of name from the enabled and the current
    // lists, then appends it to both.
    void enable_sub_quest(const std::string& name);

    // Evaluates a "quest_status" condition (attributes "name" and "status",
    // "done" or "none") into result and answers true; answers false and
    // leaves result alone for any other condition. A condition that cannot
    // be evaluated (an attribute missing, no such quest, another status)
    // gives false.
    bool check_condition(const QuestCommand& condition, bool& result) const;

    QuestsHolder* m_owner = nullptr;
    std::string m_name;
    std::u16string m_header;
    // Set only by the action "set_detail".
    std::u16string m_detail;
    std::uint32_t m_status = status_none;
    // Read and kept; nothing evaluates them.
    QuestCommands m_enable_conditions;
    SubQuests m_sub_quests;
    std::vector<std::string> m_enabled_sub_quests;
    std::vector<std::string> m_current_sub_quests;
};

class QuestsHolder {
public:
    using Quests = std::map<std::string, std::shared_ptr<Quest>>;

    // Dialogs nested deeper than this below a sub-quest are not read (the
    // answer that would lead to one ends the dialog), and a warning names
    // the file.
    static constexpr int max_dialog_depth = 64;

    QuestsHolder() = default;
    QuestsHolder(const QuestsHolder&) = delete;
    QuestsHolder& operator=(const QuestsHolder&) = delete;

    // Reads the quests of "dialogs.xml" into the holder, which is not emptied
    // first. A file that cannot be read, or has no top-level "quests", changes
    // nothing. A quest read again under the same name replaces the earlier
    // one, taking over its status and, when both enabled lists are equal,
    // its current list.
    void load(const std::string& path);

    // Overlays the texts of holder's quests from the texts file under base
    // ("menu/dialogs" in the game); texts the file lacks stay. False, with
    // nothing changed, when the file cannot be read.
    static bool load_texts(const std::string& file, const std::string& base, QuestsHolder& holder);

    Quest* find_quest(const std::string& name) const;

    const Quests& quests() const { return m_quests; }

private:
    Quests m_quests;
};

// The names of an "enabled_sub_quests" value: cut at each ";", blanks (codes
// up to 32) after a ";" skipped, empty pieces between two ";" kept, and what
// follows the last ";" taken only when it is not empty.
std::vector<std::string> split_sub_quest_names(const std::string& text);

} // namespace nelvo::brisko::quests
