// The compiler's renderer over the shared NDispData and the dial renderers.
// Each call holds the renderer's lock from setting its state until the
// frames are copied out, so a render on another thread cannot interleave.
#pragma once

#include "display/pipeline/RegionRenderer.h"

#include "display/dials/DialCommon.h"
#include "display/render/NDispData.h"

class NkqRegion;

namespace pipeline {

// The region as the page renderers see it; colours from its screen.
display::RenderRegion RenderRegionOf(const NkqRegion& region);
bool IsTwoColorScreen(const NkqRegion& region);

class DispDataRenderer : public IRegionRenderer {
public:
    explicit DispDataRenderer(display::NDispData& disp, dials::Clock clock = dials::SystemClock);

    QByteArray Text(const NkqRegion& region, std::uint64_t room) override;
    ItemFrames Item(const NkqRegion& region, int index, std::uint64_t room) override;
    QByteArray ClockDial(const NkqRegion& region) override;
    QByteArray CountDownBackground(const NkqRegion& region) override;
    QByteArray TemperatureBackground(const NkqRegion& region) override;

private:
    display::NDispData& disp_;
    dials::Clock clock_;
};

} // namespace pipeline
