#version 450
// A page's red channel is the glyph's coverage G, its green the outline's O (0 in a page of one
// channel, whose image reads green as zero); "no page" is a texel of G = 1, O = 0. The glyph lies
// over its outline, and the result is premultiplied for ONE, ONE_MINUS_SRC_ALPHA blending: the
// colour the OpenGL path's straight alpha and SRC_ALPHA blending give.
layout(set = 0, binding = 0) uniform sampler2D page;

layout(location = 0) in vec2 vTexCoord;
layout(location = 1) in vec4 vColor;
layout(location = 2) in float vOutlineGrey;

layout(location = 0) out vec4 fragColor;

void main() {
    vec2 coverage = texture(page, vTexCoord).rg;
    float outline = coverage.g * (1.0 - coverage.r);
    vec3 colour = coverage.r * vColor.rgb + outline * vec3(vOutlineGrey);
    fragColor = vColor.a * vec4(colour, coverage.r + outline);
}
