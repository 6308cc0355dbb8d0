// The descriptor commands. Each command is a list whose first element is the
// command's name (any letter case) and whose length, name included, is fixed.
// A wrong argument fails the command with "Invalid Paramater Type" (sic: the
// text users and content authors know). The per-character commands go on
// past a bad item and fail at the end, so one typo shows one box, not one a
// character.
#include "engine/fonts/FontData.h"

#include "engine/graphics/Truncate.h"
#include "engine/images/Image.h"
#include "engine/images/MemoryImage.h"
#include "engine/util/TextUtil.h"

#include <algorithm>
#include <string>

namespace Vivra {

// Handlers hold no state of their own: what they change lives in the FontData passed in, in its
// defines, character map and layers. HandleCommand finds the row by name and checks the list's
// length before it calls a handler, so handlers index v.elements without testing its size. A
// handler that returns false has normally had the fault reported already, so its caller adds no
// message.
class FontCommands {
public:
    using Handler = bool (*)(FontData&, ListDataElement&);
    // The length is matched exactly, so a handler may read v.elements[1] up to v.elements[elements
    // - 1] and nothing beyond.
    struct Command {
        const char16_t* name;  // upper case
        size_t elements;       // the name included
        Handler run;
    };
    static const Command kCommands[];

    // What one item of a per-character command came to.
    enum class Item { Done, Fault, FailNow, StopSuccess };

    // Passes on the false that Error returns, which lets a handler report and fail in one return
    // statement.
    static bool BadType(FontData& d) { return d.Error(u"Invalid Paramater Type"); }

    // Null stands for both a missing element and a list. Otherwise the pointer leads into the
    // element itself and lasts only as long as that element does.
    static const std::u16string* Text(const DataElement* element)
    {
        if (!element || element->isList)
            return nullptr;
        return &static_cast<const SingleDataElementW*>(element)->text;
    }

    // The result is written only after a full parse, so on failure the caller's variable keeps the
    // value it had.
    static bool Int(const DataElement* element, int32_t& out)
    {
        const std::u16string* text = Text(element);
        int value = 0;
        if (!text || !ParseInt(*text, &value))
            return false;
        out = value;
        return true;
    }

    // A layer argument: "Undefined Layer" and then the type failure.
    static FontLayer* Layer(FontData& d, const DataElement* element)
    {
        FontLayer* layer = nullptr;
        // A name that matches no layer shows two messages, while a missing argument or a list
        // shows just the type failure. Either way the fault is reported here, so callers return
        // false without another message.
        if (!d.GetLayerFromName(element, layer)) {
            BadType(d);
            return nullptr;
        }
        return layer;
    }

    // Runs apply over each (character text, item) pair. Lists of different
    // lengths fail before any item is touched; a bad item is skipped and
    // fails the command once the rest are done.
    template <class Value, class Apply>
    static bool PerCharacter(FontData& d, const std::vector<std::u16string>& texts, const std::vector<Value>& values,
                             size_t textLength, Apply apply)
    {
        // One index walks both vectors below, so values[i] depends on this check.
        if (texts.size() != values.size())
            return d.Error(u"List Size Mismatch");
        bool fault = false;
        for (size_t i = 0; i < texts.size(); ++i) {
            // Length is counted in UTF-16 units, so a character written as a surrogate pair has
            // length 2 and is a fault where one character is wanted. Past this point apply may
            // index the text up to textLength - 1.
            if (texts[i].size() != textLength) {
                fault = true;
                continue;
            }
            // FailNow shows no message here, so apply must have reported the fault itself.
            // StopSuccess returns true even if an earlier item was bad, and that earlier fault is
            // then not reported.
            switch (apply(texts[i], values[i])) {
            case Item::Done: break;
            case Item::Fault: fault = true; break;
            case Item::FailNow: return false;
            case Item::StopSuccess: return true;
            }
        }
        return fault ? BadType(d) : true;
    }

