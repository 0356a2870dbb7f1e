/*
 * The FreeType modules the browser build links: TrueType fonts (the game draws DejaVu) and the
 * renderers SDL_ttf uses. scripts/build-web points FT_CONFIG_MODULES_H here; every other driver
 * (Type 1, CFF, CID, PFR, Type 42, Windows FNT, PCF, BDF, the SDF and SVG renderers) stays out of
 * the download.
 */
FT_USE_MODULE(FT_Module_Class, autofit_module_class)
FT_USE_MODULE(FT_Driver_ClassRec, tt_driver_class)
FT_USE_MODULE(FT_Module_Class, psnames_module_class)
FT_USE_MODULE(FT_Module_Class, sfnt_module_class)
FT_USE_MODULE(FT_Renderer_Class, ft_smooth_renderer_class)
FT_USE_MODULE(FT_Renderer_Class, ft_raster1_renderer_class)
