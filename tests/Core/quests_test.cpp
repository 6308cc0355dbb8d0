/*
 * Exercises the quest system through its public interface: reading quests from XML, laying
 * translated texts over them, running actions and testing conditions. Many tests start from the
 * fixture quest "q" returned by load_q and then follow its pointers down to sub-quests, dialogs,
 * questions and answers. Actions either change the quest itself or call back into an events
 * object, so the recording classes turn those callbacks into lists that can be compared. Inline
 * XML is served from memory by MemoryFiles, which must stay alive while a holder loads from it.
 */
#include "Core/quests.h"

#include "support/log_capture.h"
#include "support/memory_pak_layer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quests_test {

namespace {

using nelvo::brisko::quests::Quest;
using nelvo::brisko::quests::QuestCommand;
using nelvo::brisko::quests::QuestDialog;
using nelvo::brisko::quests::QuestDialogAnswer;
using nelvo::brisko::quests::QuestDialogEvents;
using nelvo::brisko::quests::QuestDialogPhrase;
using nelvo::brisko::quests::QuestDialogQuestion;
using nelvo::brisko::quests::QuestHolder;
using nelvo::brisko::quests::QuestsEvents;
using nelvo::brisko::quests::QuestsHolder;
using Strings = std::vector<std::string>;

// Wrapping the macro in std::string makes the + a string concatenation; two plain literals could
// not be added.
const std::string dialogs_file = std::string(BRANNOC_TEST_DATA) + "/dialogs.xml";
const std::string texts_file = std::string(BRANNOC_TEST_DATA) + "/dialogs_texts.xml";

// Records every event as a line: "enabled:t", "disabled:s", "disabled:null",
// "action:<name>", "condition:<name>".
class RecordingEvents : public QuestsEvents {
public:
    void sub_quest_enabled(QuestHolder* sub_quest) override { m_calls.push_back("enabled:" + name(sub_quest)); }
    void sub_quest_disabled(QuestHolder* sub_quest) override { m_calls.push_back("disabled:" + name(sub_quest)); }
    void unknown_action(const QuestCommand& action) override { m_calls.push_back("action:" + action.m_name); }
    bool unknown_condition(const QuestCommand& condition) override
    {
        // The question is recorded before the answer is given, so a test can tell a condition that
        // was asked and refused from one that was not asked.
        m_calls.push_back("condition:" + condition.m_name);
        return m_condition_value;
    }

    // One list takes the four kinds of callback, which lets a test check their order relative to
    // each other, such as "enabled:t" before "disabled:s".
    Strings m_calls;
    // The answer given to conditions the quest system does not know itself; tests switch it to
    // false to see it take effect.
    bool m_condition_value = true;

private:
    // A null pointer is a legitimate argument here: it is passed when the running sub-quest is not
    // found in its quest.
    static std::string name(const QuestHolder* sub_quest) { return sub_quest ? sub_quest->m_name : "null"; }
};

// Keeps the pointers it is given without owning them, so the dialog must outlive the recorder's
// use. Phrases and questions go to separate lists, and their order relative to each other is not
// kept.
class RecordingDialogEvents : public QuestDialogEvents {
public:
    void on_phrase(QuestDialogPhrase* phrase) override { m_phrases.push_back(phrase); }
    void on_question(QuestDialogQuestion* question) override { m_questions.push_back(question); }

