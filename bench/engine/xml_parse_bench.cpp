// Parse throughput of our XML parser against pugixml and expat, on the same
// files: a configuration-like file, a large data file of numbered elements
// with many attributes, and a text-heavy file, each in UTF-8 with a byte-order
// mark (so the UTF-8 reader runs) and in 8-bit form. Each benchmark parses the
// file with every peer in turn and reports their throughput and the ratios
// ours ÷ peer (above 1: ours is faster). The peers: pugixml's load_file alone
// (it parses in place and copies nothing), pugixml followed by a walk of its
// tree that copies names, attributes and text into the records our parser
// hands out (the like-for-like figure), and expat with handlers copying into
// records of 8-bit strings. Each parse is timed in the thread's processor
// time.
#include "engine/xml/xml_parser.h"
#include "nelvo/codepage.h"
#include "nelvo/path.h"

#include <benchmark/benchmark.h>
#include <expat.h>
#include <pugixml.hpp>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The record every parser fills, as ours holds them.
struct Record {
    // 0 until a handler sets it. The expat handlers store 1 for a start tag, 2 for an end tag and
    // 3 for character data.
    int kind = 0;
    std::string value;
    std::map<std::string, std::string> attributes;
};

// TextDocument picks from this table modulo 8, so that divisor must change with the number of
// words.
const char16_t* const words[] = {u"the", u"lamp", u"key", u"Найдите", u"старый", u"ключ", u"door", u"café"};

std::u16string ConfigDocument()
{
    std::u16string text = u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>\n";
    for (int i = 0; i < 300; ++i) {
        std::u16string n = nelvo::widen(std::to_string(i));
        // The number is part of the element name, so the 300 elements have distinct names,
        // section0 to section299.
        text += u"  <section" + n + u" lx=\"800\" ly=\"600\" name=\"окно " + n + u"\" enabled=\"true\" volume=\"0.75\"/>\n";
    }
    return text + u"</root>\n";
}

std::u16string DataDocument()
{
    std::u16string text = u"<?xml version=\"1.0\"?>\n<level name=\"library\">\n";
    for (int i = 0; i < 20000; ++i) {
        std::u16string n = nelvo::widen(std::to_string(i));
        // y stays within 0 to 599: element 100 gets 700 % 600 = 100.
        text += u"  <obj" + n + u" name=\"предмет_" + n + u"\" x=\"" + n + u"\" y=\"" + nelvo::widen(std::to_string(i * 7 % 600)) +
                u"\" layer=\"2\" scale=\"1.25\" flip=\"0\" anim=\"idle\" pos=\"12;34\"/>\n";
    }
    return text + u"</level>\n";
}

std::u16string TextDocument()
{
    std::u16string text = u"<?xml version=\"1.0\"?>\n<dialogs>\n";
    for (int i = 0; i < 2000; ++i) {
        text += u"  <dialog id=\"" + nelvo::widen(std::to_string(i)) + u"\">\n    ";
        // Steps of 3 modulo 8 reach all eight words before repeating: dialog 0 takes 0, 3, 6, 1,
        // 4, 7, 2, 5. A line break follows each eleventh word, the first at w = 10.
        for (int w = 0; w < 80; ++w)
            text += std::u16string(words[(i + w * 3) % 8]) + (w % 11 == 10 ? u"\n    " : u" ");
        // The entity makes each parser decode an escape inside the text.
        text += u"&amp; more.\n  </dialog>\n";
    }
    return text + u"</dialogs>\n";
}

struct Document {
    std::string path;
    // Bytes as encoded for the file, which the throughput is computed from.
    std::size_t size = 0;
    bool eightBit = false;
};

std::string DataFolder()
{
    nelvo::PathBuf exe;
    // The data goes beside the executable, or under the current folder when the executable's name
    // cannot be had.
    std::string folder = nelvo::module_file_name(exe) ? std::string(nelvo::split_path(exe.view()).folder) : ".";
    folder += "/xml_parse_data";
    // The result is not looked at, since the folder normally exists from an earlier run.
    mkdir(folder.c_str(), 0700);
    return folder;
}

