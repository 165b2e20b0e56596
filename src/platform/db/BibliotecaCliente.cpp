#include "platform/db/BibliotecaCliente.h"

#include "platform/Paths.h"
#include "platform/db/Erros.h"

#include <firebird/Interface.h>
#include <mysql.h>

#include <atomic>
#include <mutex>

#ifdef _WIN32
#include "platform/Windows.h"

#include <cstring>
#include <fstream>
#else
#include <dlfcn.h>
#include <link.h>
#endif

namespace varelo::db {

namespace {

// A path as the program's own (UTF-8) text: on Windows path::string() would
// give the ANSI code page, and a folder with accents would come out wrong.
std::string Texto(const std::filesystem::path& caminho) {
    const std::u8string u = caminho.u8string();
    return std::string(u.begin(), u.end());
}

std::atomic<TAvisoDeCarga> AvisoDeCarga{nullptr};

#ifdef _WIN32
// The machine a PE image was built for (IMAGE_FILE_MACHINE_*), from its
// header; 0 when the file is no PE image.
unsigned MaquinaDoArquivo(const std::filesystem::path& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    unsigned char dos[64] = {};
    if (!f.read(reinterpret_cast<char*>(dos), sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return 0;
    const unsigned long pe =
        dos[0x3C] | (dos[0x3D] << 8) | (dos[0x3E] << 16) | (static_cast<unsigned long>(dos[0x3F]) << 24);
    unsigned char assinatura[6] = {};
    if (!f.seekg(static_cast<std::streamoff>(pe)) || !f.read(reinterpret_cast<char*>(assinatura), sizeof assinatura) ||
        std::memcmp(assinatura, "PE\0\0", 4) != 0)
        return 0;
    return static_cast<unsigned>(assinatura[4] | (assinatura[5] << 8));
}

// Why Windows did not load a candidate, in the technician's terms where the
// system's own words would mislead (error 126 both for a missing file and
// for a missing dependency of a file that is there).
std::string MotivoDaFalha(const std::filesystem::path& candidato, DWORD erro) {
    if (candidato.is_absolute()) {
        std::error_code e;
        if (!std::filesystem::exists(candidato, e)) return "arquivo não encontrado";
        const unsigned maquina = MaquinaDoArquivo(candidato);
        if (maquina == IMAGE_FILE_MACHINE_I386)
            return "é uma DLL de 32 bits; o Varelo é de 64 bits e precisa da DLL de 64 bits";
        if (maquina != 0 && maquina != IMAGE_FILE_MACHINE_AMD64)
            return "é uma DLL de outra arquitetura; o Varelo precisa da DLL de 64 bits (x64)";
        if (erro == ERROR_MOD_NOT_FOUND)
            return "uma DLL de que ela depende não foi encontrada: " + windows::MensagemDoSistema(erro);
    }
    return windows::MensagemDoSistema(erro);
}

void* Abrir(const std::filesystem::path& candidato, std::string& motivo) {
    // The DLL's own dependencies are looked for beside it, in its folder.
    HMODULE h = LoadLibraryExW(candidato.wstring().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!h) motivo = MotivoDaFalha(candidato, GetLastError());
    return reinterpret_cast<void*>(h);
}
void Fechar(void* h) { FreeLibrary(static_cast<HMODULE>(h)); }
void* Simbolo(void* h, const char* nome) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(h), nome));
}
std::string CaminhoCarregado(void* h, const std::filesystem::path& candidato) {
    std::wstring caminho(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(static_cast<HMODULE>(h), caminho.data(), static_cast<DWORD>(caminho.size()));
        if (n == 0) return Texto(candidato);
        if (n < caminho.size()) {
            caminho.resize(n);
            return Texto(std::filesystem::path(caminho));
        }
        caminho.resize(caminho.size() * 2);
    }
}
#else
void* Abrir(const std::filesystem::path& candidato, std::string& motivo) {
    void* h = dlopen(candidato.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = dlerror();
        motivo = e ? e : "dlopen falhou";
    }
    return h;
}
void Fechar(void* h) { dlclose(h); }
void* Simbolo(void* h, const char* nome) { return dlsym(h, nome); }
std::string CaminhoCarregado(void* h, const std::filesystem::path& candidato) {
    // A soname is found by the system's loader: the file it chose.
    link_map* mapa = nullptr;
    if (dlinfo(h, RTLD_DI_LINKMAP, &mapa) == 0 && mapa && mapa->l_name && *mapa->l_name) return mapa->l_name;
    return candidato.string();
}
#endif

}  // namespace

