#pragma once
// Header-only helpers of the product tests (dao and controller): the product
// data module wired to one of the test servers, and a second, direct
// connection to look at and tidy the table from outside.
#include "TestServers.h"
#include "dao/DAO.Orbel.Conexao.h"
#include "dao/DAO.Orbel.Produto.h"
#include "platform/RegionalSettings.h"
#include "util/Util.VariaveisGlobais.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace varelo::teste {

// While it lives: DAOOrbelConexao points at the chosen server, DAOOrbelProduto
// is a fresh data module, the regional settings are Brazilian.
class TAmbienteProdutos {
public:
    explicit TAmbienteProdutos(TServidor servidor) : FServidor(servidor) {
        InstalarInstalacaoDeTeste();
        FApontamentoAnterior = ApontamentoSelecionado;
        ApontamentoSelecionado = Apontamento(servidor);
        FConexao = std::make_unique<TDAOOrbelConexao>();
        FDao = std::make_unique<TDAOOrbelProduto>();
        DAOOrbelConexao = FConexao.get();
        DAOOrbelProduto = FDao.get();
        FRegional = FormatSettings();
        DefinirFormatSettings(TFormatSettings::Brasileiro());
        FDireta = Conectar(servidor);
    }
    ~TAmbienteProdutos() {
        DAOOrbelProduto = nullptr;
        DAOOrbelConexao = nullptr;
        FDao.reset();
        FConexao.reset();
        ApontamentoSelecionado = FApontamentoAnterior;
        DefinirFormatSettings(FRegional);
    }
    TAmbienteProdutos(const TAmbienteProdutos&) = delete;
    TAmbienteProdutos& operator=(const TAmbienteProdutos&) = delete;

    TServidor Servidor() const { return FServidor; }
    TDAOOrbelProduto& Dao() { return *FDao; }
    // A connection of its own: what it reads is what was committed.
    db::TConexao& Direta() { return *FDireta; }

    // A product row with only the columns the export reads; the tax columns NULL.
    void Inserir(int codigo, const db::TValor& codigoBarra, const db::TValor& descricao, const db::TValor& ativo) {
        FDireta->Executar(
            "insert into produtos (codigo, codigo_barra, descricao, ativo) values (:codigo, :barra, :descricao, :ativo)",
            {{"codigo", db::TValor(int64_t{codigo})},
             {"barra", codigoBarra},
             {"descricao", descricao},
             {"ativo", ativo}});
    }
    void ApagarFaixa(int de, int ate) {
        FDireta->Executar("delete from produtos where codigo between :de and :ate",
                          {{"de", db::TValor(int64_t{de})}, {"ate", db::TValor(int64_t{ate})}});
    }

private:
    TServidor FServidor;
    std::string FApontamentoAnterior;
    std::unique_ptr<TDAOOrbelConexao> FConexao;
    std::unique_ptr<TDAOOrbelProduto> FDao;
    std::unique_ptr<db::TConexao> FDireta;
    TFormatSettings FRegional;
};

}  // namespace varelo::teste
