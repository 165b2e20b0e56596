/*
 * Builds a self-contained demo installation of the ERP from fixed data: three stores, three
 * operators and 300 products generated from 20 items, 5 brands and 3 packagings. CriarErpDemo
 * drives the steps in order. It creates an embedded Firebird database file, and optionally a
 * MariaDB and a Firebird-server database; each is created before PreencherBanco fills it with the
 * same tables and rows. It then writes kelmo.ini with enciphered pointers to those databases, the
 * program's settings file, a spreadsheet and the loading image. ProdutosDemo feeds both the
 * tables, where each product carries its old NCM and placeholder tax values, and the spreadsheet,
 * which holds its new classification.
 */
#include "demo/Demo.Erp.h"

#include "controller/Controller.IMendes.Produto.h"
#include "demo/Demo.Gif.h"
#include "platform/AnsiText.h"
#include "platform/db/Conexao.h"
#include "platform/db/PosseFirebird.h"
#include "util/KaCriptografa.h"
#include "util/Util.Funcoes.h"

#include <fmt/format.h>
#include <xlsxwriter.h>

#include <fstream>
#include <stdexcept>

namespace varelo::demo {

namespace fs = std::filesystem;

// Built once, on the first call. Codes 1 to 3 are the ones that the operators' store lists and
// vendedor_lojas refer to.
const std::vector<TLojaDemo>& LojasDemo() {
    static const std::vector<TLojaDemo> lojas = {
        {1, "SUPERMERCADO BOA ESPERANÇA", "Boa Esperança Comércio de Alimentos Ltda", "MATRIZ", "11.222.333/0001-81",
         3},
        {2, "SUPERMERCADO BOA ESPERANÇA - CENTRO", "Boa Esperança Comércio de Alimentos Ltda", "CENTRO",
         "11.222.333/0002-62", 3},
        {3, "EMPÓRIO SÃO JOÃO", "Empório São João ME", "SÃO JOÃO", "44.555.666/0001-07", 1},
    };
    return lojas;
}

// Lojas is a comma-separated list of store codes. The second operator's empty list produces no
// vendedor_lojas rows, and the login statement turns that into access to every store.
const std::vector<TOperadorDemo>& OperadoresDemo() {
    static const std::vector<TOperadorDemo> operadores = {
        {1, "EXECUTIVO", "GERENTE", "gerente123", "1,2"},
        {2, "EXECUTIVO", "DIRETORA", "diretora123", ""},
        {3, "CAIXA", "OPERADOR", "caixa123", "1"},
    };
    return operadores;
}

namespace {

// One base item of the catalogue. Its NCMs, CEST, CST, rates and benefit code are copied unchanged
// into each of the 15 products made from it.
struct TItem {
    const char* Descricao;
    const char* NcmAntigo;
    const char* Ncm;
    const char* Cest;
    const char* Cst;
    double IcmsPdv, RedBc, IcmsSt, Iva, Fcp;
    const char* CBenef;
};

// Products of a neighbourhood supermarket, with the classification IMendes
// would send: basket items with a reduced base, drinks and cleaning products
// under tax substitution, fruit exempt.
const TItem kItens[] = {
    {"CAFÉ TORRADO E MOÍDO", "09012100", "0901.21.00", "", "00", 18, 0, 0, 0, 0, ""},
    {"AÇÚCAR CRISTAL", "17019900", "1701.99.00", "", "20", 18, 61.11, 0, 0, 0, "SP850002"},
    {"FEIJÃO CARIOCA", "07133319", "0713.33.19", "", "20", 18, 61.11, 0, 0, 0, "SP850002"},
    {"ARROZ AGULHINHA TIPO 1", "10063021", "1006.30.21", "", "20", 18, 61.11, 0, 0, 0, "SP850002"},
    {"ÓLEO DE SOJA", "15079011", "1507.90.11", "", "20", 18, 38.89, 0, 0, 0, ""},
    {"LEITE UHT INTEGRAL", "04012010", "0401.20.10", "", "00", 7, 0, 0, 0, 0, ""},
    {"PÃO DE FORMA", "19059010", "1905.90.10", "17.062.00", "060", 18, 0, 0, 0, 0, ""},
    {"REFRIGERANTE DE COLA", "22021000", "2202.10.00", "03.011.00", "060", 18, 0, 0, 0, 2, ""},
    {"CERVEJA PILSEN LATA", "22030000", "2203.00.00", "03.021.00", "060", 18, 0, 0, 0, 2, ""},
    {"ÁGUA MINERAL SEM GÁS", "22011000", "2201.10.00", "03.001.00", "060", 18, 0, 0, 0, 0, ""},
    {"SABÃO EM PÓ", "34022000", "3402.20.00", "11.001.00", "10", 18, 0, 18, 40.87, 2, ""},
    {"DETERGENTE LÍQUIDO", "34022000", "3402.20.00", "11.001.00", "10", 18, 0, 18, 40.87, 0, ""},
    {"BISCOITO RECHEADO", "19053100", "1905.31.00", "17.053.00", "060", 18, 0, 0, 0, 0, ""},
    {"MACARRÃO ESPAGUETE", "19021900", "1902.19.00", "", "00", 18, 0, 0, 0, 0, ""},
    {"MAÇÃ GALA", "08081000", "0808.10.00", "", "40", 0, 0, 0, 0, 0, "SP810001"},
    {"BANANA PRATA", "08039000", "0803.90.00", "", "40", 0, 0, 0, 0, 0, "SP810001"},
    {"CHOCOLATE AO LEITE", "18063210", "1806.32.10", "17.001.00", "10", 18, 0, 18, 45.49, 2, ""},
    {"PAPEL HIGIÊNICO FOLHA DUPLA", "48181000", "4818.10.00", "20.063.00", "10", 18, 0, 18, 38.73, 0, ""},
    {"CREME DENTAL", "33061000", "3306.10.00", "20.036.00", "10", 18, 0, 18, 35.73, 0, ""},
    {"SUCO DE LARANJA INTEGRAL", "20091200", "2009.12.00", "17.110.00", "10", 18, 0, 18, 40.0, 0, ""},
};

const char* const kMarcas[] = {"BOA SAFRA", "SÃO JORGE", "BELA VISTA", "DA FAZENDA", "PRIMAVERA"};
const char* const kEmbalagens[] = {"", " CX C/6", " FD C/12"};

// The EAN is "789", then the nine-digit zero-padded value 100000 + codigo * 37, then the EAN-13
// check digit from weights 1 and 3 alternating over the first twelve digits. For 1001: 137037
// gives "789000137037", the weighted sum is 81, and the check digit is (10 - 1) % 10 = 9, so the
// result is "7890001370379".
std::string Ean(int codigo) {
    std::string s = fmt::format("789{:09d}", 100000 + codigo * 37);
    int soma = 0;
    for (size_t i = 0; i < 12; ++i) soma += (s[i] - '0') * (i % 2 ? 3 : 1);
    return s + static_cast<char>('0' + (10 - soma % 10) % 10);
}

}  // namespace

// Packaging is the outer loop, brand the middle one and item the inner one, so codes run from 1001
// to 1300 in blocks of 20 items. For example, 1001 to 1020 are the first brand with no packaging
// suffix, and 1101 to 1120 are the first brand with " CX C/6".
const std::vector<TProdutoDemo>& ProdutosDemo() {
    static const std::vector<TProdutoDemo> produtos = [] {
        std::vector<TProdutoDemo> r;
        int codigo = 1001;
        for (const char* embalagem : kEmbalagens) {
            for (const char* marca : kMarcas) {
                for (const TItem& item : kItens) {
                    TProdutoDemo p{};
                    p.Codigo = codigo;
                    p.EAN = Ean(codigo);
                    p.Descricao = fmt::format("{} {}{}", item.Descricao, marca, embalagem);
                    // Some inactive ones, some never set: the GT++ file takes them.
                    p.Ativo = codigo % 7 == 0 ? "False" : (codigo % 11 == 0 ? "" : "True");
                    p.NcmAntigo = item.NcmAntigo;
                    p.Ncm = item.Ncm;
                    p.Cest = item.Cest;
                    // Converting to std::string compares the text, not the pointer. CST 060 items
                    // get CFOP 5405 for sales and 1403 for purchases; all others get 5102 and
                    // 1102.
                    p.CfopVenda = item.Cst == std::string("060") ? "5405" : "5102";
                    p.CfopCompra = item.Cst == std::string("060") ? "1403" : "1102";
                    p.Cst = item.Cst;
                    p.CstIpi = "53";
                    p.PisEnt = "50";
                    p.PisSai = "01";
                    p.CBenef = item.CBenef;
                    // A few lines still waiting for IMendes' review.
                    p.Status = codigo % 29 == 0 ? "P" : "A";
                    p.Ipi = 0;
                    p.Pis = 1.65;
                    p.Cofins = 7.6;
                    p.IcmsPdv = item.IcmsPdv;
                    p.RedBc = item.RedBc;
                    p.IcmsSt = item.IcmsSt;
                    p.Iva = item.Iva;
                    p.RedBcSt = 0;
                    p.Fcp = item.Fcp;
                    r.push_back(p);
                    ++codigo;
                }
            }
        }
        return r;
    }();
    return produtos;
}

// Creates an empty database at arquivo, which is a file path or a "server/port:file" target. It
// connects as SYSDBA, adds a password only when one is given, and uses page size 8192, SQL dialect
// 3 and WIN1252 as the default character set. ThrowStatusWrapper turns every failing call, the
// detach included, into an FbException. That exception is caught once and rethrown as
// runtime_error with the status text formatted into a 1024-byte buffer.
void CriarBancoFirebird(const std::string& arquivo, const std::string& senha) {
    using namespace Firebird;
    // The same owners as the driver's: every interface is given back on
    // every way out, the failure's included.
    IMaster* master = fb_get_master_interface();
    const db::TReferencia<IStatus, db::TDescartar> statusProprio{master->getStatus()};
    ThrowStatusWrapper status(statusProprio.Get());
    const db::TReferencia<IProvider> provider{master->getDispatcher()};
    try {
        const db::TReferencia<IXpbBuilder, db::TDescartar> dpb{
            master->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0)};
        dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
        if (!senha.empty()) dpb->insertString(&status, isc_dpb_password, senha.c_str());
        dpb->insertInt(&status, isc_dpb_page_size, 8192);
        dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
        dpb->insertString(&status, isc_dpb_set_db_charset, "WIN1252");
        db::TReferencia<IAttachment> banco{
            provider->createDatabase(&status, arquivo.c_str(), dpb->getBufferLength(&status), dpb->getBuffer(&status))};
        // The attachment is detached right after creation, and the database is filled later
        // through a separate TConexao.
        banco.Encerrar([&](IAttachment* a) { a->detach(&status); });
    } catch (const FbException& e) {
        char texto[1024];
        master->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
        throw std::runtime_error(fmt::format("Não foi possível criar o banco {}: {}", arquivo, texto));
    }
}