    std::vector<QuestDialogPhrase*> m_phrases;
    std::vector<QuestDialogQuestion*> m_questions;
};

// Builds a command as the loader would produce it; without a second argument it has no attributes,
// which is the "attribute missing" case.
QuestCommand command(std::string name, std::map<std::string, std::string> attributes = {})
{
    return QuestCommand{std::move(name), std::move(attributes)};
}

// The quest "q" of the fixture, loaded into holder.
Quest& load_q(QuestsHolder& holder)
{
    // The returned reference points into the holder, so the holder must outlive it, and a test
    // that loads "q" again looks the quest up anew.
    holder.load(dialogs_file);
    Quest* quest = holder.find_quest("q");
    // An ASSERT macro returns without a value and cannot be used in a function that returns a
    // reference. The exception still fails the test and prevents a null dereference.
    if (!quest)
        throw std::runtime_error("fixture quest q missing");
    return *quest;
}

// Relies on the fixture: "s" must exist, have a dialog and hold a question as its second item.
// Only the item index is checked, by at().
QuestDialogQuestion& question_of_s(Quest& quest)
{
    return *quest.find_sub_quest("s")->dialog()->m_items.at(1).m_question;
}

// Documents served from memory for the inline cases.
class MemoryFiles {
public:
    explicit MemoryFiles(std::map<std::string, std::string> documents) : m_registered(m_layer)
    {
        // The map was taken by value, so the document bytes can be moved out of it; the names are
        // map keys and therefore const.
        for (auto& [name, bytes] : documents)
            m_layer.Add(name, std::move(bytes));
    }

private:
    // Must stay declared before m_registered. Members are built in this order and destroyed in
    // reverse, so the layer exists when it is registered and outlives the registration.
    testing_support::MemoryPakLayer m_layer;
    testing_support::ScopedPakLayer m_registered;
};

TEST(QuestsLoad, ReadsQuestSubQuestsAndDialogsInFileOrder)
{
    QuestsHolder holder;
    Quest& q = load_q(holder);

    EXPECT_EQ(Strings({"q", "r"}), [&] {
        Strings names;
        for (const auto& entry : holder.quests())
            names.push_back(entry.first);
        return names;
    }());
    // First of the back pointers: question to sub-quest, sub-quest to quest, quest to holder. They
    // let a command deep in a dialog reach the quest it changes.
    EXPECT_EQ(&holder, q.m_owner);
    EXPECT_EQ("q", q.m_name);
    EXPECT_EQ(u"Quest header", q.m_header);
    // The detail text starts empty; the set_detail action fills it later.
    EXPECT_EQ(u"", q.m_detail);
    EXPECT_EQ(0u, q.m_status);
    ASSERT_EQ(1u, q.m_enable_conditions.size());
    EXPECT_EQ("quest_status", q.m_enable_conditions[0].m_name);
    EXPECT_EQ((std::map<std::string, std::string>{{"name", "q"}, {"status", "none"}}),
              q.m_enable_conditions[0].m_attributes);
    // The empty name between "t" and "u" is kept. The list holds names as written and is not
    // matched against the sub-quests that exist, hence four names here but three sub-quests below.
    EXPECT_EQ(Strings({"s", "t", "", "u"}), q.m_enabled_sub_quests);
    // The current list begins as a copy of the enabled list and can then drift from it during
    // play.
    EXPECT_EQ(q.m_enabled_sub_quests, q.m_current_sub_quests);
    ASSERT_EQ(3u, q.m_sub_quests.size());

    QuestHolder* s = q.find_sub_quest("s");
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(&q, s->m_quest);
    EXPECT_EQ("s", s->m_name);
    EXPECT_EQ(u"Sub header", s->m_header);
    EXPECT_EQ("hall", s->m_holder);
    EXPECT_EQ(0, s->m_opened);
    ASSERT_EQ(3u, s->m_actions.size());
    EXPECT_EQ("play_sound", s->m_actions[0].m_name);
    EXPECT_EQ("enable_sub_quest", s->m_actions[1].m_name);
    EXPECT_EQ("set_detail", s->m_actions[2].m_name);

    QuestHolder* u = q.find_sub_quest("u");
    ASSERT_NE(nullptr, u);
    // A sub-quest need not have a dialog, so callers must test the pointer before using it.
    EXPECT_EQ(nullptr, u->dialog());
    EXPECT_EQ("", u->m_holder);
    // Lookup is case-sensitive, and the empty name finds nothing although it stands in the enabled
    // list.
    EXPECT_EQ(nullptr, q.find_sub_quest("S"));
    EXPECT_EQ(nullptr, q.find_sub_quest(""));

    // Phrase, question, phrase: the unknown elements between them are skipped.
    QuestDialog* dialog = s->dialog();
    ASSERT_NE(nullptr, dialog);
    ASSERT_EQ(3, dialog->num_items());
    // Each item checked here has either a phrase or a question set, and the other pointer is null.
    const QuestDialog::Item& first = dialog->m_items[0];
    ASSERT_TRUE(first.m_phrase);
    EXPECT_FALSE(first.m_question);
    // Talkers stay byte strings in windows-1251, while the texts shown to the player are UTF-16.
    EXPECT_EQ("\xC0\xED\xED\xE0", first.m_phrase->m_talker);  // "Анна" in windows-1251
    EXPECT_EQ(u"Hello", first.m_phrase->m_text);
    ASSERT_TRUE(dialog->m_items[1].m_question);
    EXPECT_FALSE(dialog->m_items[1].m_phrase);
    ASSERT_TRUE(dialog->m_items[2].m_phrase);
    EXPECT_EQ(u"Bye", dialog->m_items[2].m_phrase->m_text);

    QuestDialogQuestion& question = *dialog->m_items[1].m_question;
    EXPECT_EQ(s, question.m_holder);
    EXPECT_EQ("bert", question.m_phrase.m_talker);
    EXPECT_EQ(u"Where to?", question.m_phrase.m_text);
    ASSERT_EQ(2, question.num_answers());

    QuestDialogAnswer* left = question.answer(0);
    EXPECT_EQ(&question, left->m_question);
    EXPECT_EQ(u"Left", left->m_text);
    ASSERT_EQ(2u, left->m_conditions.size());
    EXPECT_EQ("quest_status", left->m_conditions[0].m_name);
    EXPECT_EQ("has_item", left->m_conditions[1].m_name);
    ASSERT_EQ(2u, left->m_actions.size());
    EXPECT_EQ("set_detail", left->m_actions[0].m_name);
    std::string text;
    // The return value says whether the attribute exists; the value itself comes back through the
    // second argument.
    EXPECT_TRUE(left->m_actions[0].get_attribute("text", text));
    EXPECT_EQ("Went left", text);
    EXPECT_EQ("open_next_sub_quest", left->m_actions[1].m_name);

    // The nested dialog's question belongs to the same sub-quest.
    ASSERT_TRUE(left->m_dialog);
    ASSERT_EQ(2, left->m_dialog->num_items());
    EXPECT_EQ(u"Dark here", left->m_dialog->m_items[0].m_phrase->m_text);
    QuestDialogQuestion& nested = *left->m_dialog->m_items[1].m_question;
    EXPECT_EQ(s, nested.m_holder);
    // A question without a talker gives an empty string.
    EXPECT_EQ("", nested.m_phrase.m_talker);
    EXPECT_EQ(u"Yes", nested.answer(0)->m_text);
    EXPECT_FALSE(nested.answer(0)->m_dialog);

    QuestDialogAnswer* right = question.answer(1);
    EXPECT_EQ(u"Right", right->m_text);
    EXPECT_TRUE(right->m_conditions.empty());
    EXPECT_FALSE(right->m_dialog);
    ASSERT_EQ(1u, right->m_actions.size());
    EXPECT_EQ("set_quest_status", right->m_actions[0].m_name);
}

TEST(QuestsLoad, FilesWithoutQuestsLeaveTheHolderAlone)
{
    // "missing.xml" is deliberately not listed. "other.xml" has a <q> element under the wrong
    // root, so it shows that the root name is checked.
    MemoryFiles files({{"other.xml", "<levels><q header=\"x\"/></levels>"},
                       {"empty.xml", ""},
                       {"quests.xml", "<quests><a/></quests>"}});
    QuestsHolder holder;
    for (const char* path : {"missing.xml", "other.xml", "empty.xml"}) {
        SCOPED_TRACE(path);
        holder.load(path);
        EXPECT_TRUE(holder.quests().empty());
        // "q" would appear if the wrong root were accepted, "a" belongs to a file not loaded yet,
        // and "quests" is the root element's own name.
        for (const char* name : {"q", "a", "", "quests"})
            EXPECT_EQ(nullptr, holder.find_quest(name));
    }
    // A holder that has quests keeps them.
    holder.load("quests.xml");
    // A load that brings no quests must not clear what earlier loads brought.
    holder.load("missing.xml");
    holder.load("other.xml");
    ASSERT_EQ(1u, holder.quests().size());
    EXPECT_NE(nullptr, holder.find_quest("a"));
}

TEST(QuestsLoad, EnabledSubQuestsValues)
{
    // The value is cut at each ";" and blanks right after a ";" are dropped, so "a; b;;c" gives a,
    // b, an empty name and c. Blanks before a ";" or at the very start stay. A repeated name keeps
    // only its last place, so "a;b;a" gives b, a. An empty remainder at the end adds no name,
    // while an empty one at the start or in the middle does.
    const struct {
        const char* value;
        Strings names;
    } cases[] = {
        {"a; b;;c", {"a", "b", "", "c"}},
        {"a;b;a", {"b", "a"}},
        {"a ;b", {"a ", "b"}},
        {"a;b;", {"a", "b"}},
        {"a;b;  ", {"a", "b"}},
        {" a", {" a"}},
        {";a", {"", "a"}},
        {"", {}},
        // Bytes above 127 are not blanks.
        {"a;\xD0\x91", {"a", "\xC1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The document is UTF-8 with a byte order mark, but names are stored in windows-1251: the
        // two bytes D0 91 come out as the single byte C1.
        MemoryFiles files({{"d.xml", "\xEF\xBB\xBF<quests><q enabled_sub_quests=\"" +
                                         std::string(c.value) + "\"/></quests>"}});
        QuestsHolder holder;
        holder.load("d.xml");
        Quest* quest = holder.find_quest("q");
        ASSERT_NE(nullptr, quest);
        EXPECT_EQ(c.names, quest->m_enabled_sub_quests);
        EXPECT_EQ(c.names, quest->m_current_sub_quests);
    }
}

TEST(QuestsLoad, QuestReadAgainTakesOverStatusAndCurrentList)
{
    // Within one file: the second element wins.
    QuestsHolder holder;
    Quest& q = load_q(holder);
    EXPECT_EQ(u"Quest header", q.m_header);

    // The enabled list of the old quest is compared with that of the new one after parsing. "s;
    // t;;u" parses to the fixture's own s, t, empty, u and counts as equal; "s;t;u" lacks the
    // empty name and counts as different.
    const struct {
        const char* enabled;
        Strings current;
    } cases[] = {
        {"s; t;;u", {"t", "x"}},              // equal lists: the old current list stays
        {"s;t;u", {"s", "t", "u"}},           // different lists: the new one's own
        {"s; t;;u;", {"t", "x"}},             // a trailing ";" changes nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enabled);
        // Each case gets a fresh holder because the case itself changes the quest.
        QuestsHolder again;
        Quest& old = load_q(again);
        // Values the second file cannot supply, so whatever survives the load must have been
        // carried over.
        old.m_status = Quest::status_done;
        old.m_current_sub_quests = {"t", "x"};
        old.m_detail = u"old detail";
        // This element has no <sub_quests>, which shows below that the quest is replaced and not
        // merged with the old one.
        MemoryFiles files({{"d.xml", "<quests><q header=\"New\" enabled_sub_quests=\"" +
                                         std::string(c.enabled) + "\"/></quests>"}});
        again.load("d.xml");
        Quest* now = again.find_quest("q");
        ASSERT_NE(nullptr, now);
        EXPECT_EQ(u"New", now->m_header);
        // The status is carried over whether or not the lists match; the detail text is not
        // carried over at all.
        EXPECT_EQ(Quest::status_done, now->m_status);
        EXPECT_EQ(u"", now->m_detail);
        EXPECT_EQ(c.current, now->m_current_sub_quests);
        EXPECT_TRUE(now->m_sub_quests.empty());
        // Quests that the second file does not mention stay in the holder.
        EXPECT_NE(nullptr, again.find_quest("r"));
    }
}

TEST(QuestsLoad, DeepDialogNestingIsCutWithAWarning)
{
    // Three levels beyond the limit, so the cut falls inside the nesting and not at its natural
    // end.
    const int depth = QuestsHolder::max_dialog_depth + 3;
    std::string dialogs;
    for (int i = 0; i < depth; ++i)
        dialogs += "<dialog><question><answer>";
    for (int i = 0; i < depth; ++i)
        dialogs += "</answer></question></dialog>";
    testing_support::TempDir dir;
    // Capture must begin before the load that warns. The folder is declared first so that it is
    // removed only after the log is closed.
    testing_support::LogCapture log(dir / "log.txt");
    MemoryFiles files({{"deep.xml", "<quests><q><sub_quests><s>" + dialogs + "</s></sub_quests></q></quests>"}});
    QuestsHolder holder;
    holder.load("deep.xml");

    QuestHolder* s = holder.find_quest("q")->find_sub_quest("s");
    int levels = 0;
    // Follows the first answer of each level. The answer at the limit is still read but has a null
    // dialog, which ends the loop; at() would throw if a level had lost its question.
    for (QuestDialog* dialog = s->dialog(); dialog;
         dialog = dialog->m_items.at(0).m_question->answer(0)->m_dialog.get())
        ++levels;
    // The outermost dialog counts as level 1, so exactly max_dialog_depth dialogs are kept.
    EXPECT_EQ(QuestsHolder::max_dialog_depth, levels);
    EXPECT_NE(std::string::npos, log.text().find("'deep.xml': dialogs nested deeper than"));
}

TEST(QuestsTexts, OverlayFromTheTextsFile)
{
    QuestsHolder holder;
    Quest& q = load_q(holder);
    // The second argument is the path inside the texts file under which the quest keys are looked
    // up.
    ASSERT_TRUE(QuestsHolder::load_texts(texts_file, "menu/dialogs", holder));

    EXPECT_EQ(u"Квест", q.m_header);
    EXPECT_EQ(u"Other quest", holder.find_quest("r")->m_header);
    QuestHolder* s = q.find_sub_quest("s");
    EXPECT_EQ(u"Sub title", s->m_header);
    EXPECT_EQ(u"Second", q.find_sub_quest("t")->m_header);

    QuestDialog& dialog = *s->dialog();
    EXPECT_EQ(u"Привет", dialog.m_items[0].m_phrase->m_text);
    QuestDialogQuestion& question = *dialog.m_items[1].m_question;
    EXPECT_EQ(u"Which way?", question.m_phrase.m_text);
    EXPECT_EQ(u"To the left", question.answer(0)->m_text);
    EXPECT_EQ(u"To the right", question.answer(1)->m_text);
    EXPECT_EQ(u"Goodbye", dialog.m_items[2].m_phrase->m_text);
    // Talkers are not texts.
    EXPECT_EQ("bert", question.m_phrase.m_talker);

    // The nested dialog reads under its answer's key; its phrase has no key
    // and keeps the text of the dialogs file.
    QuestDialog& nested = *question.answer(0)->m_dialog;
    EXPECT_EQ(u"Dark here", nested.m_items[0].m_phrase->m_text);
    EXPECT_EQ(u"Turn back?", nested.m_items[1].m_question->m_phrase.m_text);
    EXPECT_EQ(u"Sure", nested.m_items[1].m_question->answer(0)->m_text);

    QuestDialogQuestion& of_t = *q.find_sub_quest("t")->dialog()->m_items[0].m_question;
    EXPECT_EQ(u"Once more?", of_t.m_phrase.m_text);
    EXPECT_EQ(u"Yes", of_t.answer(0)->m_text);
}

TEST(QuestsTexts, KeysFollowTheBase)
{
    // In the texts file an answer's key carries its number counted from one, so answer_1 supplies
    // the text of answer(0). In the dialogs file the element is plainly "answer".
    MemoryFiles files(
        {{"plain.xml",
          "<quests><q header=\"A\"><sub_quests><s><dialog><question text=\"B\"><answer_1 text=\"C\"/>"
          "</question></dialog></s></sub_quests></q></quests>"},
         {"dialogs.xml",
          "<quests><q header=\"a\"><sub_quests><s><dialog><question text=\"b\"><answer text=\"c\"/>"
          "</question></dialog></s></sub_quests></q></quests>"}});
    QuestsHolder holder;
    holder.load("dialogs.xml");
    // Under a base the same file's keys are not found.
    ASSERT_TRUE(QuestsHolder::load_texts("plain.xml", "menu/dialogs", holder));
    Quest& q = *holder.find_quest("q");
    EXPECT_EQ(u"a", q.m_header);
    // With an empty base the keys start at the root of the file, and the same document now
    // applies.
    ASSERT_TRUE(QuestsHolder::load_texts("plain.xml", "", holder));
    EXPECT_EQ(u"A", q.m_header);
    QuestDialogQuestion& question = *q.find_sub_quest("s")->dialog()->m_items[0].m_question;
    EXPECT_EQ(u"B", question.m_phrase.m_text);
    EXPECT_EQ(u"C", question.answer(0)->m_text);
}

TEST(QuestsTexts, MissingTextsFileChangesNothing)
{
    QuestsHolder holder;
    Quest& q = load_q(holder);
    // Both a path that does not exist and an empty path report false, and the texts loaded from
    // the dialogs file remain.
    EXPECT_FALSE(QuestsHolder::load_texts(texts_file + ".missing", "menu/dialogs", holder));
    EXPECT_FALSE(QuestsHolder::load_texts("", "menu/dialogs", holder));
    EXPECT_EQ(u"Quest header", q.m_header);
    EXPECT_EQ(u"Hello", q.find_sub_quest("s")->dialog()->m_items[0].m_phrase->m_text);
}

TEST(QuestsLookups, AnswersAndItems)
{
    QuestsHolder holder;
    Quest& q = load_q(holder);
    QuestDialogQuestion& question = question_of_s(q);
    EXPECT_EQ(0, question.index_of_answer(question.answer(0)));
    EXPECT_EQ(1, question.index_of_answer(question.answer(1)));
    QuestDialogQuestion& of_t = *q.find_sub_quest("t")->dialog()->m_items[0].m_question;
    // Answers are found by address, not by content, so an answer of another question is not found.
    EXPECT_EQ(-1, question.index_of_answer(of_t.answer(0)));
    EXPECT_EQ(-1, question.index_of_answer(nullptr));

    // The two nearest invalid indexes: one past the last answer and one before the first.
    for (int index : {question.num_answers(), -1}) {
        try {
            question.answer(index);
            ADD_FAILURE() << "no exception for " << index;
        } catch (const std::out_of_range& error) {
            // The message is compared exactly, so an exception of the right type with other
            // wording fails here.
            EXPECT_STREQ("vector", error.what());
        }
    }

    QuestDialog& dialog = *q.find_sub_quest("s")->dialog();
    RecordingDialogEvents events;
    // Runs one step past the end on purpose. With three items the calls use 0 to 3 and then -1;
    // the two invalid indexes must be ignored, leaving two phrases and one question.
    for (int i = 0; i <= dialog.num_items(); ++i)
        dialog.accept_item(events, i);
    dialog.accept_item(events, -1);
    EXPECT_EQ((std::vector<QuestDialogPhrase*>{dialog.m_items[0].m_phrase.get(),
                                               dialog.m_items[2].m_phrase.get()}),
              events.m_phrases);
    EXPECT_EQ(std::vector<QuestDialogQuestion*>{&question}, events.m_questions);

    // The base class does nothing with either.
    QuestDialogEvents quiet;
    dialog.accept_item(quiet, 0);
    dialog.accept_item(quiet, 1);
}

TEST(QuestsActions, EachActionWithAndWithoutItsAttribute)
{
    using Attributes = std::map<std::string, std::string>;
    // A missing attribute makes an action do nothing. The two "next" actions disable the running
    // sub-quest even when the named one does not exist, and open_next_sub_quest also marks the
    // found one as opened. For disable_sub_quest an empty name means the running sub-quest.
    // Setting "done" also disables the running sub-quest, setting "none" does not, and any other
    // word, "Done" included, leaves the status as it was.
    const struct {
        const char* running;  // the sub-quest whose dialog runs
        const char* action;
        Attributes attributes;
        std::uint32_t status_before;
        // Whether the action name is recognised, which is not whether it had an effect:
        // enable_sub_quest without a name is still known.
        bool known;
        Strings calls;
        std::uint32_t status_after;
        std::u16string detail;
        // Names of the sub-quests whose m_opened is non-zero afterwards.
        Strings opened;
    } cases[] = {
        {"s", "enable_sub_quest", {{"name", "t"}}, 0, true, {"enabled:t"}, 0, u"", {}},
        {"s", "enable_sub_quest", {{"name", "zz"}}, 0, true, {}, 0, u"", {}},
        {"s", "enable_sub_quest", {}, 0, true, {}, 0, u"", {}},
        {"s", "disable_sub_quest", {{"name", "t"}}, 0, true, {"disabled:t"}, 0, u"", {}},
        {"s", "disable_sub_quest", {{"name", ""}}, 0, true, {"disabled:s"}, 0, u"", {}},
        {"s", "disable_sub_quest", {{"name", "zz"}}, 0, true, {}, 0, u"", {}},
        {"s", "disable_sub_quest", {}, 0, true, {}, 0, u"", {}},
        {"s", "next_sub_quest", {{"name", "t"}}, 0, true, {"enabled:t", "disabled:s"}, 0, u"", {}},
        {"s", "next_sub_quest", {{"name", "zz"}}, 0, true, {"disabled:s"}, 0, u"", {}},
        {"s", "next_sub_quest", {}, 0, true, {}, 0, u"", {}},
        {"ghost", "next_sub_quest", {{"name", "t"}}, 0, true, {"enabled:t", "disabled:null"}, 0, u"", {}},
        {"s", "open_next_sub_quest", {{"name", "t"}}, 0, true, {"enabled:t", "disabled:s"}, 0, u"", {"t"}},
        {"s", "open_next_sub_quest", {{"name", "zz"}}, 0, true, {"disabled:s"}, 0, u"", {}},
        {"s", "open_next_sub_quest", {}, 0, true, {}, 0, u"", {}},
        {"s", "set_detail", {{"text", "Went left"}}, 0, true, {}, 0, u"Went left", {}},
        {"s", "set_detail", {{"text", "\xC4\xE0"}}, 0, true, {}, 0, u"Да", {}},
        {"s", "set_detail", {}, 0, true, {}, 0, u"", {}},
        {"s", "set_quest_status", {{"status", "done"}}, 0, true, {"disabled:s"}, 1, u"", {}},
        {"ghost", "set_quest_status", {{"status", "done"}}, 0, true, {"disabled:null"}, 1, u"", {}},
        {"s", "set_quest_status", {{"status", "none"}}, 1, true, {}, 0, u"", {}},
        {"s", "set_quest_status", {{"status", "Done"}}, 0, true, {}, 0, u"", {}},
        {"s", "set_quest_status", {{"status", "half"}}, 1, true, {}, 1, u"", {}},
        {"s", "set_quest_status", {}, 1, true, {}, 1, u"", {}},
        {"s", "play_sound", {{"name", "t"}}, 0, false, {}, 0, u"", {}},
        {"s", "Enable_sub_quest", {{"name", "t"}}, 0, false, {}, 0, u"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.running) + " " + c.action);
        QuestsHolder holder;
        Quest& q = load_q(holder);
        q.m_status = c.status_before;
        // Attached to the quest but absent from its m_sub_quests, so looking it up by its own name
        // fails and the events receive null in its place.
        QuestHolder ghost;
        ghost.m_quest = &q;
        ghost.m_name = "ghost";
        // Both branches are lvalues of the same type, so this binds to the real object and copies
        // nothing.
        QuestHolder& running = std::string(c.running) == "ghost" ? ghost : *q.find_sub_quest(c.running);

        RecordingEvents events;
        // run_action only returns false for an unknown name and sends no event; reporting it
        // through unknown_action is left to run_actions.
        EXPECT_EQ(c.known, running.run_action(events, command(c.action, c.attributes)));
        EXPECT_EQ(c.calls, events.m_calls);
        EXPECT_EQ(c.status_after, q.m_status);
        EXPECT_EQ(c.detail, q.m_detail);
        Strings opened;
        for (const auto& [name, sub_quest] : q.m_sub_quests)
            if (sub_quest->m_opened)
                opened.push_back(name);
        EXPECT_EQ(c.opened, opened);
        // Guards against a lookup of an unknown name creating an entry in the holder.
        EXPECT_EQ(2u, holder.quests().size());
    }
}

TEST(QuestsActions, ListsRunToTheEnd)
{
    QuestsHolder holder;
    Quest& q = load_q(holder);
    QuestHolder& s = *q.find_sub_quest("s");

    // The unknown first action is reported once, and the later ones run.
    RecordingEvents events;
    s.run_actions(events);
    EXPECT_EQ(Strings({"action:play_sound", "enabled:t"}), events.m_calls);
    EXPECT_EQ(u"Done", q.m_detail);

    // An answer's actions run for the sub-quest of its question, also when the
    // question sits in a nested dialog.
    QuestDialogAnswer& left = *question_of_s(q).answer(0);
    RecordingEvents answer_events;
    left.run_actions(answer_events);
    // The answer's set_detail sends no event; both lines come from its open_next_sub_quest, which
    // enables the next sub-quest before it disables the running one.
    EXPECT_EQ(Strings({"enabled:t", "disabled:s"}), answer_events.m_calls);
    EXPECT_EQ(u"Went left", q.m_detail);
    EXPECT_EQ(1, q.find_sub_quest("t")->m_opened);

    QuestDialogAnswer& nested = *left.m_dialog->m_items[1].m_question->answer(0);
    nested.m_actions = {command("disable_sub_quest", {{"name", ""}}), command("shake"),
                        command("set_quest_status", {{"status", "done"}})};
    RecordingEvents nested_events;
    nested.run_actions(nested_events);
    // The sub-quest is reported as disabled twice, once by the explicit command and once by the
    // "done" status: repeated events are not filtered out.
    EXPECT_EQ(Strings({"disabled:s", "action:shake", "disabled:s"}), nested_events.m_calls);
    EXPECT_EQ(Quest::status_done, q.m_status);

    // The default events take every call quietly.
    s.run_actions(nelvo::brisko::quests::default_quests_events);
    EXPECT_EQ(u"Done", q.m_detail);
}

TEST(QuestsConditions, QuestStatusDecidesTheAnswer)
{
    QuestsHolder holder;
    Quest& q = load_q(holder);
    QuestHolder& s = *q.find_sub_quest("s");
    QuestDialogQuestion& question = question_of_s(q);
    QuestDialogAnswer& left = *question.answer(0);   // quest_status (q, done), then has_item
    QuestDialogAnswer& right = *question.answer(1);  // no conditions

    // The first condition is false: the unknown one after it is not asked.
    RecordingEvents events;
    // The quest starts with status "none", so the first condition, which asks for "done", fails.
    EXPECT_FALSE(left.is_active(events));
    EXPECT_TRUE(events.m_calls.empty());
    EXPECT_TRUE(right.is_active(events));

    // A separate recorder takes the "disabled:s" event of this action, so that the list in events
    // holds condition calls only.
    RecordingEvents ignored;
    s.run_action(ignored, command("set_quest_status", {{"status", "done"}}));
    EXPECT_TRUE(left.is_active(events));
    EXPECT_EQ(Strings({"condition:has_item"}), events.m_calls);
    events.m_condition_value = false;
    // Both conditions must hold: quest_status is true by now, and the recorder's false answer
    // alone makes the answer inactive.
    EXPECT_FALSE(left.is_active(events));
    // The default events know no condition.
    EXPECT_FALSE(left.is_active(nelvo::brisko::quests::default_quests_events));
    EXPECT_TRUE(right.is_active(nelvo::brisko::quests::default_quests_events));

    s.run_action(ignored, command("set_quest_status", {{"status", "none"}}));
    // The second check above asked has_item again, so the list must be emptied before it can show
    // that nothing was asked.
    events.m_calls.clear();
    events.m_condition_value = true;
    EXPECT_FALSE(left.is_active(events));
    EXPECT_TRUE(events.m_calls.empty());

    // A "none" condition on another quest, which is never done.
    left.m_conditions = {command("quest_status", {{"name", "r"}, {"status", "none"}})};
    EXPECT_TRUE(left.is_active(events));
}

TEST(QuestsConditions, UnevaluableQuestStatusIsFalse)
{
    using Attributes = std::map<std::string, std::string>;
    // In order: no name, no status, neither, a quest that does not exist, an unknown status word,
    // and a known word in the wrong case.
    const Attributes cases[] = {
        {{"status", "done"}},
        {{"name", "q"}},
        {},
        {{"name", "zz"}, {"status", "none"}},
        {{"name", "q"}, {"status", "half"}},
        {{"name", "q"}, {"status", "NONE"}},
    };
    QuestsHolder holder;
    Quest& q = load_q(holder);
    QuestDialogAnswer& answer = *question_of_s(q).answer(1);
    // Both statuses are tried so that false cannot come from a plain mismatch: if case were
    // ignored, "NONE" would be true while the status is none.
    for (std::uint32_t status : {Quest::status_none, Quest::status_done}) {
        q.m_status = status;
        for (const Attributes& attributes : cases) {
            SCOPED_TRACE(std::to_string(status) + " " + std::to_string(attributes.size()));
            QuestCommand condition = command("quest_status", attributes);
            // Starts as true so that the false below must have been written by the call.
            bool result = true;
            // The return value says that the condition name was handled; the outcome is in result.
            // A quest_status that cannot be evaluated is handled and false.
            EXPECT_TRUE(q.check_condition(condition, result));
            EXPECT_FALSE(result);
            answer.m_conditions = {condition};
            RecordingEvents events;
            EXPECT_FALSE(answer.is_active(events));
            // Because the condition counts as handled, it is not passed on to unknown_condition,
            // whose default answer here is true and would have activated the answer.
            EXPECT_TRUE(events.m_calls.empty());
        }
    }

    // Other names are not handled and leave the output alone.
    for (bool before : {true, false}) {
        bool result = before;
        EXPECT_FALSE(q.check_condition(command("Quest_status", {{"name", "q"}, {"status", "none"}}), result));
        EXPECT_EQ(before, result);
    }
}

} // namespace

} // namespace quests_test
