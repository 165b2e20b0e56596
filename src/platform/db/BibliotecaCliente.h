#pragma once
// The database client libraries are loaded when the first connection opens,
// not linked: on a shop's Windows machine they are the ERP's own DLLs in its
// folder (or, for MariaDB/MySQL, the one shipped beside varelo.exe), and a
// workstation without one of them must still start (and use the other
// server). A library that cannot be used is an EFDException that names each
// file looked for and why it was not used, raised where the connection opens.
#include <filesystem>
#include <string>
#include <vector>

namespace varelo::db {

class TBibliotecaCliente {
public:
    // Opens the first candidate that loads and has every function of
    // AFuncoes (a full path, or a soname the system's loader searches); a
    // candidate that is missing, built for another architecture or lacks a
    // function is passed over for the next. When none serves: "A biblioteca
    // cliente do <ADescricao> não pôde ser carregada: <file> (<reason>); …".
    TBibliotecaCliente(const std::vector<std::filesystem::path>& ACandidatos, const std::string& ADescricao,
                       const std::vector<const char*>& AFuncoes = {});
    // The library stays loaded for the process's life: the client keeps
    // threads and handlers of its own that would outlive an unload.
    ~TBibliotecaCliente() = default;
    TBibliotecaCliente(const TBibliotecaCliente&) = delete;
    TBibliotecaCliente& operator=(const TBibliotecaCliente&) = delete;

    // The function's address; raises EFDException naming the function and the file.
    void* Funcao(const char* ANome) const;
    // The candidate that loaded, as it was given.
    const std::string& Arquivo() const { return FArquivo; }
    // The full path of the file the system loaded for it.
    const std::string& Caminho() const { return FCaminho; }
    // The candidates tried before it, each with the reason it was passed
    // over ("<file> (<reason>); …"); empty when the first one served.
    const std::string& Preteridas() const { return FPreteridas; }

private:
    void* FHandle = nullptr;
    std::string FArquivo;
    std::string FCaminho;
    std::string FPreteridas;
};

// Where each client is looked for on this system, in order of preference.
// Windows: the ERP's DLLs in C:\kelmow, then the client shipped beside the
// running program (libmariadb.dll, fbclient.dll).
std::vector<std::filesystem::path> CandidatosMariaDB();
std::vector<std::filesystem::path> CandidatosFirebird();

// Loads a client now and resolves every function the database layer uses;
// the drivers do it when a connection opens. Raises as above.
void CarregarClienteMariaDB();
void CarregarClienteFirebird();

// A client as it loaded, for a technician's check: the file the system loaded
// (full path), the candidates passed over with their reasons, the program's
// (and so the library's) width in bits, and the version the client reports
// of itself (empty when it has no function that tells).
struct TClienteCarregado {
    std::string Caminho;
    std::string Preteridas;
    int Bits = 0;
    std::string Versao;
};
// Loads the client as a connection would (raising the same failure) and
// describes it.
TClienteCarregado DescreverClienteMariaDB();
TClienteCarregado DescreverClienteFirebird();

// Told once per client, when it loads, which file was loaded (its full path)
// and which candidates were passed over: the program writes it to its log so
// that a technician can see which DLL a workstation uses. Set at start-up,
// before any connection opens.
using TAvisoDeCarga = void (*)(const std::string& AMensagem);
void DefinirAvisoDeCarga(TAvisoDeCarga AAviso);

}  // namespace varelo::db