TBibliotecaCliente::TBibliotecaCliente(const std::vector<std::filesystem::path>& ACandidatos,
                                       const std::string& ADescricao, const std::vector<const char*>& AFuncoes) {
    std::string motivos;
    for (const auto& c : ACandidatos) {
        std::string motivo;
        void* h = Abrir(c, motivo);
        for (const char* funcao : AFuncoes) {
            if (h && !Simbolo(h, funcao)) {
                motivo = std::string("não tem a função ") + funcao;
                Fechar(h);
                h = nullptr;
            }
        }
        if (h) {
            FHandle = h;
            FArquivo = Texto(c);
            FCaminho = CaminhoCarregado(h, c);
            FPreteridas = motivos;
            return;
        }
        if (!motivos.empty()) motivos += "; ";
        motivos += Texto(c) + " (" + motivo + ")";
    }
    throw EFDException("A biblioteca cliente do " + ADescricao + " não pôde ser carregada: " + motivos);
}

void* TBibliotecaCliente::Funcao(const char* ANome) const {
    void* f = Simbolo(FHandle, ANome);
    if (!f)
        throw EFDException(std::string("A função ") + ANome + " não foi encontrada na biblioteca cliente " + FArquivo);
    return f;
}

#ifdef _WIN32
namespace {
// The ERP's DLL first, then the program's own where it is another file (a
// program installed in the ERP's folder would try the same file twice).
std::vector<std::filesystem::path> ComADoPrograma(std::vector<std::filesystem::path> r, const char* nome) {
    const std::filesystem::path programa = CaminhoExecutavel().parent_path() / nome;
    if (!CaminhoExecutavel().empty() && _wcsicmp(programa.lexically_normal().c_str(), r.back().c_str()) != 0)
        r.push_back(programa);
    return r;
}
}  // namespace
#endif

std::vector<std::filesystem::path> CandidatosMariaDB() {
#ifdef _WIN32
    // The ERP ships one of the two names, depending on its version; the
    // program's own DLL serves where the ERP has none, or only a 32-bit one.
    return ComADoPrograma({PastaErp() / "libmySQL.dll", PastaErp() / "libmariadb.dll"}, "libmariadb.dll");
#else
    return {"libmariadb.so.3"};
#endif
}

std::vector<std::filesystem::path> CandidatosFirebird() {
#ifdef _WIN32
    // As above: the ERP's client (which may be 32-bit, or a Firebird 2.5 one
    // without the interface the layer uses), then the program's.
    return ComADoPrograma({PastaErp() / "fbclient.dll"}, "fbclient.dll");
#else
    return {"libfbclient.so.2"};
#endif
}

void DefinirAvisoDeCarga(TAvisoDeCarga AAviso) { AvisoDeCarga.store(AAviso); }

