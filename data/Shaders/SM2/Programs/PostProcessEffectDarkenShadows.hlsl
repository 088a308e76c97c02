// A shadowed pixel written into the pipeline's second target: the scene on stage 0 scaled by the
// ambient share c3.
void MainPS() // #>ps_2_0<#
{
    oC0 = vec4(texture(s0, vT0.xy).rgb * pc[3].rgb, 1.0);
}
