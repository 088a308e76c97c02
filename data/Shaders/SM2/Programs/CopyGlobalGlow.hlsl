// The bright parts of the scene target on stage 0: the floating-point target holds light above 1,
// and what a pixel holds above 1 is what it adds to the glow. The alpha is the scene's alpha where
// the pixel is brighter than 1 and 0 elsewhere, so that under the pipeline's alpha test, above 0,
// a surface lit within the picture's range adds nothing to the glow.
void MainPS() // #>ps_2_0<#
{
    vec4 scene = texture(s0, vT0.xy);
    float over = max(max(scene.r, max(scene.g, scene.b)) - 1.0, 0.0);
    oC0 = vec4(max(scene.rgb - vec3(1.0), vec3(0.0)), scene.a * clamp(over * 64.0, 0.0, 1.0));
}