namespace {

// Every function of the MariaDB Connector/C that the layer calls, resolved at
// once so that a library without one of them is refused when the connection
// opens, not in the middle of an update.
// clang-format lays this list out differently on every run: kept by hand.
// clang-format off
#define VARELO_FUNCOES_MARIADB(X)                                                                       \
    X(mysql_init) X(mysql_options) X(mysql_real_connect) X(mysql_close) X(mysql_error) X(mysql_errno)    \
    X(mysql_sqlstate) X(mysql_ping) X(mysql_query) X(mysql_store_result) X(mysql_free_result)            \
    X(mysql_num_fields) X(mysql_fetch_row) X(mysql_fetch_fields) X(mysql_commit) X(mysql_rollback)       \
    X(mysql_stmt_init)                                                                                   \
    X(mysql_stmt_prepare) X(mysql_stmt_param_count) X(mysql_stmt_bind_param) X(mysql_stmt_execute)       \
    X(mysql_stmt_attr_set) X(mysql_stmt_result_metadata) X(mysql_stmt_bind_result)                       \
    X(mysql_stmt_store_result) X(mysql_stmt_fetch) X(mysql_stmt_fetch_column) X(mysql_stmt_free_result)  \
    X(mysql_stmt_affected_rows) X(mysql_stmt_close) X(mysql_stmt_error) X(mysql_stmt_errno)              \
    X(mysql_stmt_sqlstate) X(mariadb_get_infov)
// clang-format on

struct TFuncoesMariaDB {
#define VARELO_CAMPO(nome) decltype(&::nome) nome = nullptr;
    VARELO_FUNCOES_MARIADB(VARELO_CAMPO)
#undef VARELO_CAMPO
};

struct TFuncoesFirebird {
    decltype(&Firebird::fb_get_master_interface) fb_get_master_interface = nullptr;
};

template <typename F>
F Resolver(const TBibliotecaCliente& b, const char* nome) {
    return reinterpret_cast<F>(b.Funcao(nome));
}

// Loaded once, then read without a lock on every call; a failed load is
// tried again at the next connection, so that an operator who copies the
// missing file need not restart.
template <typename T, typename Carregar>
const T& Carregado(std::atomic<const T*>& carregado, Carregar carregar) {
    if (const T* p = carregado.load(std::memory_order_acquire)) return *p;
    static std::mutex trava;
    std::lock_guard<std::mutex> g(trava);
    if (!carregado.load(std::memory_order_relaxed)) carregado.store(new T(carregar()), std::memory_order_release);
    return *carregado.load(std::memory_order_relaxed);
}

std::atomic<const TFuncoesMariaDB*> FuncoesMariaDB{nullptr};
std::atomic<const TFuncoesFirebird*> FuncoesFirebird{nullptr};
// The libraries that loaded, kept (and reachable) for the process's life, as
// the libraries are; set before their functions are published.
std::atomic<const TBibliotecaCliente*> BibliotecaMariaDB{nullptr};
std::atomic<const TBibliotecaCliente*> BibliotecaFirebird{nullptr};

// Tells the program which file was loaded, once.
void Avisar(const std::string& descricao, const TBibliotecaCliente& b) {
    const TAvisoDeCarga aviso = AvisoDeCarga.load();
    if (!aviso) return;
    std::string mensagem = "Biblioteca cliente do " + descricao + " carregada: " + b.Caminho();
    if (!b.Preteridas().empty()) mensagem += ". Não usadas: " + b.Preteridas();
    aviso(mensagem);
}

const TFuncoesMariaDB& ClienteMariaDB() {
    return Carregado(FuncoesMariaDB, [] {
        static const std::vector<const char*> nomes = {
#define VARELO_NOME(nome) #nome,
            VARELO_FUNCOES_MARIADB(VARELO_NOME)
#undef VARELO_NOME
        };
        const TBibliotecaCliente* biblioteca = new TBibliotecaCliente(CandidatosMariaDB(), "MariaDB/MySQL", nomes);
        BibliotecaMariaDB.store(biblioteca);
        TFuncoesMariaDB f;
#define VARELO_RESOLVER(nome) f.nome = Resolver<decltype(f.nome)>(*biblioteca, #nome);
        VARELO_FUNCOES_MARIADB(VARELO_RESOLVER)
#undef VARELO_RESOLVER
        Avisar("MariaDB/MySQL", *biblioteca);
        return f;
    });
}

const TFuncoesFirebird& ClienteFirebird() {
    return Carregado(FuncoesFirebird, [] {
        const TBibliotecaCliente* biblioteca =
            new TBibliotecaCliente(CandidatosFirebird(), "Firebird", {"fb_get_master_interface"});
        BibliotecaFirebird.store(biblioteca);
        TFuncoesFirebird f;
        f.fb_get_master_interface =
            Resolver<decltype(f.fb_get_master_interface)>(*biblioteca, "fb_get_master_interface");
        Avisar("Firebird", *biblioteca);
        return f;
    });
}

}  // namespace

