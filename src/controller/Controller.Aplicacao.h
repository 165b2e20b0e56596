#pragma once
// The process-wide data modules, created in start-up order (connection,
// products, operators, cipher) and destroyed in reverse order, for the windows
// and the command line alike.
#include "util/Util.VariaveisGlobais.h"

namespace varelo {

// The first steps of every entry point, before any thread starts: the
// regional settings are read once, and a write beyond the process's file-size
// limit fails with a message instead of ending the process by its signal
// with a temporary file left behind.
void PrepararProcesso();

class TModulosDeDados {
public:
    // Reads and checks the installation's settings (section "Instalacao" of
    // confvarelo.ini) first: without the cipher key no database pointer can be
    // read, so a missing key raises Exception with a message that says so.
    TModulosDeDados();
    // For tests and callers that bring their own settings.
    explicit TModulosDeDados(const TConfiguracaoInstalacao& configuracao);
    ~TModulosDeDados();
    TModulosDeDados(const TModulosDeDados&) = delete;
    TModulosDeDados& operator=(const TModulosDeDados&) = delete;

private:
    void Criar(const TConfiguracaoInstalacao& configuracao);
};

}  // namespace varelo
