#pragma once
// The database client libraries are loaded when the first connection opens,
// not linked: on a shop's Windows machine they are the ERP's own DLLs in its
// folder, and a workstation without one of them must still start (and use the
// other server). A missing file or function is an EFDException that names
// what was looked for, raised where the connection opens.
#include <filesystem>
#include <string>
#include <vector>

namespace varelo::db {

class TBibliotecaCliente {
public:
    // Opens the first candidate that loads (a full path, or a soname the
    // system's loader searches). ADescricao names the client in the message:
    // "A biblioteca cliente do <ADescricao> não foi encontrada: …".
    TBibliotecaCliente(const std::vector<std::filesystem::path>& ACandidatos, const std::string& ADescricao);
    // The library stays loaded for the process's life: the client keeps
    // threads and handlers of its own that would outlive an unload.
    ~TBibliotecaCliente() = default;
    TBibliotecaCliente(const TBibliotecaCliente&) = delete;
    TBibliotecaCliente& operator=(const TBibliotecaCliente&) = delete;

    // The function's address; raises EFDException naming the function and the file.
    void* Funcao(const char* ANome) const;
    const std::string& Arquivo() const { return FArquivo; }

private:
    void* FHandle = nullptr;
    std::string FArquivo;
};

// Where each client is looked for on this system.
std::vector<std::filesystem::path> CandidatosMariaDB();
std::vector<std::filesystem::path> CandidatosFirebird();

// Loads a client now and resolves every function the database layer uses;
// the drivers do it when a connection opens. Raises as above.
void CarregarClienteMariaDB();
void CarregarClienteFirebird();

}  // namespace varelo::db