    // A layer, a list of one-character texts and a list of integers.
    template <class Apply>
    static bool LayerCharInts(FontData& d, ListDataElement& v, Apply apply)
    {
        FontLayer* layer = Layer(d, v.elements[1].get());
        std::vector<std::u16string> texts;
        std::vector<int> values;
        // The layer test comes first, so no list is read for an unknown layer. Layer has already
        // reported that case, hence the plain false; a bad list still needs BadType.
        if (!layer || !d.DataToStringVector(v.elements[2].get(), texts) ||
            !d.DataToIntVector(v.elements[3].get(), values))
            return layer ? BadType(d) : false;
        // MakeCharData creates the glyph's page when it is absent, so widths and orders may be
        // given before the image map. A character listed twice keeps its last value.
        return PerCharacter(d, texts, values, 1, [&](const std::u16string& c, int value) {
            apply(layer->MakeCharData(c[0]), value);
            return Item::Done;
        });
    }

    // One item of a list of integer tuples: its numbers, or none (size 0)
    // when the item was not a list of the wanted count of integers.
    struct IntTuple {
        // Size is the only sign of a good tuple. A rejected one may still hold the numbers read
        // before the fault, so callers test empty() before they index.
        size_t size = 0;
        int values[4] = {0, 0, 0, 0};
        bool empty() const { return size == 0; }
        int operator[](size_t i) const { return values[i]; }
    };

    // A list of items, inline or by define, each a list of count (at most
    // four) integers; an item of another shape is empty.
    static bool IntTuples(FontData& d, const DataElement* element, size_t count, std::vector<IntTuple>& out)
    {
        // The quick path is taken only when no part of the list could be a define's name; anything
        // else goes through GetValues below.
        if (element && element->isList && OnlyLiteralTuples(static_cast<const ListDataElement&>(*element))) {
            // The glyph tables: nothing to look up, so the numbers are read
            // where they stand.
            const auto& items = static_cast<const ListDataElement&>(*element).elements;
            out.reserve(out.size() + items.size());
            for (const auto& item : items) {
                IntTuple tuple;
                size_t found = 0;
                bool fits = true;
                for (const auto& number : static_cast<const ListDataElement&>(*item).elements) {
                    const std::u16string& text = static_cast<const SingleDataElementW&>(*number).text;
                    // Empty texts are passed over and not counted, so they neither fill a place in
                    // the tuple nor spoil it.
                    if (text.empty())
                        continue;
                    // The count is tested before the parse writes, which keeps values[found]
                    // inside the array. With count 2 and the texts 5, 7, 9, the third arrives when
                    // found is already 2, so the item is rejected.
                    if (found == count || !ParseInt(text, &tuple.values[found])) {
                        fits = false;
                        break;
                    }
                    ++found;
                }
                // Too few numbers reject the item as well: three numbers where four are wanted
                // give size 0.
                tuple.size = fits && found == count ? count : 0;
                // Rejected items are stored too, because PerCharacter pairs tuples with characters
                // by position; dropping one would shift all that follow.
                out.push_back(tuple);
            }
            return true;
        }
        // Here the outer element may be a define's name, and so may the items or their numbers. An
        // item that fails to give exactly count integers is kept as an empty tuple, as on the
        // quick path.
        ListDataElement items;
        if (!d.GetValues(element, items))
            return false;
        out.reserve(out.size() + items.elements.size());
        std::vector<int> numbers;
        for (const auto& item : items.elements) {
            IntTuple tuple;
            if (item->isList && d.DataToIntVector(item.get(), numbers) && numbers.size() == count) {
                std::copy(numbers.begin(), numbers.end(), tuple.values);
                tuple.size = count;
            }
            out.push_back(tuple);
        }
        return true;
    }

    // Every item is a list of literals only: reading the items twice over
    // (the list expanded, then each item) would change nothing and look up
    // nothing.
    static bool OnlyLiteralTuples(const ListDataElement& list)
    {
        // One bare text among the items is enough to refuse the quick path, since it may name a
        // define that holds a whole tuple. An empty list passes.
        for (const auto& item : list.elements) {
            if (!item->isList)
                return false;
            for (const auto& number : static_cast<const ListDataElement&>(*item).elements) {
                if (!DescParserW::IsLiteral(*number))
                    return false;
            }
        }
        return true;
    }

