// The scene on stage 0 darkened where the shadow atlas on stage 1 has shadow: its alpha is the
// share of the light that reaches the pixel, the rest keeping the ambient share c3.
void MainPS() // #>ps_2_0<#
{
    float lit = texture(s1, vT0.xy).a;
    oC0 = vec4(texture(s0, vT0.xy).rgb * mix(pc[3].rgb, vec3(1.0), lit), 1.0);
}
