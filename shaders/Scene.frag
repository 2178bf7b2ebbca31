#version 450
// Scene pixel program: one directional light from above and slightly in front, a sky/ground
// ambient term, times the vertex colour, times the draw's tint. Tuned for the game's camera,
// high above the map looking down: tops read brightest, faces towards the viewer next.

layout(location = 0) in vec3 inWorldNormal;
layout(location = 1) in vec3 inColor;
layout(location = 2) in vec3 inWorldPosition;
layout(location = 3) flat in vec4 inTint;

layout(location = 0) out vec4 outColor;

const vec3 kTowardsLight = normalize(vec3(-0.35, 1.0, 0.55));
const vec3 kLightColor = vec3(1.0, 0.97, 0.9) * 0.6;
const vec3 kSkyAmbient = vec3(0.38, 0.38, 0.42);
const vec3 kGroundAmbient = vec3(0.2, 0.2, 0.26);

void main()
{
    vec3 normal = inWorldNormal;
    if (dot(normal, normal) < 1e-12)
    {
        // A model without normals is lit flat, by the face's own normal. With the flipped
        // viewport, framebuffer y runs down the screen, so this cross product faces the viewer.
        normal = cross(dFdy(inWorldPosition), dFdx(inWorldPosition));
    }
    normal = normalize(normal);

    float diffuse = max(dot(normal, kTowardsLight), 0.0);
    vec3 ambient = mix(kGroundAmbient, kSkyAmbient, 0.5 + 0.5 * normal.y);
    vec3 lit = ambient + kLightColor * diffuse;
    outColor = vec4(lit * inColor * inTint.rgb, inTint.a);
}
