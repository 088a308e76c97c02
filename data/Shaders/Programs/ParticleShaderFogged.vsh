// Particles as camera-facing quads, fogged.
// c0 = (0.5, 0, 1, 2), c1-c4 the transposed view-projection, c20-c22 the billboard axes (right, up,
// towards the eye), c28-c30 the view matrix's first three rows, c8 the eye, c9 = (0, 0, 0, 1),
// c5 and c7 the main light (direction towards it, in-scattered colour), c11-c12 the scattering.
// c13 the batch's light term (L, L, L, alpha) that the unlit type sets; a negative w means none:
// the vertex colour alone. c14 a lit type's point light (place, 1 / (2 x radius)).
// The vertex: the centre (or a line's or quad's corner), the colour, the texture coordinate, a
// billboard corner's offset from the centre, and its rotation as (sine, minus cosine).
void main() {
    vec2 corner = aTexCoord1.xy;
    float sn = aTexCoord2.x, cs = -aTexCoord2.y;
    vec2 r = vec2(corner.x * cs - corner.y * sn, corner.x * sn + corner.y * cs);
    vec4 world = vec4(aPosition0.xyz + r.x * vc[20].xyz + r.y * vc[21].xyz, vc[0].z);
    oPos = vec4(dot(world, vc[1]), dot(world, vc[2]), dot(world, vc[3]), dot(world, vc[4]));
    vT0 = aTexCoord0;
    vD0 = aColor0 + vc[9] - vec4(0.0, 0.0, 0.0, 1.0);
    if (vc[13].w >= 0.0) vD0 = clamp(vD0 * vc[13], 0.0, 1.0);
    // Fog: the depth along the view (the view's third column) fades the colour into the in-scattered light.
    vec3 forward = vec3(vc[28].z, vc[29].z, vc[30].z);
    float depth = max(dot(world.xyz - vc[8].xyz, forward), 0.0);
    float extinction = vc[12].w > 0.0 ? exp(-depth / vc[12].w) : 1.0;
    vec3 inscatter = vc[7].rgb * (vc[11].rgb + vc[12].rgb) * vc[12].w;
    vD0.rgb = vD0.rgb * extinction + inscatter * (1.0 - extinction);
    vD1 = vec4(0.0);
    // The place in a lit type's falloff volume: the offset from its point light (c14.xyz) scaled
    // by 1 / (2 x radius) (c14.w) about the centre, so the light's radius is the volume's edge;
    // interpolated across the quad, each pixel reads the falloff at its own place. Without a
    // light (w 0) the centre: full strength.
    vT2 = vc[14].w > 0.0 ? vec4((world.xyz - vc[14].xyz) * vc[14].w + 0.5, 1.0) : vec4(0.5, 0.5, 0.5, 1.0);
}