Document Write(const std::string& name, const std::u16string& text, bool eightBit)
{
    static const std::string folder = DataFolder();
    std::u16string declared = text;
    const std::u16string cp1251 = u"windows-1251";
    // The UTF-8 form must not go on declaring windows-1251, which would contradict its bytes.
    // Texts that declare no encoding pass through unchanged.
    if (!eightBit && declared.find(cp1251) != std::u16string::npos)
        declared.replace(declared.find(cp1251), cp1251.size(), u"utf-8");
    std::string bytes = eightBit ? nelvo::narrow(declared) : "\xEF\xBB\xBF" + nelvo::to_utf8(declared);
    Document doc{folder + "/" + name + (eightBit ? "_cp1251.xml" : "_utf8.xml"), bytes.size(), eightBit};
    // The temporary stream is flushed and closed at the end of this statement, before the document
    // is handed to a parser.
    std::ofstream(doc.path, std::ios::binary) << bytes;
    return doc;
}

std::size_t ParseOurs(const Document& doc)
{
    Vivra::XMLParser parser;
    if (!parser.OpenFile(doc.path))
        return 0;
    Vivra::XMLItem item;
    std::size_t count = 0;
    while (parser.NextElement(item))
        ++count;
    // The loop ends both at the end of the file and on an error, so HasFailed tells them apart.
    // Zero is the failure value that BM_XmlParse tests for.
    return parser.HasFailed() ? 0 : count;
}

std::size_t ParsePugi(const Document& doc)
{
    pugi::xml_document tree;
    // parse_pi is added because pugixml's defaults drop processing instructions. pugixml has no
    // windows-1251 decoder, so the 8-bit file is read as Latin-1: one character per byte, with
    // other letters but the same amount of text.
    pugi::xml_parse_result result = tree.load_file(doc.path.c_str(), pugi::parse_default | pugi::parse_pi,
                                                   doc.eightBit ? pugi::encoding_latin1 : pugi::encoding_auto);
    return result ? 1 : 0;
}

// UTF-8 (pugixml's own text) to the UTF-16 of our records.
void AssignUtf16(std::u16string& out, const char* text)
{
    out.clear();
    // Bytes are read as unsigned because a plain char may be signed, and the lead-byte comparisons
    // would then fail from 0x80 up.
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    // The lead byte alone decides the sequence length and continuation bytes are not checked, so
    // the text must be complete UTF-8 ending in a zero byte.
    while (unsigned lead = *in) {
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            in += 1;
        } else if (lead < 0xE0) {
            // For example C3 A9 gives (3 << 6) | 0x29 = 0xE9, which is é.
            out += static_cast<char16_t>(((lead & 0x1F) << 6) | (in[1] & 0x3F));
            in += 2;
        } else if (lead < 0xF0) {
            out += static_cast<char16_t>(((lead & 0x0F) << 12) | ((in[1] & 0x3F) << 6) | (in[2] & 0x3F));
            in += 3;
        } else {
            const unsigned cp = ((lead & 0x07) << 18) | ((in[1] & 0x3F) << 12) | ((in[2] & 0x3F) << 6) | (in[3] & 0x3F);
            // Above U+FFFF a surrogate pair is needed. U+1F600 less 0x10000 is 0xF600, whose upper
            // bits give D83D; the low ten bits, 0x200, give DE00. The second line needs no
            // subtraction, as 0x10000 has no low bits set.
            out += static_cast<char16_t>(0xD800 | ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
            in += 4;
        }
    }
}

// The records a caller of our parser gets, made from pugixml's tree: start
// tag, character data, instruction and end tag, each with its section.
struct TreeWalker {
    Vivra::XMLItem item;
    // Path of the open elements joined by '/'. Walk extends it on the way down and cuts it back on
    // the way up.
    std::u16string section;
    std::u16string name;
    std::u16string value;
    std::size_t count = 0;