    // A layer and one integer for a field of it.
    template <int32_t FontLayer::*Field>
    static bool LayerInt(FontData& d, ListDataElement& v)
    {
        // The field is a template argument, so one body serves several rows of kCommands, such as
        // point size, ascent and spacing.
        FontLayer* layer = Layer(d, v.elements[1].get());
        int32_t value = 0;
        if (!layer)
            return false;
        if (!Int(v.elements[2].get(), value))
            return BadType(d);
        layer->*Field = value;
        return true;
    }

    // Serves both the multiplied and the added colour; the row in kCommands picks the field.
    template <Color FontLayer::*Field>
    static bool LayerColor(FontData& d, ListDataElement& v)
    {
        FontLayer* layer = Layer(d, v.elements[1].get());
        if (!layer)
            return false;
        std::vector<double> values;
        if (!d.DataToDoubleVector(v.elements[2].get(), values) || values.size() != 4)
            return BadType(d);
        // The descriptor gives components as fractions of full intensity: 1 becomes 255, and 0.5
        // becomes 127.5 before TruncToInt32 turns it into an integer.
        layer->*Field = Color(TruncToInt32(values[0] * 255), TruncToInt32(values[1] * 255),
                              TruncToInt32(values[2] * 255), TruncToInt32(values[3] * 255));
        return true;
    }

    // Tags are appended, so repeating the command adds to the layer's list, including tags it got
    // from CREATELAYERFROM. They are stored in upper case, and the list is read in full before the
    // first is added.
    template <std::vector<std::u16string> FontLayer::*Field>
    static bool LayerTags(FontData& d, ListDataElement& v)
    {
        FontLayer* layer = Layer(d, v.elements[1].get());
        if (!layer)
            return false;
        std::vector<std::u16string> tags;
        if (!d.DataToStringVector(v.elements[2].get(), tags))
            return BadType(d);
        for (const std::u16string& tag : tags)
            (layer->*Field).push_back(ToUpperW(tag));
        return true;
    }

    // The value is resolved now and stored as a copy, so redefining a name it used does not alter
    // it later.
    static bool Define(FontData& d, ListDataElement& v)
    {
        const std::u16string* name = Text(v.elements[1].get());
        if (!name || DescParserW::IsImmediate(*name))
            return BadType(d);
        const std::u16string key = ToUpperW(*name);
        // The old value goes before the new one is worked out. A definition that mentions its own
        // name therefore cannot reach its former value, and a failed expansion leaves the name
        // undefined.
        d.defines.erase(key);
        const DataElement* value = v.elements[2].get();
        std::unique_ptr<DataElement> stored;
        if (value->isList) {
            auto list = std::make_unique<ListDataElement>();
            if (!d.ExpandDefines(static_cast<const ListDataElement&>(*value), *list))
                return false;
            stored = std::move(list);
        } else if (const DataElement* named = d.GetDefine(*Text(value))) {
            // The copy is charged for before it is made, so a refused one costs no memory.
            if (!d.ChargeCopy(*named, 0))
                return false;
            stored = named->Duplicate();
        } else {
            // A text that names no define is kept as a literal. It is duplicated because the
            // command's list still owns the element.
            stored = value->Duplicate();
        }
        d.defines[key] = std::move(stored);
        return true;
    }

    // Defines a row of rectangles set side by side, in the four-integer shape LAYERSETIMAGEMAP
    // takes. The start rectangle gives x, y and height; its third number must be present but is
    // not read. From 10, 20, 0, 30 and widths 5, 7 come 10, 20, 5, 30 and 15, 20, 7, 30.
    static bool CreateHorzSpanRectList(FontData& d, ListDataElement& v)
    {
        const std::u16string* name = Text(v.elements[1].get());
        std::vector<int> rect;
        std::vector<int> widths;
        if (!name || !d.DataToIntVector(v.elements[2].get(), rect) || rect.size() != 4 ||
            !d.DataToIntVector(v.elements[3].get(), widths))
            return BadType(d);
        auto list = std::make_unique<ListDataElement>();
        // The running x is 64-bit so that adding up many widths cannot overflow an int.
        int64_t x = rect[0];
        for (int width : widths) {
            auto item = std::make_unique<ListDataElement>();
            // The casts give the braced list a single type, without which the loop would not
            // compile. Numbers are stored as text, the form in which single elements hold their
            // values.
            for (int64_t number : {x, int64_t(rect[1]), int64_t(width), int64_t(rect[3])})
                item->elements.push_back(std::make_unique<SingleDataElementW>(ToWide(std::to_string(number))));
            list->elements.push_back(std::move(item));
            x += width;
        }
        d.defines[ToUpperW(*name)] = std::move(list);
        return true;
    }

