#version 450
// Scene vertex program. The game's matrices are OpenGL-style (depth -w..w); Vulkan clips depth
// to 0..w, so it is remapped here and nothing near the camera is cut away.

layout(push_constant) uniform DrawConstants
{
    mat4 mvp;
    vec4 modelRows[3]; // upper three rows of the affine model matrix
    vec4 color;
} draw;

layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec3 inColor;

layout(location = 0) out vec3 outWorldNormal;
layout(location = 1) out vec3 outColor;
layout(location = 2) out vec3 outWorldPosition;

void main()
{
    vec4 position = vec4(inPosition, 1.0);
    gl_Position = draw.mvp * position;
    gl_Position.z = (gl_Position.z + gl_Position.w) * 0.5;

    outWorldPosition = vec3(dot(draw.modelRows[0], position), dot(draw.modelRows[1], position),
                            dot(draw.modelRows[2], position));

    // Normals go through the inverse transpose of the upper 3 x 3, so non-uniform scales keep
    // them perpendicular: its columns are the cross products of the matrix's columns, over the
    // determinant (only the sign of which matters before normalising).
    vec3 c0 = vec3(draw.modelRows[0].x, draw.modelRows[1].x, draw.modelRows[2].x);
    vec3 c1 = vec3(draw.modelRows[0].y, draw.modelRows[1].y, draw.modelRows[2].y);
    vec3 c2 = vec3(draw.modelRows[0].z, draw.modelRows[1].z, draw.modelRows[2].z);
    float handedness = dot(c0, cross(c1, c2)) < 0.0 ? -1.0 : 1.0;
    mat3 normalMatrix = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1)) * handedness;
    outWorldNormal = normalMatrix * inNormal; // stays zero for a vertex without a normal

    outColor = inColor;
}
