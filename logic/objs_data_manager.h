#pragma once
// The object descriptions of the whole run and the queries over them. The
// descriptions reader fills one container at start-up; the game, the
// choosers, the tasks lists and the scene view share it and ask through a
// handle:
//
//     ObjsDataManager descriptions(data);
//     for (const auto& obj : descriptions.find_by_keys(keys, true, true)) ...
#include "logic/obj_data.h"
#include "logic/presentation_data.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace nelvo::brannoc::logic {

class ObjsDataManager {
public:
    using ObjDataPtr = std::shared_ptr<ObjData>;
    using ObjDataList = std::vector<ObjDataPtr>;

    // The container. Maps are ordered by the bytes of their keys, and so is
    // every list a query gives.
    struct Data {
        std::map<std::string, ObjDataPtr> objects;
        std::map<std::string, std::shared_ptr<PresentationData>> presentations;
        std::map<std::string, std::shared_ptr<ShadowData>> shadows;
        // Whether a picture of that type exists for a presentation; installed
        // by whoever loads the pictures.
        std::function<bool(const std::string& name, ImageType type)> image_check;
    };

    // A cheap handle: it only keeps the shared pointer.
    explicit ObjsDataManager(std::shared_ptr<Data> data) : m_data(std::move(data)) {}

    const std::shared_ptr<Data>& data() const { return m_data; }

    bool obj_exist(const std::string& name) const;
    bool presentation_exist(const std::string& name) const;
    bool shadow_exist(const std::string& name) const;

    // Empty for a name the container does not know: callers that hold a name
    // from data test the pointer.
    ObjDataPtr obj_data(const std::string& name) const;
    std::shared_ptr<PresentationData> presentation_data(const std::string& name) const;
    std::shared_ptr<ShadowData> shadow_data(const std::string& name) const;

    // The filters: only_randomable skips descriptions that are not
    // randomable, no_items skips items. A skipped description is not tested.
    ObjDataList find_by_keys(const KeySet& keys, bool only_randomable, bool no_items) const;
    // Descriptions whose main presentation has that title key.
    ObjDataList find_by_title(const std::string& title_key, bool only_randomable,
                              bool no_items) const;
    // Descriptions whose main presentation is that one.
    ObjDataList find_by_presentation(const std::string& name, bool only_randomable,
                                     bool no_items) const;
    ObjDataList find_by_group(const std::string& group) const;
    ObjDataList find_by_kind(std::uint32_t kind) const;
    std::set<std::string> groups() const;
    std::vector<std::string> shadow_names() const;

    // The installed image check's answer; false while none is installed.
    bool image_exists(const std::string& name, ImageType type) const;

private:
    template <class Test>
    ObjDataList find_filtered(bool only_randomable, bool no_items, Test test) const;

    std::shared_ptr<Data> m_data;
};

} // namespace nelvo::brannoc::logic