    static bool SetDefaultPointSize(FontData& d, ListDataElement& v)
    {
        // Int writes straight into the font data, which is sound because a failed parse leaves the
        // old default in place.
        return Int(v.elements[1].get(), d.defaultPointSize) ? true : BadType(d);
    }

    static bool SetCharMap(FontData& d, ListDataElement& v)
    {
        std::vector<std::u16string> from;
        std::vector<std::u16string> to;
        if (!d.DataToStringVector(v.elements[1].get(), from) || !d.DataToStringVector(v.elements[2].get(), to))
            return BadType(d);
        return PerCharacter(d, from, to, 1, [&](const std::u16string& f, const std::u16string& t) {
            // PerCharacter checks the length of the first text only, so the replacement's length
            // is checked here before t[0] is read.
            if (t.size() != 1)
                return Item::Fault;
            // Both sides are cut to their low byte to fit the 256-entry table: character 0x0141
            // sets entry 0x41. A later pair for the same entry replaces the earlier one.
            d.charMap[f[0] & 0xFF] = uint8_t(t[0] & 0xFF);
            return Item::Done;
        });
    }

    // Appends the layer under the name; a name already taken is reported and
    // the layer stays in the list, unnamed.
    static bool AddLayer(FontData& d, const std::u16string& name, std::unique_ptr<FontLayer> layer)
    {
        // The raw pointer is taken before the move empties the handle. It stays valid as the list
        // grows, because the list holds owning pointers and the layers themselves do not move.
        FontLayer* added = layer.get();
        d.layers.push_back(std::move(layer));
        // emplace never overwrites, so the name goes on meaning the first layer, and later
        // commands using it change that one. The command still counts as a success.
        if (!d.layerNames.emplace(ToUpperW(name), added).second)
            d.Error(u"Layer Already Exists");
        return true;
    }

    static bool CreateLayer(FontData& d, ListDataElement& v)
    {
        const std::u16string* name = Text(v.elements[1].get());
        if (!name)
            return BadType(d);
        return AddLayer(d, *name, std::make_unique<FontLayer>(&d));
    }

    static bool CreateLayerFrom(FontData& d, ListDataElement& v)
    {
        const std::u16string* name = Text(v.elements[1].get());
        if (!name)
            return BadType(d);
        FontLayer* source = Layer(d, v.elements[2].get());
        if (!source)
            return false;
        // The copy has glyph pages of its own, so later commands on either layer leave the other's
        // glyphs alone.
        return AddLayer(d, *name, std::make_unique<FontLayer>(*source));
    }

    static bool LayerPointRange(FontData& d, ListDataElement& v)
    {
        FontLayer* layer = Layer(d, v.elements[1].get());
        int32_t low = 0;
        int32_t high = 0;
        if (!layer)
            return false;
        // Both bounds are parsed before either is stored, so a bad upper bound leaves the old
        // range whole.
        if (!Int(v.elements[2].get(), low) || !Int(v.elements[3].get(), high))
            return BadType(d);
        layer->minPointSize = low;
        layer->maxPointSize = high;
        return true;
    }

    static bool LayerSetImage(FontData& d, ListDataElement& v)
    {
        FontLayer* layer = Layer(d, v.elements[1].get());
        std::u16string fileName;
        if (!layer)
            return false;
        if (!d.DataToString(v.elements[2].get(), fileName))
            return BadType(d);
        // LoadLayerImage reports its own failure, so no type error is added.
        return d.LoadLayerImage(*layer, fileName);
    }

