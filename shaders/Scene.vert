#version 450
// Scene vertex program. The game's matrices are OpenGL-style (depth -w..w); Vulkan clips depth
// to 0..w, so it is remapped here and nothing near the camera is cut away.
// Each draw's own data comes in per instance, so one instanced draw can stand for many draws.

layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec3 inColor;

// One instance record: the columns of projection x view x model, the upper three rows of the
// affine model matrix, and the tint.
layout(location = 3) in vec4 inMvp0;
layout(location = 4) in vec4 inMvp1;
layout(location = 5) in vec4 inMvp2;
layout(location = 6) in vec4 inMvp3;
layout(location = 7) in vec4 inModelRow0;
layout(location = 8) in vec4 inModelRow1;
layout(location = 9) in vec4 inModelRow2;
layout(location = 10) in vec4 inTint;

layout(location = 0) out vec3 outWorldNormal;
layout(location = 1) out vec3 outColor;
layout(location = 2) out vec3 outWorldPosition;
layout(location = 3) flat out vec4 outTint;

void main()
{
    vec4 position = vec4(inPosition, 1.0);
    gl_Position = mat4(inMvp0, inMvp1, inMvp2, inMvp3) * position;
    gl_Position.z = (gl_Position.z + gl_Position.w) * 0.5;

    outWorldPosition = vec3(dot(inModelRow0, position), dot(inModelRow1, position),
                            dot(inModelRow2, position));

    // Normals go through the inverse transpose of the upper 3 x 3, so non-uniform scales keep
    // them perpendicular: its columns are the cross products of the matrix's columns, over the
    // determinant (only the sign of which matters before normalising).
    vec3 c0 = vec3(inModelRow0.x, inModelRow1.x, inModelRow2.x);
    vec3 c1 = vec3(inModelRow0.y, inModelRow1.y, inModelRow2.y);
    vec3 c2 = vec3(inModelRow0.z, inModelRow1.z, inModelRow2.z);
    float handedness = dot(c0, cross(c1, c2)) < 0.0 ? -1.0 : 1.0;
    mat3 normalMatrix = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1)) * handedness;
    outWorldNormal = normalMatrix * inNormal; // stays zero for a vertex without a normal

    outColor = inColor;
    outTint = inTint;
}
