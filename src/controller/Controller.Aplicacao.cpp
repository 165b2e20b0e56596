#include "controller/Controller.Aplicacao.h"

#include "dao/DAO.Orbel.Conexao.h"
#include "dao/DAO.Orbel.Produto.h"
#include "dao/DAO.Orbel.Usuario.h"
#include "platform/Arquivos.h"
#include "platform/RegionalSettings.h"
#include "platform/db/BibliotecaCliente.h"
#include "util/Util.Funcoes.h"
#include "util/Util.Provider.Criptografia.h"

namespace varelo {

void PrepararProcesso() {
    IgnorarSinalDeTamanhoDeArquivo();
    FormatSettings();
}

TModulosDeDados::TModulosDeDados() { Criar(LerConfiguracaoInstalacao()); }

TModulosDeDados::TModulosDeDados(const TConfiguracaoInstalacao& configuracao) { Criar(configuracao); }

void TModulosDeDados::Criar(const TConfiguracaoInstalacao& configuracao) {
    ValidarConfiguracaoInstalacao(configuracao);
    ConfiguracaoInstalacao = configuracao;
    // Which client DLL a workstation uses (the ERP's or the program's own) is
    // the first thing a technician asks: the log names the file loaded.
    db::DefinirAvisoDeCarga([](const std::string& mensagem) { GravarLog(mensagem); });
    DAOOrbelConexao = new TDAOOrbelConexao();
    DAOOrbelProduto = new TDAOOrbelProduto();
    DAOOrbelUsuario = new TDAOOrbelUsuario();
    UtilProviderCriptografia = new TUtilProviderCriptografia();
}

TModulosDeDados::~TModulosDeDados() {
    delete UtilProviderCriptografia;
    UtilProviderCriptografia = nullptr;
    delete DAOOrbelUsuario;
    DAOOrbelUsuario = nullptr;
    delete DAOOrbelProduto;
    DAOOrbelProduto = nullptr;
    delete DAOOrbelConexao;
    DAOOrbelConexao = nullptr;
    LimparVariaveisGlobais();
}

}  // namespace varelo
