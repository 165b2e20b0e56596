/* A DLL that imports mysql_init from varelo_cliente_incompleto.dll: the
 * loader's test copies it alone into a folder, where Windows cannot find
 * the DLL it depends on. */
__declspec(dllimport) void* mysql_init(void* mysql);

__declspec(dllexport) void* mysql_options(void* mysql) {
    return mysql_init(mysql);
}