    void Begin(int kind)
    {
        item.m_kind = kind;
        // Takes the path as it stands at the call, so the place of Begin decides the record's
        // section. For section7 under root, the start tag gets "root" and the end tag
        // "root/section7".
        item.m_section = section;
        item.m_value.clear();
        item.m_instruction.clear();
        item.m_attributes.clear();
        ++count;
    }

    void Walk(const pugi::xml_node& parent)
    {
        for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling()) {
            switch (node.type()) {
            case pugi::node_element: {
                Begin(Vivra::XMLItem::KindStart);
                AssignUtf16(item.m_value, node.name());
                for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
                     attribute = attribute.next_attribute()) {
                    AssignUtf16(name, attribute.name());
                    AssignUtf16(value, attribute.value());
                    item.m_attributes[name] = value;
                }
                // Remembering the length lets the path be restored by truncation, whether or not a
                // separator was added: "root" grows to "root/section7" and returns to 4
                // characters.
                const std::size_t length = section.size();
                if (!section.empty())
                    section += u'/';
                // The name must be taken from item before the recursion, because the children's
                // records overwrite it. For the same reason the end tag converts the name again.
                section += item.m_value;
                Walk(node);
                Begin(Vivra::XMLItem::KindEnd);
                AssignUtf16(item.m_value, node.name());
                section.resize(length);
                break;
            }
            // With the default flags pugixml drops text that is only white space, so the
            // indentation between elements yields no record here.
            case pugi::node_pcdata:
                Begin(Vivra::XMLItem::KindText);
                AssignUtf16(item.m_value, node.value());
                break;
            case pugi::node_pi:
            case pugi::node_declaration:
                Begin(Vivra::XMLItem::KindInstruction);
                AssignUtf16(item.m_value, node.name());
                AssignUtf16(item.m_instruction, node.value());
                break;
            default:
                break;
            }
        }
    }
};

std::size_t ParsePugiAndWalk(const Document& doc)
{
    pugi::xml_document tree;
    pugi::xml_parse_result result = tree.load_file(doc.path.c_str(), pugi::parse_default | pugi::parse_pi,
                                                   doc.eightBit ? pugi::encoding_latin1 : pugi::encoding_auto);
    if (!result)
        return 0;
    TreeWalker walker;
    walker.Walk(tree);
    return walker.count;
}

struct ExpatState {
    Record record;
    std::size_t count = 0;
};

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto* state = static_cast<ExpatState*>(data);
    state->record.kind = 1;
    state->record.value = name;
    state->record.attributes.clear();
    // expat passes names and values alternately, ended by a null pointer.
    for (; attributes[0]; attributes += 2)
        state->record.attributes[attributes[0]] = attributes[1];
    ++state->count;
}

void XMLCALL OnEnd(void* data, const XML_Char* name)
{
    auto* state = static_cast<ExpatState*>(data);
    state->record.kind = 2;
    state->record.value = name;
    state->record.attributes.clear();
    ++state->count;
}

void XMLCALL OnText(void* data, const XML_Char* text, int length)
{
    auto* state = static_cast<ExpatState*>(data);
    state->record.kind = 3;
    // expat's text has no terminating zero, so the length is needed. It may deliver one run of
    // text in several calls, and count rises with each.
    state->record.value.assign(text, static_cast<std::size_t>(length));
    ++state->count;
}

