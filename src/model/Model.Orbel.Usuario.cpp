/*
 * Implements the operator's title check and login. Login stores what was typed, passes the record
 * to the installed DAOOrbelUsuario query, and marks it validated only when the query sets a
 * positive code.
 */
#include "model/Model.Orbel.Usuario.h"

#include "platform/Exceptions.h"

namespace varelo {

// Null until start-up installs the query; while it is null, Login raises Exception.
IDAOOrbelUsuario* DAOOrbelUsuario = nullptr;

void TModelOrbelUsuario::SetTitulo(const std::string& Value) {
    if (Value != TituloPermitido) throw Exception(MensagemTituloRecusado);
    FTitulo = Value;
}

TModelOrbelUsuario& TModelOrbelUsuario::Login(const std::string& AUsuario, const std::string& ASenha) {
    FUsuario = AUsuario;
    FSenha = ASenha;
    // Only this attempt's query may make the operator valid.
    FCodigo = 0;
    if (!DAOOrbelUsuario) throw Exception("O acesso aos usuários não foi criado");
    DAOOrbelUsuario->Login(*this);
    // A code of zero or below leaves Validado unchanged; it is never set back to false here.
    if (FCodigo > 0) FValidado = true;
    return *this;
}

TModelOrbelUsuario& TModelOrbelUsuario::AdicionarLoja(std::unique_ptr<TModelOrbelLoja> ALoja) {
    FArrayLojas.push_back(std::move(ALoja));
    return *this;
}

}  // namespace varelo