// Only the MariaDB path drops earlier tables; in CriarErpDemo, each Firebird database is created
// just before it reaches here. Exact numbers are numeric(15,4) on Firebird and decimal(15,4) on
// MariaDB.
void PreencherBanco(db::TConexao& c, bool firebird) {
    const char* numero = firebird ? "numeric(15,4)" : "decimal(15,4)";
    if (!firebird) {
        for (const char* t : {"produtos", "vendedor_lojas", "vendedor", "lojas"})
            c.Executar(fmt::format("drop table if exists {}", t));
    }
    std::string produtos =
        "create table produtos (codigo integer not null primary key, codigo_barra varchar(20), "
        "descricao varchar(120), ativo varchar(5), codigoncm varchar(10), cest varchar(10)";
    for (const char* col :
         {"ipi", "perpis", "percofins", "icms_saida", "reducao_base", "reducao_basest", "aliquotadapauta",
          "mvasubstituicao", "aliquotaicmdesoneracao", "perdiferimento", "pfundocombatepobreza", "pfcpst"})
        produtos += fmt::format(", {} {}", col, numero);
    for (const char* col : {"situacao_tributariaipi", "cstentradapis", "cstentradacofins", "pis", "cofins",
                            "cfopentrada", "cfop", "situacao_tributaria"})
        produtos += fmt::format(", {} varchar(5)", col);
    produtos += ", cbenef varchar(10))";
    c.Executar(produtos);
    c.Executar(
        "create table lojas (codigo integer not null primary key, nome varchar(60), fantasia varchar(60), "
        "apelido varchar(30), cnpj varchar(18), crt integer)");
    c.Executar(
        "create table vendedor (codigo integer not null primary key, titulo varchar(30), nome varchar(60), "
        "senha varchar(30))");
    c.Executar("create table vendedor_lojas (codvendedor integer not null, codloja integer not null)");

    // All inserts share one transaction, committed only after the last product.
    c.IniciarTransacao();
    for (const auto& l : LojasDemo()) {
        c.Executar("insert into lojas (codigo, nome, fantasia, apelido, cnpj, crt) values (:c, :n, :f, :a, :j, :r)",
                   {{"c", l.Codigo}, {"n", l.Nome}, {"f", l.Fantasia}, {"a", l.Apelido}, {"j", l.CNPJ}, {"r", l.CRT}});
    }
    for (const auto& o : OperadoresDemo()) {
        c.Executar("insert into vendedor (codigo, titulo, nome, senha) values (:c, :t, :n, :s)",
                   {{"c", o.Codigo}, {"t", o.Titulo}, {"n", o.Nome}, {"s", o.Senha}});
        std::string lojas = o.Lojas;
        // Walks the comma-separated list: "1,2" inserts stores 1 and 2. With no comma left, fim is
        // npos, substr takes the rest and ini jumps to the end. An empty list inserts nothing.
        size_t ini = 0;
        while (ini < lojas.size()) {
            const size_t fim = lojas.find(',', ini);
            const int loja = std::stoi(lojas.substr(ini, fim - ini));
            c.Executar("insert into vendedor_lojas (codvendedor, codloja) values (:v, :l)",
                       {{"v", o.Codigo}, {"l", loja}});
            ini = fim == std::string::npos ? lojas.size() : fim + 1;
        }
    }
    // Prepared once and executed for each product. Only code, EAN, description, active flag and
    // old NCM vary; every other tax column gets the same literal.
    auto inserir = c.Preparar(
        "insert into produtos (codigo, codigo_barra, descricao, ativo, codigoncm, cest, ipi, situacao_tributariaipi, "
        "cstentradapis, cstentradacofins, pis, cofins, perpis, percofins, cfopentrada, cfop, situacao_tributaria, "
        "icms_saida, reducao_base, reducao_basest, aliquotadapauta, mvasubstituicao, cbenef, aliquotaicmdesoneracao, "
        "perdiferimento, pfundocombatepobreza, pfcpst) values (:codigo, :ean, :descricao, :ativo, :ncm, '', 0, '99', "
        "'99', '99', '99', '99', 0, 0, '1.102', '5.102', '000', 17, 0, 0, 0, 0, '', 0, 0, 0, 0)");
    for (const auto& p : ProdutosDemo()) {
        // Before the import: an outdated classification on every product.
        inserir->Executar({{"codigo", p.Codigo},
                           {"ean", p.EAN},
                           {"descricao", p.Descricao},
                           {"ativo", p.Ativo},
                           {"ncm", p.NcmAntigo}});
    }
    c.Commit();
}

