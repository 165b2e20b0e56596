#pragma once
// The operator of a login attempt: what was typed, what the ERP's database
// returned, the stores the operator may work in and the store chosen.
#include "model/Model.Orbel.Loja.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace varelo {

using TListaLojas = std::vector<std::unique_ptr<TModelOrbelLoja>>;

class TModelOrbelUsuario {
public:
    TModelOrbelUsuario() = default;
    virtual ~TModelOrbelUsuario() = default;
    TModelOrbelUsuario(const TModelOrbelUsuario&) = delete;
    TModelOrbelUsuario& operator=(const TModelOrbelUsuario&) = delete;

    int32_t Codigo() const { return FCodigo; }
    const std::string& Usuario() const { return FUsuario; }
    const std::string& Nome() const { return FNome; }
    const std::string& Senha() const { return FSenha; }
    const std::string& Titulo() const { return FTitulo; }
    TListaLojas& Lojas() { return FArrayLojas; }
    const TListaLojas& Lojas() const { return FArrayLojas; }
    int32_t LojaSelecionada() const { return FLojaSelecionada; }
    const std::string& CodLojas() const { return FCodLojas; }
    bool Validado() const { return FValidado; }

    void SetCodigo(int32_t Value) { FCodigo = Value; }
    void SetUsuario(const std::string& Value) { FUsuario = Value; }
    void SetNome(const std::string& Value) { FNome = Value; }
    void SetSenha(const std::string& Value) { FSenha = Value; }
    // Only the title "EXECUTIVO", exactly, may use the module; any other
    // value raises Exception and leaves the title as it was.
    void SetTitulo(const std::string& Value);
    void SetLojaSelecionada(int32_t Value) { FLojaSelecionada = Value; }
    void SetCodLojas(const std::string& Value) { FCodLojas = Value; }
    void SetValidado(bool Value) { FValidado = Value; }

    // Looks the operator up by name and password (as typed); see DAOOrbelUsuario.
    TModelOrbelUsuario& Login(const std::string& AUsuario, const std::string& ASenha);
    // Appends a store; the record takes it over.
    TModelOrbelUsuario& AdicionarLoja(std::unique_ptr<TModelOrbelLoja> ALoja);

private:
    int32_t FCodigo = 0;
    std::string FUsuario;
    std::string FNome;
    std::string FSenha;
    std::string FTitulo;
    bool FValidado = false;
    std::string FCodLojas;
    TListaLojas FArrayLojas;
    int32_t FLojaSelecionada = 0;
};

// The operator query, as the record sees it. The record lives below the data
// modules, so it reaches the query through this interface; TDAOOrbelUsuario
// implements it and the start-up installs it in `DAOOrbelUsuario`.
class IDAOOrbelUsuario {
public:
    virtual ~IDAOOrbelUsuario() = default;
    // Fills the record from the operator that matches its Usuario and Senha.
    virtual void Login(TModelOrbelUsuario& AUsuario) = 0;
};

// The process-wide operator query data module (not owned here).
extern IDAOOrbelUsuario* DAOOrbelUsuario;

inline constexpr const char* TituloPermitido = "EXECUTIVO";
inline constexpr const char* MensagemTituloRecusado = "Esse usuário não possui título para acessar esse módulo";

}  // namespace varelo
