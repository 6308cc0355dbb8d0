// Reading "dialogs.xml" and overlaying its texts from the skin's texts file.
#include "Core/quests.h"

#include "nelvo/brisko/xml_node.h"
#include "nelvo/codepage.h"
#include "nelvo/log.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace nelvo::brisko::quests {

namespace {

using nelvo::brisko::xml::Node;
using nelvo::brisko::xml::NodeList;
using nelvo::brisko::xml::NodePtr;

// Copies the attribute's text when the node has it.
bool wide_attribute(const Node& node, const char* name, std::u16string& value)
{
    auto found = node.m_attributes.find(name);
    // A missing attribute leaves value as it was, so a member passed in keeps its default.
    if (found == node.m_attributes.end())
        return false;
    value = Node::attr_value(*found);
    return true;
}

bool narrow_attribute(const Node& node, const char* name, std::string& value)
{
    auto found = node.m_attributes.find(name);
    if (found == node.m_attributes.end())
        return false;
    value = nelvo::narrow(Node::attr_value(*found));
    return true;
}

// The element's name becomes the command and its attributes the arguments: an element
// set_quest_status with status "done" gives m_name "set_quest_status" and m_attributes["status"]
// "done". Child elements are not looked at.
QuestCommand read_command(const Node& node)
{
    QuestCommand command;
    command.m_name = node.m_name;
    for (const auto& attribute : node.m_attributes)
        command.m_attributes[attribute.first] = nelvo::narrow(Node::attr_value(attribute));
    return command;
}

// Appends in document order, so a second block of the same kind adds to the first, and actions
// later run in that order.
void read_commands(const Node& node, QuestCommands& commands)
{
    for (const NodePtr& child : node.m_children)
        commands.push_back(read_command(*child));
}

// Reads one file's quests. Dialogs and answers nest each other; the depth
// counts the dialogs above, so that a hostile file cannot turn its nesting
// into stack depth.
class Reader {
public:
    // Owner and path are kept by reference and must outlive the reader, as they do in
    // QuestsHolder::load.
    Reader(QuestsHolder& owner, const std::string& path) : m_owner(owner), m_path(path) {}

    std::shared_ptr<Quest> read_quest(const Node& node);

private:
    std::shared_ptr<QuestHolder> read_sub_quest(Quest& quest, const Node& node);
    std::shared_ptr<QuestDialog> read_dialog(QuestHolder& holder, const Node& node, int depth);
    std::shared_ptr<QuestDialogAnswer> read_answer(QuestHolder& holder,
                                                   QuestDialogQuestion& question,
                                                   const Node& node, int depth);