// Writes one header row with the controller's titles, then one row per product in the same column
// order. texto skips empty strings but still advances the column, so later values stay under their
// titles. libxlsxwriter writes the file only at workbook_close, and a failure there throws.
void GravarPlanilhaDemo(const fs::path& arquivo) {
    lxw_workbook* pasta = workbook_new(arquivo.c_str());
    if (!pasta) throw std::runtime_error("Não foi possível criar " + arquivo.string());
    lxw_worksheet* folha = workbook_add_worksheet(pasta, "Produtos");
    lxw_format* data = workbook_add_format(pasta);
    format_set_num_format(data, "dd/mm/yyyy");
    const auto& titulos = TControllerIMendesProduto::TitulosCabecalho();
    for (size_t c = 0; c < titulos.size(); ++c)
        worksheet_write_string(folha, 0, static_cast<lxw_col_t>(c), titulos[c].c_str(), nullptr);
    lxw_row_t linha = 1;
    lxw_datetime alteracao = {2026, 11, 30, 0, 0, 0}, revisao = {2026, 12, 1, 0, 0, 0},
                 consumo = {2026, 12, 10, 0, 0, 0};
    for (const auto& p : ProdutosDemo()) {
        lxw_col_t c = 0;
        auto texto = [&](const std::string& v) {
            if (!v.empty()) worksheet_write_string(folha, linha, c, v.c_str(), nullptr);
            ++c;
        };
        auto numero = [&](double v) { worksheet_write_number(folha, linha, c++, v, nullptr); };
        auto dataCel = [&](lxw_datetime* v) { worksheet_write_datetime(folha, linha, c++, v, data); };
        // The ID is the sheet row number, 1 for the first product.
        numero(linha);                     // ID
        texto(p.EAN);                      // EAN
        numero(p.Codigo);                  // Código Interno
        // This is 500000 plus the internal code, e.g. 501001 for 1001.
        numero(500000 + p.Codigo);         // Código IMendes
        texto(p.Status);                   // Status
        texto(p.Descricao);                // Descrição
        texto(p.Ncm);                      // NCM
        texto(p.Cest);                     // CEST
        numero(p.Ipi);                     // % IPI
        texto(p.CstIpi);                   // CST IPI
        texto(p.PisEnt);                   // CST Pis/Cofins Ent.
        texto(p.PisSai);                   // CST Pis/Cofins Sai.
        texto("");                         // Nat. Rec. Isenta Pis/Cofins
        texto("N");                        // Lista
        texto("Revenda");                  // Tipo
        numero(p.Pis);                     // % PIS
        numero(p.Cofins);                  // % COFINS
        texto(p.CfopCompra);               // CFOP Compra
        texto(p.CfopVenda);                // CFOP Venda
        texto(p.Cst);                      // CST
        texto("");                         // CSOSN
        texto("3");                        // Mod. BC.
        numero(p.IcmsPdv);                 // % ICMS
        numero(p.IcmsPdv);                 // % ICMS PDV
        // Only the two fruit items, whose ICMS is 0, get "I".
        texto(p.IcmsPdv > 0 ? "T" : "I");  // Simb. PDV
        numero(p.RedBc);                   // % Red. BC ICMS
        numero(p.RedBcSt);                 // % Red. BC ICMS ST
        // Gets "4" only where IVA is above zero, which means the CST 10 items.
        texto(p.Iva > 0 ? "4" : "");       // Mod. BC ST
        numero(p.IcmsSt);                  // % ICMS ST
        numero(p.Iva);                     // IVA
        numero(0);                         // Pauta ST
        numero(p.Fcp);                     // % FCP
        texto("N");                        // Antecipado
        numero(0);                         // % Desoneração
        numero(0);                         // % Diferimento
        numero(0);                         // % de Isenção
        texto("");                         // Cód. ANP
        texto(p.CBenef);                   // Cód.Benefício
        dataCel(&alteracao);               // Data Alteração
        dataCel(&revisao);                 // Data Revisão
        dataCel(&consumo);                 // Data Último Consumo
        texto("0.0");                      // Valor Venda
        ++linha;
    }
    if (workbook_close(pasta) != LXW_NO_ERROR) throw std::runtime_error("Não foi possível gravar " + arquivo.string());
}