void CarregarClienteMariaDB() { ClienteMariaDB(); }
void CarregarClienteFirebird() { ClienteFirebird(); }

namespace {

// A function the layer does not need, looked up only to describe the client.
void* FuncaoOpcional(const TBibliotecaCliente& b, const char* nome) {
    try {
        return b.Funcao(nome);
    } catch (const EFDException&) {
        return nullptr;
    }
}

TClienteCarregado Descrever(const TBibliotecaCliente& b) {
    TClienteCarregado r;
    r.Caminho = b.Caminho();
    r.Preteridas = b.Preteridas();
    // A library of another width is never loaded: it is the program's.
    r.Bits = static_cast<int>(sizeof(void*) * 8);
    return r;
}

}  // namespace

TClienteCarregado DescreverClienteMariaDB() {
    ClienteMariaDB();
    const TBibliotecaCliente& b = *BibliotecaMariaDB.load();
    TClienteCarregado r = Descrever(b);
    using TInfo = const char*(STDCALL*)();
    if (auto info = reinterpret_cast<TInfo>(FuncaoOpcional(b, "mysql_get_client_info")))
        if (const char* v = info()) r.Versao = v;
    return r;
}

TClienteCarregado DescreverClienteFirebird() {
    ClienteFirebird();
    const TBibliotecaCliente& b = *BibliotecaFirebird.load();
    TClienteCarregado r = Descrever(b);
    // "LI-V3.0.11.33703 Firebird 3.0": the build's full number, which the
    // OO interface's getClientVersion (major and minor only) lacks.
    using TVersao = void(ISC_EXPORT*)(char*);
    if (auto versao = reinterpret_cast<TVersao>(FuncaoOpcional(b, "isc_get_client_version"))) {
        char texto[256] = {};
        versao(texto);
        r.Versao = texto;
    }
    return r;
}

}  // namespace varelo::db

// The client functions the layer calls, defined here in place of the client
// library's own: each one forwards to the function of the library loaded at
// run time. The first call (mysql_init, fb_get_master_interface) is made
// where a connection opens, and raises there when the library is missing.
using varelo::db::ClienteFirebird;
using varelo::db::ClienteMariaDB;

