#include "controller/Controller.Aplicacao.h"

#include "dao/DAO.Orbel.Conexao.h"
#include "dao/DAO.Orbel.Produto.h"
#include "dao/DAO.Orbel.Usuario.h"
#include "platform/Arquivos.h"
#include "platform/RegionalSettings.h"
#include "platform/db/BibliotecaCliente.h"
#include "util/Util.Funcoes.h"
#include "util/Util.Provider.Criptografia.h"

#include <clocale>

namespace varelo {

void PrepararProcesso() {
#ifndef _WIN32
    // The Firebird client reads a database's file name in the process's
    // character set: left at "C", a folder with accents cannot be opened.
    // The windows get the user's locale from Qt; the command line takes the
    // same here. Only the character set: numbers and dates follow the
    // regional settings object, never the C library's locale.
    std::setlocale(LC_CTYPE, "");
#endif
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