    QuestsHolder& m_owner;
    const std::string& m_path;
    // Limits the depth warning to one per reader, and so one per loaded file.
    bool m_warned_depth = false;
};

std::shared_ptr<Quest> Reader::read_quest(const Node& node)
{
    auto quest = std::make_shared<Quest>();
    // A plain back pointer; check_condition goes through it to reach the other quests.
    quest->m_owner = &m_owner;
    quest->m_name = node.m_name;
    wide_attribute(node, "header", quest->m_header);
    for (const NodePtr& child : node.m_children) {
        if (child->m_name == "enable_condition") {
            read_commands(*child, quest->m_enable_conditions);
        } else if (child->m_name == "sub_quests") {
            // Filed by element name, so a repeated sub-quest replaces the earlier one.
            for (const NodePtr& element : child->m_children)
                quest->m_sub_quests[element->m_name] = read_sub_quest(*quest, *element);
        }
    }
    std::string enabled;
    // Gives both the enabled and the current list their starting content. The names are not
    // compared with the sub-quests just read.
    if (narrow_attribute(node, "enabled_sub_quests", enabled))
        for (const std::string& name : split_sub_quest_names(enabled))
            quest->enable_sub_quest(name);
    return quest;
}

std::shared_ptr<QuestHolder> Reader::read_sub_quest(Quest& quest, const Node& node)
{
    auto holder = std::make_shared<QuestHolder>();
    // The quest is already on the heap under a shared pointer, so this address stays good when
    // read_quest returns it.
    holder->m_quest = &quest;
    holder->m_name = node.m_name;
    narrow_attribute(node, "holder", holder->m_holder);
    wide_attribute(node, "header", holder->m_header);
    for (const NodePtr& child : node.m_children) {
        // Depth starts at 1 for a sub-quest's own dialog. A second dialog element would replace
        // the first.
        if (child->m_name == "dialog")
            holder->m_dialog = read_dialog(*holder, *child, 1);
        else if (child->m_name == "actions")
            read_commands(*child, holder->m_actions);
    }
    return holder;
}

std::shared_ptr<QuestDialog> Reader::read_dialog(QuestHolder& holder, const Node& node, int depth)
{
    // A dialog exactly at the limit is still read; one level further gives an empty pointer, so
    // the answer above it stays but leads to no dialog. Stopping here also bounds the recursion of
    // overlay_dialog.
    if (depth > QuestsHolder::max_dialog_depth) {
        if (!m_warned_depth) {
            nelvo::log_warning << "'" << m_path << "': dialogs nested deeper than "
                               << QuestsHolder::max_dialog_depth << " levels are left out"
                               << std::endl;
            m_warned_depth = true;
        }
        return nullptr;
    }
    auto dialog = std::make_shared<QuestDialog>();
    for (const NodePtr& child : node.m_children) {
        if (child->m_name == "phrase") {
            auto phrase = std::make_shared<QuestDialogPhrase>();
            narrow_attribute(*child, "talker", phrase->m_talker);
            wide_attribute(*child, "text", phrase->m_text);
            // Each item has exactly one of its two pointers set, which accept_item and
            // overlay_dialog rely on to tell phrases from questions.
            dialog->m_items.push_back({std::move(phrase), nullptr});
        } else if (child->m_name == "question") {
            auto question = std::make_shared<QuestDialogQuestion>();
            question->m_holder = &holder;
            narrow_attribute(*child, "talker", question->m_phrase.m_talker);
            wide_attribute(*child, "text", question->m_phrase.m_text);
            for (const NodePtr& element : child->m_children)
                if (element->m_name == "answer")
                    question->m_answers.push_back(read_answer(holder, *question, *element, depth));
            // Moving the shared pointer does not move the question, so the back pointers its
            // answers already hold stay valid.
            dialog->m_items.push_back({nullptr, std::move(question)});
        }
    }
    return dialog;
}

// Takes the depth of the dialog the question is in and passes one more to a nested dialog;
// together with read_dialog this forms the recursion.
std::shared_ptr<QuestDialogAnswer> Reader::read_answer(QuestHolder& holder,
                                                       QuestDialogQuestion& question,
                                                       const Node& node, int depth)
{
    auto answer = std::make_shared<QuestDialogAnswer>();
    answer->m_question = &question;
    wide_attribute(node, "text", answer->m_text);
    for (const NodePtr& child : node.m_children) {
        if (child->m_name == "active_if")
            read_commands(*child, answer->m_conditions);
        else if (child->m_name == "dialog")
            answer->m_dialog = read_dialog(holder, *child, depth + 1);
        else if (child->m_name == "actions")
            read_commands(*child, answer->m_actions);
    }
    return answer;
}

// Replaces text with the attribute "text" of the node at key, when present.
void overlay_text(const NodeList& texts, const std::string& key, std::u16string& text)
{
    nelvo::brisko::xml::get_attribute(texts, key, "text", text);
}

// Depth is bounded by the reader's, since only dialogs it read exist.
void overlay_dialog(const NodeList& texts, const std::string& key, QuestDialog& dialog)
{
    // Phrases are numbered from 1 by their place among all items, questions included: phrase,
    // question, phrase use "phrase_1", "question" and "phrase_3". Reordering items in the quest
    // file therefore shifts the keys the texts file must use.
    for (std::size_t i = 0; i < dialog.m_items.size(); ++i) {
        const QuestDialog::Item& item = dialog.m_items[i];
        if (item.m_phrase) {
            overlay_text(texts, key + "/phrase_" + std::to_string(i + 1), item.m_phrase->m_text);
        } else if (item.m_question) {
            QuestDialogQuestion& question = *item.m_question;
            const std::string question_key = key + "/question";
            overlay_text(texts, question_key, question.m_phrase.m_text);
            for (std::size_t j = 0; j < question.m_answers.size(); ++j) {
                QuestDialogAnswer& answer = *question.m_answers[j];
                // Answers are numbered from 1 within their question. A nested dialog continues
                // from the answer's key with no "dialog" part, as in "question/answer_2/phrase_1".
                const std::string answer_key = question_key + "/answer_" + std::to_string(j + 1);
                overlay_text(texts, answer_key, answer.m_text);
                if (answer.m_dialog)
                    overlay_dialog(texts, answer_key, *answer.m_dialog);
            }
        }
    }
}

} // namespace

// When the attribute is absent, value is not changed, so callers must test the result or set a
// default first.
bool QuestCommand::get_attribute(const std::string& name, std::string& value) const
{
    auto found = m_attributes.find(name);
    if (found == m_attributes.end())
        return false;
    value = found->second;
    return true;
}

int QuestDialog::num_items() const
{
    return static_cast<int>(m_items.size());
}

int QuestDialogQuestion::num_answers() const
{
    return static_cast<int>(m_answers.size());
}

QuestDialogAnswer* QuestDialogQuestion::answer(int index) const
{
    // Both ends are checked, and a bad index throws instead of giving an empty pointer.
    if (index < 0 || static_cast<std::size_t>(index) >= m_answers.size())
        throw std::out_of_range("vector");
    return m_answers[static_cast<std::size_t>(index)].get();
}

