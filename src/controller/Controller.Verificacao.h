#pragma once
// The technician's check of an installation, the first thing to run after
// installing: for each database of kelmo.ini, which client library serves it
// (and why others were passed over), whether the connection opens and which
// server answers, whether table produtos has every column Varelo reads and
// writes with a type that fits; and whether the Varelo folder takes the
// backups. Nothing is written to any database.
#include <string>
#include <vector>

namespace varelo {

// One thing checked: a line that says what was found and, under it, the
// details (the columns, the files passed over, the server's own message).
struct TItemVerificacao {
    bool Ok = false;
    std::string Titulo;
    std::vector<std::string> Detalhes;
};

struct TVerificacaoBanco {
    std::string Nome;  // as kelmo.ini lists it
    // The client library, the connection, the table; a step that fails ends
    // the database's list (what follows it cannot be checked).
    std::vector<TItemVerificacao> Itens;
    bool Ok() const;
};

struct TVerificacao {
    std::vector<TVerificacaoBanco> Bancos;
    TItemVerificacao Pasta;  // the Varelo folder, once: every database's backups go there
    bool Ok() const;
};

// Checks every database of kelmo.ini, or only the one named ABanco. Needs the
// data modules (the cipher and the installation's settings) created. Raises
// Exception when kelmo.ini cannot be read, when it lists no database, or when
// ABanco is not one of its names; every other failure is a finding.
TVerificacao ExecutarVerificacao(const std::string& ABanco = {});

// The Varelo folder alone: whether it exists and takes a new file (created
// and removed again).
TItemVerificacao VerificarPastaDoVarelo();

// The check as the technician reads it: lines ended by "\n", the last one the
// verdict.
std::string TextoVerificacao(const TVerificacao& AVerificacao);

}  // namespace varelo
