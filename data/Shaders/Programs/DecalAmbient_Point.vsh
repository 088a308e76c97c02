// Decals, point light, ambient terms.
// c1-c4 the transposed view x projection, c5 the light (directional: the direction towards it;
// point and spot: its position, c6 its range and cone), c7 the light's in-scattered colour, c8 the
// eye, c9 the vertex colour, c11-c12 the scattering constants.
// The vertex: position, normal, texture coordinate.
void main() {
    vec4 world = vec4(aPosition0.xyz, 1.0);
    vec3 normal = normalize(aNormal0.xyz);
    oPos = vec4(dot(world, vc[1]), dot(world, vc[2]), dot(world, vc[3]), dot(world, vc[4]));
    vT0 = aTexCoord0;
    vT1 = vec4(vc[5].xyz - world.xyz, 0.0);  // towards the light, unnormalised
    vT2 = vec4(normal, 0.0);
    vT3 = vec4(vc[8].xyz - world.xyz, 0.0);  // towards the eye
    vT4 = world;
    vD0 = vc[9];
    // In-scattered light along the ray to the eye: the light's colour (c7) times the share of
    // the scattering coefficients (c11, c12) over the extinction 1 - exp(-distance / c12.w).
    float dist = length(vc[8].xyz - world.xyz);
    float extinction = vc[12].w > 0.0 ? exp(-dist / vc[12].w) : 1.0;
    vD1 = vec4(vc[7].rgb * (vc[11].rgb + vc[12].rgb) * vc[12].w * (1.0 - extinction), 0.0);
}
