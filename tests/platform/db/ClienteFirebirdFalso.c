/* A Firebird client as the loader sees it: fb_get_master_interface and the
 * version text. It serves no connection; the loader's Windows tests put it
 * where the program's own fbclient.dll would be. */
__declspec(dllexport) void* fb_get_master_interface(void) {
    return 0;
}

__declspec(dllexport) void isc_get_client_version(char* versao) {
    const char texto[] = "WI-V3.0.11.33703 Firebird 3.0";
    for (unsigned i = 0; i < sizeof texto; ++i) versao[i] = texto[i];
}