extern "C" {

MYSQL* STDCALL mysql_init(MYSQL* mysql) { return ClienteMariaDB().mysql_init(mysql); }
int STDCALL mysql_options(MYSQL* mysql, enum mysql_option option, const void* arg) {
    return ClienteMariaDB().mysql_options(mysql, option, arg);
}
MYSQL* STDCALL mysql_real_connect(MYSQL* mysql, const char* host, const char* user, const char* passwd, const char* db,
                                  unsigned int port, const char* unix_socket, unsigned long clientflag) {
    return ClienteMariaDB().mysql_real_connect(mysql, host, user, passwd, db, port, unix_socket, clientflag);
}
void STDCALL mysql_close(MYSQL* sock) { ClienteMariaDB().mysql_close(sock); }
const char* STDCALL mysql_error(MYSQL* mysql) { return ClienteMariaDB().mysql_error(mysql); }
unsigned int STDCALL mysql_errno(MYSQL* mysql) { return ClienteMariaDB().mysql_errno(mysql); }
const char* STDCALL mysql_sqlstate(MYSQL* mysql) { return ClienteMariaDB().mysql_sqlstate(mysql); }
int STDCALL mysql_ping(MYSQL* mysql) { return ClienteMariaDB().mysql_ping(mysql); }
int STDCALL mysql_query(MYSQL* mysql, const char* q) { return ClienteMariaDB().mysql_query(mysql, q); }
MYSQL_RES* STDCALL mysql_store_result(MYSQL* mysql) { return ClienteMariaDB().mysql_store_result(mysql); }
void STDCALL mysql_free_result(MYSQL_RES* result) { ClienteMariaDB().mysql_free_result(result); }
unsigned int STDCALL mysql_num_fields(MYSQL_RES* res) { return ClienteMariaDB().mysql_num_fields(res); }
MYSQL_ROW STDCALL mysql_fetch_row(MYSQL_RES* result) { return ClienteMariaDB().mysql_fetch_row(result); }
MYSQL_FIELD* STDCALL mysql_fetch_fields(MYSQL_RES* res) { return ClienteMariaDB().mysql_fetch_fields(res); }
my_bool STDCALL mysql_commit(MYSQL* mysql) { return ClienteMariaDB().mysql_commit(mysql); }
my_bool STDCALL mysql_rollback(MYSQL* mysql) { return ClienteMariaDB().mysql_rollback(mysql); }
MYSQL_STMT* STDCALL mysql_stmt_init(MYSQL* mysql) { return ClienteMariaDB().mysql_stmt_init(mysql); }
int STDCALL mysql_stmt_prepare(MYSQL_STMT* stmt, const char* query, unsigned long length) {
    return ClienteMariaDB().mysql_stmt_prepare(stmt, query, length);
}
unsigned long STDCALL mysql_stmt_param_count(MYSQL_STMT* stmt) { return ClienteMariaDB().mysql_stmt_param_count(stmt); }
my_bool STDCALL mysql_stmt_bind_param(MYSQL_STMT* stmt, MYSQL_BIND* bnd) {
    return ClienteMariaDB().mysql_stmt_bind_param(stmt, bnd);
}
int STDCALL mysql_stmt_execute(MYSQL_STMT* stmt) { return ClienteMariaDB().mysql_stmt_execute(stmt); }
my_bool STDCALL mysql_stmt_attr_set(MYSQL_STMT* stmt, enum enum_stmt_attr_type attr_type, const void* attr) {
    return ClienteMariaDB().mysql_stmt_attr_set(stmt, attr_type, attr);
}
MYSQL_RES* STDCALL mysql_stmt_result_metadata(MYSQL_STMT* stmt) {
    return ClienteMariaDB().mysql_stmt_result_metadata(stmt);
}
my_bool STDCALL mysql_stmt_bind_result(MYSQL_STMT* stmt, MYSQL_BIND* bnd) {
    return ClienteMariaDB().mysql_stmt_bind_result(stmt, bnd);
}
int STDCALL mysql_stmt_store_result(MYSQL_STMT* stmt) { return ClienteMariaDB().mysql_stmt_store_result(stmt); }
int STDCALL mysql_stmt_fetch(MYSQL_STMT* stmt) { return ClienteMariaDB().mysql_stmt_fetch(stmt); }
int STDCALL mysql_stmt_fetch_column(MYSQL_STMT* stmt, MYSQL_BIND* bind_arg, unsigned int column, unsigned long offset) {
    return ClienteMariaDB().mysql_stmt_fetch_column(stmt, bind_arg, column, offset);
}
my_bool STDCALL mysql_stmt_free_result(MYSQL_STMT* stmt) { return ClienteMariaDB().mysql_stmt_free_result(stmt); }
unsigned long long STDCALL mysql_stmt_affected_rows(MYSQL_STMT* stmt) {
    return ClienteMariaDB().mysql_stmt_affected_rows(stmt);
}
my_bool STDCALL mysql_stmt_close(MYSQL_STMT* stmt) { return ClienteMariaDB().mysql_stmt_close(stmt); }
const char* STDCALL mysql_stmt_error(MYSQL_STMT* stmt) { return ClienteMariaDB().mysql_stmt_error(stmt); }
unsigned int STDCALL mysql_stmt_errno(MYSQL_STMT* stmt) { return ClienteMariaDB().mysql_stmt_errno(stmt); }
const char* STDCALL mysql_stmt_sqlstate(MYSQL_STMT* stmt) { return ClienteMariaDB().mysql_stmt_sqlstate(stmt); }
// Variadic in the client; the layer asks only for values that take the one
// argument, which is all that is passed on.
my_bool mariadb_get_infov(MYSQL* mysql, enum mariadb_value value, void* arg, ...) {
    return ClienteMariaDB().mariadb_get_infov(mysql, value, arg);
}

}  // extern "C"

// Declared by the client's header inside its namespace, with C linkage.
namespace Firebird {
extern "C" IMaster* ISC_EXPORT fb_get_master_interface() { return ClienteFirebird().fb_get_master_interface(); }
}  // namespace Firebird
