/* A Firebird client of the 2.5 line as the loader sees it: the old C
 * interface (isc_*) and no fb_get_master_interface, which the database
 * layer needs. The tests build it as an ERP's fbclient.dll (64-bit, and with
 * the i686 compiler, 32-bit) and, on Linux, as libfbclient.so.2. */
#ifdef _WIN32
#define EXPORTAR __declspec(dllexport)
#else
#define EXPORTAR
#endif

EXPORTAR long isc_attach_database(long* status, short tamanho, const char* nome, void** banco, short dpb,
                                  const char* parametros) {
    (void)tamanho, (void)nome, (void)banco, (void)dpb, (void)parametros;
    return status ? *status : 0;
}

EXPORTAR void isc_get_client_version(char* versao) {
    const char texto[] = "WI-V2.5.9.27139 Firebird 2.5";
    for (unsigned i = 0; i < sizeof texto; ++i) versao[i] = texto[i];
}
