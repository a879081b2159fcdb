#version 450
// The area's pixels (origin bottom left, y up) onto Vulkan's clip space (y down).
layout(push_constant) uniform Area {
    vec2 size;
} area;

layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aTexCoord;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aOutlineGrey;

layout(location = 0) out vec2 vTexCoord;
layout(location = 1) out vec4 vColor;
layout(location = 2) out float vOutlineGrey;

// Vulkan's top-left rule runs down the framebuffer, OpenGL's window y up: an edge lying exactly on
// a row of pixel centres (a line's side at y = k + 0.5) would light the row above the one OpenGL
// lights. A 1/256 pixel nudge down puts every such edge just below its centres, where OpenGL
// resolves it; nothing else moves by a visible amount.
const float kTieNudge = 1.0 / 256.0;

void main() {
    vTexCoord = aTexCoord;
    vColor = aColor;
    vOutlineGrey = aOutlineGrey;
    float y = aPosition.y - kTieNudge;
    gl_Position = vec4(2.0 * aPosition.x / area.size.x - 1.0, 1.0 - 2.0 * y / area.size.y, 0.0, 1.0);
}