    static bool LayerSetDrawMode(FontData& d, ListDataElement& v)
    {
        FontLayer* layer = Layer(d, v.elements[1].get());
        int32_t mode = 0;
        if (!layer)
            return false;
        if (!Int(v.elements[2].get(), mode) || (mode != DRAWMODE_NORMAL && mode != DRAWMODE_ADDITIVE))
            return BadType(d);
        layer->drawMode = mode;
        return true;
    }

    static bool LayerSetOffset(FontData& d, ListDataElement& v)
    {
        FontLayer* layer = Layer(d, v.elements[1].get());
        std::vector<int> offset;
        if (!layer)
            return false;
        if (!d.DataToIntVector(v.elements[2].get(), offset) || offset.size() != 2)
            return BadType(d);
        layer->offsetX = offset[0];
        layer->offsetY = offset[1];
        return true;
    }

    static bool LayerSetCharWidths(FontData& d, ListDataElement& v)
    {
        return LayerCharInts(d, v, [](CharData& glyph, int value) { glyph.width = value; });
    }

    static bool LayerSetCharOrders(FontData& d, ListDataElement& v)
    {
        return LayerCharInts(d, v, [](CharData& glyph, int value) { glyph.order = value; });
    }

    static bool LayerSetImageMap(FontData& d, ListDataElement& v)
    {
        FontLayer* layer = Layer(d, v.elements[1].get());
        std::vector<std::u16string> texts;
        std::vector<IntTuple> rects;
        if (!layer)
            return false;
        if (!d.DataToStringVector(v.elements[2].get(), texts) || !IntTuples(d, v.elements[3].get(), 4, rects))
            return BadType(d);
        // Rectangles are checked against the image's size, so LAYERSETIMAGE has to come before
        // this command.
        const Image* image = layer->image.Get();
        if (!image)
            return d.Error(u"Layer image not set");
        bool outOfBounds = false;
        // A rectangle may end exactly on the edge: x 90 and width 10 fit an image 100 wide, width
        // 11 does not. The sums are made in 64 bits, so x 2147483647 plus width 1 is seen as too
        // large instead of wrapping negative.
        const bool done = PerCharacter(d, texts, rects, 1, [&](const std::u16string& c, const IntTuple& r) {
            if (r.empty())
                return Item::Fault;
            // A glyph of negative size would lead the scaler's packing and
            // the blits outside the image as surely as one past its edge.
            if (r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0 || int64_t(r[0]) + r[2] > image->Width() ||
                int64_t(r[1]) + r[3] > image->Height()) {
                // PerCharacter returns false for ordinary faults too, so this flag tells the two
                // apart afterwards. Rectangles stored before this one stay, but the height is not
                // recomputed.
                outOfBounds = true;
                d.Error(u"Image rectangle out of bounds");
                return Item::FailNow;
            }
            layer->MakeCharData(c[0]).imageRect = IntRect(r[0], r[1], r[2], r[3]);
            return Item::Done;
        });
        // Bad items do not keep the good ones from counting; a rectangle out
        // of bounds stops the command where it stands.
        if (texts.size() == rects.size() && !outOfBounds)
            layer->RecomputeHeight();
        return done;
    }

    static bool LayerSetCharOffsets(FontData& d, ListDataElement& v)
    {
        FontLayer* layer = Layer(d, v.elements[1].get());
        std::vector<std::u16string> texts;
        std::vector<IntTuple> offsets;
        if (!layer)
            return false;
        if (!d.DataToStringVector(v.elements[2].get(), texts) || !IntTuples(d, v.elements[3].get(), 2, offsets))
            return BadType(d);
        return PerCharacter(d, texts, offsets, 1, [&](const std::u16string& c, const IntTuple& o) {
            if (o.empty())
                return Item::Fault;
            CharData& glyph = layer->MakeCharData(c[0]);
            glyph.offsetX = o[0];
            glyph.offsetY = o[1];
            return Item::Done;
        });
    }

