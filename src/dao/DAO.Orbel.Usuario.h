#pragma once
// Looks an operator up by name and password and loads the stores that the
// operator may work in, in the SQL dialect of the connection's server.
#include "model/Model.Orbel.Usuario.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varelo {

inline constexpr const char* MensagemErroLojas = "Ocorreu um erro ao pesquisar lojas";

class TDAOOrbelUsuario : public IDAOOrbelUsuario {
public:
    TDAOOrbelUsuario() = default;
    // On a match fills Codigo, Nome, Usuario, Senha, Titulo (SetTitulo may
    // refuse it), CodLojas and the store list; without one changes nothing.
    void Login(TModelOrbelUsuario& AUsuario) override;

    // The store codes of CodLojas as integers. The text comes from the
    // database and is only ever used through these numbers; anything but a
    // comma-separated list of integers fails with MensagemErroLojas.
    static std::vector<int32_t> CodigosLojas(const std::string& ACodLojas);
    // The operator statement for the dialect of the given parameter list.
    static std::string SqlLogin(const std::string& AParamsTexto);
};

}  // namespace varelo
