/* A DLL that has the client's first function and none of the others: the
 * loader's tests build it twice, for 64-bit Windows (a client that lacks
 * functions) and with the i686 compiler (a client of 32 bits, as older
 * ERPs ship). */
#ifdef _WIN32
__declspec(dllexport)
#endif
void* mysql_init(void* mysql) {
    return mysql;
}