// Bancos lists the section names in the order they appear in kelmo.ini: the embedded file, then
// MariaDB, then the Firebird server.
TErpDemo CriarErpDemo(const TOpcoesDemo& opcoes) {
    TErpDemo r;
    const fs::path& erp = opcoes.PastaErp;
    fs::create_directories(erp / "Varelo" / "assets");
    fs::create_directories(erp / "dados");
    fs::create_directories(opcoes.PastaPrograma);

    r.BancoFirebird = fs::absolute(erp / "dados" / "demo.fdb");
    {
        std::error_code ignorado;
        // The error code absorbs a missing file, so a first run does not fail here; the database
        // is then created afresh.
        fs::remove(r.BancoFirebird, ignorado);
    }
    CriarBancoFirebird(r.BancoFirebird.string());
    {
        auto conexao = db::TConexao::Abrir(std::vector<std::string>{
            "DriverID=FB", "User_Name=SYSDBA", "Password=", "Server=", "Database=" + r.BancoFirebird.string()});
        PreencherBanco(*conexao, true);
    }

    // kelmo.ini as the ERP writes it: a name, then its pointer line, enciphered.
    TKaCriptografa cifra;
    // Every pointer line is enciphered with ChaveDemo, the same key written below as
    // ChaveCriptografia.
    cifra.SetKey(ChaveDemo);
    std::string kelmo =
        fmt::format("[{}]\r\n{}\r\n", NomeBancoFirebird, cifra.TextToCriptoHex(r.BancoFirebird.string()));
    r.Bancos.push_back(NomeBancoFirebird);
    if (opcoes.MariaDB) {
        const TMariaDBDemo& m = *opcoes.MariaDB;
        auto conexao = db::TConexao::Abrir(
            std::vector<std::string>{"DriverID=MySQL", "Server=" + m.Servidor, "User_Name=" + m.Usuario,
                                     "Password=" + m.Senha, "Port=" + std::to_string(m.Porta), "Database=" + m.Banco});
        PreencherBanco(*conexao, false);
        auto c = [&](const std::string& t) { return cifra.TextToCriptoHex(t); };
        // Each MariaDB setting is enciphered separately and framed as
        // (server)|user|{password}#port#[database]. Doubled braces in the format string produce
        // literal braces.
        kelmo += fmt::format("[{}]\r\n({})|{}|{{{}}}#{}#[{}]\r\n", NomeBancoMariaDB, c(m.Servidor), c(m.Usuario),
                             c(m.Senha), c(std::to_string(m.Porta)), c(m.Banco));
        r.Bancos.push_back(NomeBancoMariaDB);
    }
    if (opcoes.Firebird) {
        const TFirebirdDemo& f = *opcoes.Firebird;
        // The server/port:file target is used both to create the database and, enciphered, in
        // kelmo.ini.
        const std::string alvo = fmt::format("{}/{}:{}", f.Servidor, f.Porta, f.Arquivo);
        CriarBancoFirebird(alvo, f.Senha);
        auto conexao = db::TConexao::Abrir(
            std::vector<std::string>{"DriverID=FB", "User_Name=SYSDBA", "Password=" + f.Senha, "Server=" + f.Servidor,
                                     "Port=" + std::to_string(f.Porta), "Database=" + f.Arquivo});
        PreencherBanco(*conexao, true);
        // The ERP's pointer to a server: the password, then the connection string.
        kelmo += fmt::format("[{}]\r\n{{{}}}({})\r\n", NomeBancoFirebirdServidor, cifra.TextToCriptoHex(f.Senha),
                             cifra.TextToCriptoHex(alvo));
        r.Bancos.push_back(NomeBancoFirebirdServidor);
    }
    {
        TArquivoTextoAnsi arquivo(erp / "kelmo.ini", TArquivoTextoAnsi::Modo::Criar);
        // kelmo always ends with the CR LF of its last section, so dropping two characters removes
        // exactly that pair.
        arquivo.EscreverLinha(kelmo.substr(0, kelmo.size() - 2));
        arquivo.Fechar();
    }

    // The installation's settings beside the program; the embedded database
    // takes any password.
    const fs::path conf = opcoes.PastaPrograma / NomeArquivoConfiguracao;
    {
        TArquivoTextoAnsi arquivo(conf, TArquivoTextoAnsi::Modo::Criar);
        arquivo.EscreverLinha("[Instalacao]");
        arquivo.EscreverLinha(std::string("ChaveCriptografia=") + ChaveDemo);
        arquivo.EscreverLinha("UsuarioFirebird=SYSDBA");
        arquivo.EscreverLinha("SenhaFirebird=demo");
        arquivo.Fechar();
    }
    // Leaves read and write to the owner only, since the file holds the cipher key and the
    // Firebird password.
    fs::permissions(conf, fs::perms::owner_read | fs::perms::owner_write);

    r.Planilha = erp / "IMendes_demo.xlsx";
    GravarPlanilhaDemo(r.Planilha);
    GravarGifCarregando(erp / "Varelo" / "assets" / "loading.gif");
    return r;
}

// The name is "logo", then the first store's CNPJ passed through SomenteNumeros, then ".jpg".
fs::path ArquivoLogoDemo(const fs::path& pastaErp) {
    return pastaErp / ("logo" + SomenteNumeros(LojasDemo().front().CNPJ) + ".jpg");
}

}  // namespace varelo::demo