    static bool LayerSetKerningPairs(FontData& d, ListDataElement& v)
    {
        FontLayer* layer = Layer(d, v.elements[1].get());
        std::vector<std::u16string> pairs;
        std::vector<int> values;
        if (!layer)
            return false;
        if (!d.DataToStringVector(v.elements[2].get(), pairs) || !d.DataToIntVector(v.elements[3].get(), values))
            return BadType(d);
        // Each pair is two UTF-16 units: the first picks the glyph that holds the entry, the
        // second is the key within it.
        return PerCharacter(d, pairs, values, 2, [&](const std::u16string& pair, int value) {
            // Kerning belongs to glyphs already described; a first character
            // without a page ends the list.
            FontLayer::Page& page = layer->pages[pair[0] / FontLayer::kPageSize];
            if (!page)
                return Item::StopSuccess;
            // Kerning is a signed byte, so only the low eight bits count: -3 stays -3, while 255
            // becomes -1 and 200 becomes -56.
            page[pair[0] % FontLayer::kPageSize].kerning[pair[1]] = int8_t(uint8_t(value & 0xFF));
            return Item::Done;
        });
    }
};

// Names must be upper case, because HandleCommand compares them with the upper-cased command.
// Matches are exact, so the order of rows does not matter, but each count must cover the highest
// index its handler reads.
const FontCommands::Command FontCommands::kCommands[] = {
    {u"DEFINE", 3, &Define},
    {u"CREATEHORZSPANRECTLIST", 4, &CreateHorzSpanRectList},
    {u"SETDEFAULTPOINTSIZE", 2, &SetDefaultPointSize},
    {u"SETCHARMAP", 3, &SetCharMap},
    {u"CREATELAYER", 2, &CreateLayer},
    {u"CREATELAYERFROM", 3, &CreateLayerFrom},
    {u"LAYERREQUIRETAGS", 3, &LayerTags<&FontLayer::requiredTags>},
    {u"LAYEREXCLUDETAGS", 3, &LayerTags<&FontLayer::excludedTags>},
    {u"LAYERPOINTRANGE", 4, &LayerPointRange},
    {u"LAYERSETPOINTSIZE", 3, &LayerInt<&FontLayer::pointSize>},
    {u"LAYERSETIMAGE", 3, &LayerSetImage},
    {u"LAYERSETDRAWMODE", 3, &LayerSetDrawMode},
    {u"LAYERSETCOLORMULT", 3, &LayerColor<&FontLayer::colorMult>},
    {u"LAYERSETCOLORADD", 3, &LayerColor<&FontLayer::colorAdd>},
    {u"LAYERSETASCENT", 3, &LayerInt<&FontLayer::ascent>},
    {u"LAYERSETASCENTPADDING", 3, &LayerInt<&FontLayer::ascentPadding>},
    {u"LAYERSETLINESPACINGOFFSET", 3, &LayerInt<&FontLayer::lineSpacingOffset>},
    {u"LAYERSETOFFSET", 3, &LayerSetOffset},
    {u"LAYERSETCHARWIDTHS", 4, &LayerSetCharWidths},
    {u"LAYERSETSPACING", 3, &LayerInt<&FontLayer::spacing>},
    {u"LAYERSETIMAGEMAP", 4, &LayerSetImageMap},
    {u"LAYERSETCHAROFFSETS", 4, &LayerSetCharOffsets},
    {u"LAYERSETKERNINGPAIRS", 4, &LayerSetKerningPairs},
    {u"LAYERSETBASEORDER", 3, &LayerInt<&FontLayer::baseOrder>},
    {u"LAYERSETCHARORDERS", 4, &LayerSetCharOrders},
};

bool FontData::HandleCommand(ListDataElement& values)
{
    // An empty list and a list in the name's place both give null here and are reported as unknown
    // commands.
    const std::u16string* name = FontCommands::Text(values.elements.empty() ? nullptr : values.elements[0].get());
    if (!name)
        return Error(u"Unknown Command");
    const std::u16string upper = ToUpperW(*name);
    for (const FontCommands::Command& command : FontCommands::kCommands) {
        if (upper != command.name)
            continue;
        // Names are unique in the table, so a wrong count fails at once and no further row is
        // tried.
        if (values.elements.size() != command.elements)
            return Error(u"Invalid Number of Parameters");
        return command.run(*this, values);
    }
    return Error(u"Unknown Command");
}

} // namespace Vivra