int QuestDialogQuestion::index_of_answer(const QuestDialogAnswer* answer) const
{
    // Compares addresses, not texts, so an answer with equal wording in another question gives -1.
    for (int i = num_answers() - 1; i >= 0; --i)
        if (m_answers[static_cast<std::size_t>(i)].get() == answer)
            return i;
    return -1;
}

// The pointer does not own the sub-quest and lasts no longer than the map entry behind it.
QuestHolder* Quest::find_sub_quest(const std::string& name) const
{
    auto found = m_sub_quests.find(name);
    return found == m_sub_quests.end() ? nullptr : found->second.get();
}

void Quest::enable_sub_quest(const std::string& name)
{
    for (std::vector<std::string>* list : {&m_enabled_sub_quests, &m_current_sub_quests}) {
        // Removing the name before appending keeps it single and moves it to the end: enabling "a"
        // in a, b, c gives b, c, a.
        list->erase(std::remove(list->begin(), list->end(), name), list->end());
        list->push_back(name);
    }
}

// Splits at semicolons and skips blanks after each one: "a; b;c" gives a, b and c. An empty piece
// between two semicolons is kept as an empty name, while a trailing semicolon adds nothing. Blanks
// before a semicolon stay in the name.
std::vector<std::string> split_sub_quest_names(const std::string& text)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;) {
        std::size_t cut = text.find(';', start);
        if (cut == std::string::npos)
            break;
        names.push_back(text.substr(start, cut - start));
        start = cut + 1;
        // The cast matters where char is signed: bytes from 128 up would be negative there and
        // pass as blanks.
        while (start < text.size() && static_cast<unsigned char>(text[start]) <= 32)
            ++start;
    }
    if (start < text.size())
        names.push_back(text.substr(start));
    return names;
}

void QuestsHolder::load(const std::string& path)
{
    NodeList nodes;
    // An unreadable file or a missing root changes nothing, so quests loaded earlier remain.
    if (!nodes.load(path))
        return;
    NodePtr root = nelvo::brisko::xml::find_node(nodes, "quests");
    if (!root)
        return;
    Reader reader(*this, path);
    for (const NodePtr& element : root->m_children) {
        std::shared_ptr<Quest> quest = reader.read_quest(*element);
        // A quest already known is replaced by the newly read one but keeps its progress. Quests
        // the file does not mention stay in the map.
        auto found = m_quests.find(quest->m_name);
        if (found != m_quests.end()) {
            const Quest& old = *found->second;
            quest->m_status = old.m_status;
            // The current list survives just when the file still enables the same names in the
            // same order. If the file enabled "a" and play moved on to "b", reloading keeps "b";
            // if it now says "a;c", the current list restarts as a, c.
            if (quest->m_enabled_sub_quests == old.m_enabled_sub_quests)
                quest->m_current_sub_quests = old.m_current_sub_quests;
            // From here on old must not be used, and pointers from an earlier find_quest may no
            // longer be valid.
            found->second = std::move(quest);
        } else {
            m_quests.emplace(quest->m_name, std::move(quest));
        }
    }
}

// Overlays quests already in the holder, so load has to come first. Loading again puts back the
// quest file's own texts, and this must then be repeated.
bool QuestsHolder::load_texts(const std::string& file, const std::string& base, QuestsHolder& holder)
{
    NodeList texts;
    if (!texts.load(file))
        return false;
    // An empty base gives keys such as "quests/q1/sub_quests/s1/dialog/phrase_1"; a base "b" puts
    // "b/" in front.
    const std::string prefix = base.empty() ? "quests/" : base + "/quests/";
    for (const auto& [name, quest] : holder.m_quests) {
        const std::string quest_key = prefix + name;
        nelvo::brisko::xml::get_attribute(texts, quest_key, "header", quest->m_header);
        for (const auto& [sub_name, sub_quest] : quest->m_sub_quests) {
            const std::string sub_key = quest_key + "/sub_quests/" + sub_name;
            nelvo::brisko::xml::get_attribute(texts, sub_key, "header", sub_quest->m_header);
            // A sub-quest may have no dialog, in which case its header alone is overlaid.
            if (sub_quest->m_dialog)
                overlay_dialog(texts, sub_key + "/dialog", *sub_quest->m_dialog);
        }
    }
    // True means the file was loaded, even if none of its keys matched; texts without a match keep
    // their wording.
    return true;
}

// The holder keeps ownership, and an unknown name gives null.
Quest* QuestsHolder::find_quest(const std::string& name) const
{
    auto found = m_quests.find(name);
    return found == m_quests.end() ? nullptr : found->second.get();
}

} // namespace nelvo::brisko::quests
