#pragma once
// The gears mini-game: loose gears dragged onto axis points; the start gear
// turns and its rotation passes along every chain of meshing gears. Solved
// when a chain of gears joins the start point and the finish point.
#include "gears/Gear.h"
#include "gears/GearsSettings.h"
#include "nelvo/brisko/mini_game.h"

#include <memory>
#include <string>
#include <vector>

namespace nelvo::gears {

class Gears : public brisko::MiniGameBase {
public:
    Gears();
    ~Gears() override;

    void create(const std::shared_ptr<brisko::MiniGameSettingsBase>& settings) override;
    void destroy() override;
    void draw(Vivra::Graphics* graphics) override;
    void on_select_press() override;
    void on_select_release() override;
    void on_context_press() override {}
    void on_context_release() override {}
    bool is_complete() override;
    void on_update(float dt) override;

    // The mouse relative to the screen, from the settings' callback.
    math::Point2<int> mouse_position() const;
    // The point holding gear (Attaching or Attached), or -1.
    int point_of(const Gear& gear) const;
    // Free gears first, the last drawn first; none: null.
    std::shared_ptr<Gear> gear_under_mouse() const;

    // Meshing and the layout rules.
    bool gears_mesh(int type_a, int type_b, const math::Point2<float>& pa, const math::Point2<float>& pb) const;
    bool points_mesh(int i, int j, bool attached_only) const;
    std::vector<int> neighbour_points(int i, bool attached_only) const;
    std::vector<std::shared_ptr<Gear>> neighbours(const Gear& gear, bool attached_only) const;
    bool connected(int from, int to, bool attached_only) const;
    bool is_driven(const Gear& gear) const;
    int nearest_free_point(const Gear& gear) const;
    int find_attach_point(const Gear& gear) const;

    // The designer's edit mode (0 play, 1 edit), the tooth outlines and the
    // points file.
    void set_mode(int mode);
    int mode() const;
    void toggle_geometry();
    bool geometry_shown() const;
    // A relative name is written in the per-user data folder.
    void write_points(const std::string& file_name) const;

    GearsSettings& settings();
    const GearsSettings& settings() const;
    std::vector<AxisPoint>& points();
    const std::vector<AxisPoint>& points() const;
    // The start gear, the finish gear, then the loose gears in column order.
    const std::vector<std::shared_ptr<Gear>>& gears() const;
    int start_point() const;

    // An image of the content through the skin's loader; null when missing
    // or when there is no skin.
    static std::shared_ptr<Vivra::Image> load_image(const std::string& path, bool no_cache);
    // The shadow of a type whose shadow picture is missing: a translucent
    // black disc of its tip radius.
    std::shared_ptr<Vivra::Image> shadow_disc(int type);

private:
    void set_start_point(int point);
    struct Impl_;

    void lay_out_column();
    void check_ends() const;
    void remove_free_points();
    void add_point_for_held_gear();

    std::unique_ptr<Impl_> m_impl;
};

} // namespace nelvo::gears
