// The scene target on stage 0 copied as it is; the pipeline draws it added onto the glow target
// with the alpha test on, so only the scene's pixels whose alpha marks them glowing add their
// colour to the glow.
void MainPS() // #>ps_2_0<#
{
    oC0 = texture(s0, vT0.xy);
}
