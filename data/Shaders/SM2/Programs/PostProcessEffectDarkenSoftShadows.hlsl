// Soft shadows into the pipeline's second target: the scene on stage 0 loses its diffuse share c0
// by the blurred mask's alpha on stage 1.
void MainPS() // #>ps_2_0<#
{
    vec3 scene = texture(s0, vT0.xy).rgb;
    float shadow = texture(s1, vT0.xy).a;
    oC0 = vec4(scene * (vec3(1.0) - pc[0].rgb * shadow), 1.0);
}