std::size_t ParseExpat(const Document& doc)
{
    std::FILE* file = std::fopen(doc.path.c_str(), "rb");
    if (!file)
        return 0;
    // A named encoding overrides the document's declaration. expat has no built-in windows-1251,
    // so Latin-1 stands in as it does for pugixml; null lets expat detect the encoding.
    XML_Parser parser = XML_ParserCreate(doc.eightBit ? "ISO-8859-1" : nullptr);
    ExpatState state;
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    bool ok = true;
    for (;;) {
        // Reading straight into the parser's own buffer saves a copy of each block.
        void* buffer = XML_GetBuffer(parser, 64 * 1024);
        std::size_t got = std::fread(buffer, 1, 64 * 1024, file);
        // A short read marks the end. A file of exactly 128 KiB takes a third read of 0 bytes,
        // which still passes the final flag that makes expat check that the document is complete.
        bool last = got < 64 * 1024;
        if (XML_ParseBuffer(parser, static_cast<int>(got), last) != XML_STATUS_OK) {
            ok = false;
            break;
        }
        if (last)
            break;
    }
    XML_ParserFree(parser);
    std::fclose(file);
    return ok ? state.count : 0;
}

// The calling thread's processor time: on a shared machine, time the thread
// waits for a core is charged to neither side.
double ThreadSeconds()
{
    timespec clock{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &clock);
    return static_cast<double>(clock.tv_sec) + static_cast<double>(clock.tv_nsec) * 1e-9;
}

template <class Parse>
double Seconds(Parse parse, const Document& doc)
{
    const double start = ThreadSeconds();
    // The parse function's locals are destroyed before it returns, so freeing trees and parsers is
    // part of the measured time. DoNotOptimize keeps the result in use.
    benchmark::DoNotOptimize(parse(doc));
    return ThreadSeconds() - start;
}

void BM_XmlParse(benchmark::State& state, const Document& doc)
{
    // One untimed run of each parser, so a refusal is reported instead of being measured as a very
    // fast parse.
    if (!ParseOurs(doc) || !ParsePugi(doc) || !ParsePugiAndWalk(doc) || !ParseExpat(doc)) {
        state.SkipWithError("a parser refused the document");
        return;
    }
    double ours = 0, pugi = 0, pugiWalk = 0, expat = 0;
    // The benchmark's own time covers all four parses together; the separate figures are in the
    // counters.
    for (auto _ : state) {
        ours += Seconds(ParseOurs, doc);
        pugi += Seconds(ParsePugi, doc);
        pugiWalk += Seconds(ParsePugiAndWalk, doc);
        expat += Seconds(ParseExpat, doc);
    }
    // Each parser reads the file once per iteration. A file of 2,000,000 bytes over 50 iterations
    // is 100 MB, and 0.5 s spent on it gives 200 MB/s.
    const double megabytes = static_cast<double>(doc.size) * static_cast<double>(state.iterations()) / 1e6;
    state.counters["ours_MB/s"] = megabytes / ours;
    state.counters["pugixml_MB/s"] = megabytes / pugi;
    state.counters["pugixml_walk_MB/s"] = megabytes / pugiWalk;
    state.counters["expat_MB/s"] = megabytes / expat;
    // Times are divided the other way round from speeds: 1.0 s for pugixml against 0.5 s for ours
    // gives 2.
    state.counters["ours/pugixml"] = pugi / ours;
    state.counters["ours/pugixml_walk"] = pugiWalk / ours;
    state.counters["ours/expat"] = expat / ours;
}

const bool registered = [] {
    struct Source {
        const char* name;
        std::u16string (*make)();
    };
    for (const Source& source : {Source{"config", ConfigDocument}, Source{"data", DataDocument}, Source{"text", TextDocument}}) {
        const std::u16string text = source.make();
        for (bool eightBit : {false, true}) {
            static std::vector<Document> documents;
            // Room for three sources in two forms. The lambdas keep references to the elements, so
            // the vector must not reallocate; another source needs a larger number here.
            documents.reserve(6);
            documents.push_back(Write(source.name, text, eightBit));
            const Document& doc = documents.back();
            std::string name = std::string("xml_parse/") + source.name + (eightBit ? "/cp1251" : "/utf8");
            benchmark::RegisterBenchmark(name.c_str(), [&doc](benchmark::State& state) { BM_XmlParse(state, doc); })
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

} // namespace
