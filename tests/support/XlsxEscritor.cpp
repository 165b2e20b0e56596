/*
 * Builds .xlsx workbooks for tests in two independent ways. TEscritorXlsx wraps a libxlsxwriter
 * workbook, and GravarPlanilhaTextos uses it for a single sheet of texts. TPacoteManual keeps
 * named parts in insertion order and zips them with libzip; Pasta fills it with content types,
 * root relationships, the workbook, one part per sheet and the workbook relationships. EstilosXml
 * and SharedStringsXml produce the optional styles and shared strings parts passed into Pasta, and
 * TitulosIMendes with LinhaIMendes give a header and a filled product row for IMendes sheets.
 */
#include "XlsxEscritor.h"

#include <zip.h>

#include <algorithm>
#include <stdexcept>

namespace varelo::teste {

// Nothing is written yet: libxlsxwriter creates the file only when the workbook is closed. A null
// workbook means libxlsxwriter refused the options or path, so the constructor throws and no
// object exists to close.
TEscritorXlsx::TEscritorXlsx(const std::filesystem::path& arquivo, bool memoriaConstante) {
    lxw_workbook_options opcoes{};
    opcoes.constant_memory = memoriaConstante ? LXW_TRUE : LXW_FALSE;
    FPasta = workbook_new_opt(arquivo.string().c_str(), &opcoes);
    if (FPasta == nullptr) throw std::runtime_error("libxlsxwriter não criou a pasta " + arquivo.string());
}

// Closes a workbook that Fechar did not close; any error is dropped here because a destructor
// cannot report it by throwing.
TEscritorXlsx::~TEscritorXlsx() {
    if (FPasta != nullptr) workbook_close(FPasta);
}

// An empty name becomes a null pointer, so libxlsxwriter gives the sheet its default name (Sheet1,
// Sheet2, ...).
lxw_worksheet* TEscritorXlsx::NovaPlanilha(const std::string& nome) {
    return workbook_add_worksheet(FPasta, nome.empty() ? nullptr : nome.c_str());
}

// The format belongs to the workbook and stays valid only until the workbook is closed.
lxw_format* TEscritorXlsx::Formato(const std::string& codigoNumero) {
    lxw_format* f = workbook_add_format(FPasta);
    format_set_num_format(f, codigoNumero.c_str());
    return f;
}

// Uses libxlsxwriter's index of built-in number formats rather than a format code string.
lxw_format* TEscritorXlsx::FormatoEmbutido(uint8_t id) {
    lxw_format* f = workbook_add_format(FPasta);
    format_set_num_format_index(f, id);
    return f;
}

// The member is cleared before closing, so the destructor never closes the same workbook again,
// even when this close fails and throws. Sheets and formats must be created before this call.
void TEscritorXlsx::Fechar() {
    lxw_workbook* p = FPasta;
    FPasta = nullptr;
    const lxw_error erro = workbook_close(p);
    if (erro != LXW_NO_ERROR) throw std::runtime_error(std::string("libxlsxwriter: ") + lxw_strerror(erro));
}

// Cell (r, c) of the table lands at row primeiraLinha + r, column primeiraColuna + c. For example,
// {{"a", ""}, {"b"}} from (2, 1) writes "a" at row 2, column 1 and "b" at row 3, column 1, and
// leaves row 2, column 2 blank.
void GravarPlanilhaTextos(const std::filesystem::path& arquivo, const std::vector<std::vector<std::string>>& linhas,
                          uint32_t primeiraLinha, uint16_t primeiraColuna) {
    TEscritorXlsx escritor(arquivo);
    lxw_worksheet* folha = escritor.NovaPlanilha();
    for (size_t r = 0; r < linhas.size(); ++r) {
        for (size_t c = 0; c < linhas[r].size(); ++c) {
            if (linhas[r][c].empty()) continue;
            worksheet_write_string(folha, static_cast<lxw_row_t>(primeiraLinha + r),
                                   static_cast<lxw_col_t>(primeiraColuna + c), linhas[r][c].c_str(), nullptr);
        }
    }
    // Closed explicitly so that a write error throws instead of being lost in the destructor.
    escritor.Fechar();
}

// Built once on first call and returned by reference; its 42 entries are in the same order as the
// indices LinhaIMendes fills.
const std::vector<std::string>& TitulosIMendes() {
    static const std::vector<std::string> titulos = {"ID",
                                                     "EAN",
                                                     "Código Interno",
                                                     "Código IMendes",
                                                     "Status",
                                                     "Descrição",
                                                     "NCM",
                                                     "CEST",
                                                     "% IPI",
                                                     "CST IPI",
                                                     "CST Pis/Cofins Ent.",
                                                     "CST Pis/Cofins Sai.",
                                                     "Nat. Rec. Isenta Pis/Cofins",
                                                     "Lista",
                                                     "Tipo",
                                                     "% PIS",
                                                     "% COFINS",
                                                     "CFOP Compra",
                                                     "CFOP Venda",
                                                     "CST",
                                                     "CSOSN",
                                                     "Mod. BC.",
                                                     "% ICMS",
                                                     "% ICMS PDV",
                                                     "Simb. PDV",
                                                     "% Red. BC ICMS",
                                                     "% Red. BC ICMS ST",
                                                     "Mod. BC ST",
                                                     "% ICMS ST",
                                                     "IVA",
                                                     "Pauta ST",
                                                     "% FCP",
                                                     "Antecipado",
                                                     "% Desoneração",
                                                     "% Diferimento",
                                                     "% de Isenção",
                                                     "Cód. ANP",
                                                     "Cód.Benefício",
                                                     "Data Alteração",
                                                     "Data Revisão",
                                                     "Data Último Consumo",
                                                     "Valor Venda"};
    return titulos;
}

// ------------------------------------------------------------------ hand-made packages

void TPacoteManual::Definir(const std::string& nome, const std::string& conteudo) {
    // An existing part keeps its position and only gets new content; a new name is appended, and
    // Gravar writes the parts in this order.
    for (auto& [n, c] : Partes) {
        if (n == nome) {
            c = conteudo;
            return;
        }
    }
    Partes.emplace_back(nome, conteudo);
}

void TPacoteManual::Remover(const std::string& nome) {
    // Removes every part with that name, including duplicates added to the public Partes directly.
    Partes.erase(std::remove_if(Partes.begin(), Partes.end(), [&](const auto& p) { return p.first == nome; }),
                 Partes.end());
}

void TPacoteManual::Gravar(const std::filesystem::path& arquivo) const {
    int erro = 0;
    // ZIP_TRUNCATE makes an existing file at that path be replaced rather than extended.
    zip_t* z = zip_open(arquivo.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (z == nullptr) throw std::runtime_error("zip_open falhou para " + arquivo.string());
    for (const auto& [nome, conteudo] : Partes) {
        // With 0 as the last argument libzip neither copies nor frees the buffer, so each conteudo
        // must stay alive until zip_close below, which holds because Partes is not touched in
        // between.
        zip_source_t* fonte = zip_source_buffer(z, conteudo.data(), conteudo.size(), 0);
        if (fonte == nullptr || zip_file_add(z, nome.c_str(), fonte, ZIP_FL_ENC_UTF_8) < 0) {
            // A source that zip_file_add did not accept is still ours to free; zip_discard then
            // drops the archive without writing anything.
            if (fonte != nullptr) zip_source_free(fonte);
            zip_discard(z);
            throw std::runtime_error("zip_file_add falhou para " + nome);
        }
    }
    // zip_close is where the data is actually compressed and written. On failure the archive is
    // still open, so its message is read before zip_discard releases it.
    if (zip_close(z) != 0) {
        const std::string msg = zip_strerror(z);
        zip_discard(z);
        throw std::runtime_error("zip_close falhou: " + msg);
    }
}

namespace {

const char* kCabecalhoXml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char* kNsPrincipal = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* kNsRelacoes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Prefix to which each relationship type name ("officeDocument", "worksheet", "sharedStrings",
// "styles") is appended.
const char* kTipoRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

}  // namespace

TPacoteManual TPacoteManual::Pasta(const std::vector<TFolhaManual>& folhas, const std::string& sharedStrings,
                                   const std::string& estilos, bool data1904, bool alvosAbsolutos) {
    TPacoteManual p;
    // Only workbook.xml and the sheet parts get an Override; sharedStrings.xml and styles.xml fall
    // under the Default for the xml extension.
    std::string tipos =
        std::string(kCabecalhoXml) +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    for (const auto& f : folhas) {
        tipos += "<Override PartName=\"/xl/worksheets/" + f.Arquivo +
                 "\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    }
    tipos += "</Types>";
    p.Definir("[Content_Types].xml", tipos);
    p.Definir("_rels/.rels",
              std::string(kCabecalhoXml) +
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"" +
                  kTipoRel + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    // data1904 sets date1904 in workbookPr, which switches the workbook's serial dates to the 1904
    // date system.
    std::string pasta = std::string(kCabecalhoXml) + "<workbook xmlns=\"" + kNsPrincipal + "\" xmlns:r=\"" +
                        kNsRelacoes + "\">" + (data1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>") +
                        "<sheets>";
    std::string rels = std::string(kCabecalhoXml) +
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // With alvosAbsolutos the targets read "/xl/worksheets/..." from the package root, otherwise
    // "worksheets/..." relative to xl/.
    const std::string prefixo = alvosAbsolutos ? "/xl/" : "";
    // Sheet i gets relationship rId(i+1) and sheetId i+1, so workbook order follows the vector,
    // not the part names: {{"B", "sheet2.xml", ...}, {"A", "sheet1.xml", ...}} makes B the first
    // sheet, with rId1 pointing to worksheets/sheet2.xml.
    for (size_t i = 0; i < folhas.size(); ++i) {
        const std::string id = "rId" + std::to_string(i + 1);
        pasta +=
            "<sheet name=\"" + folhas[i].Nome + "\" sheetId=\"" + std::to_string(i + 1) + "\" r:id=\"" + id + "\"/>";
        rels += "<Relationship Id=\"" + id + "\" Type=\"" + kTipoRel + "worksheet\" Target=\"" + prefixo +
                "worksheets/" + folhas[i].Arquivo + "\"/>";
        // Nome and Dados go into the XML as given, so the caller supplies already escaped text and
        // well-formed sheetData content.
        p.Definir("xl/worksheets/" + folhas[i].Arquivo, std::string(kCabecalhoXml) + "<worksheet xmlns=\"" +
                                                            kNsPrincipal + "\"><sheetData>" + folhas[i].Dados +
                                                            "</sheetData></worksheet>");
    }
    pasta += "</sheets></workbook>";
    // An empty string leaves the part and its relationship out; the fixed ids rIdS and rIdE cannot
    // clash with the numbered sheet ids.
    if (!sharedStrings.empty()) {
        rels += std::string("<Relationship Id=\"rIdS\" Type=\"") + kTipoRel + "sharedStrings\" Target=\"" + prefixo +
                "sharedStrings.xml\"/>";
        p.Definir("xl/sharedStrings.xml", sharedStrings);
    }
    if (!estilos.empty()) {
        rels += std::string("<Relationship Id=\"rIdE\" Type=\"") + kTipoRel + "styles\" Target=\"" + prefixo +
                "styles.xml\"/>";
        p.Definir("xl/styles.xml", estilos);
    }
    rels += "</Relationships>";
    // Both parts are stored after the loop because their text is complete only then, which also
    // puts them after the sheets in the zip.
    p.Definir("xl/workbook.xml", pasta);
    p.Definir("xl/_rels/workbook.xml.rels", rels);
    return p;
}

TPacoteManual TPacoteManual::PastaSimples(const std::string& dados, const std::string& sharedStrings,
                                          const std::string& estilos, bool data1904) {
    return Pasta({{"Plan1", "sheet1.xml", dados}}, sharedStrings, estilos, data1904);
}

// A cell's style index s is a position in formatosXf: {0, 14} makes s="1" refer to built-in format
// 14. The numFmts block appears only when there are custom formats.
std::string EstilosXml(const std::vector<uint32_t>& formatosXf,
                       const std::vector<std::pair<uint32_t, std::string>>& personalizados) {
    std::string s = std::string(kCabecalhoXml) + "<styleSheet xmlns=\"" + kNsPrincipal + "\">";
    if (!personalizados.empty()) {
        s += "<numFmts count=\"" + std::to_string(personalizados.size()) + "\">";
        for (const auto& [id, codigo] : personalizados) {
            s += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" + codigo + "\"/>";
        }
        s += "</numFmts>";
    }
    // A cellStyleXfs entry with a date format must not count: only cellXfs do.
    s += "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>";
    s += "<cellXfs count=\"" + std::to_string(formatosXf.size()) + "\">";
    for (uint32_t id : formatosXf) s += "<xf numFmtId=\"" + std::to_string(id) + "\" xfId=\"0\"/>";
    s += "</cellXfs></styleSheet>";
    return s;
}

// count and uniqueCount both equal the number of items. Each item is inserted raw between <si>
// tags, so it must be inner XML such as <t>x</t>; a cell with t="s" refers to an item by its
// position here.
std::string SharedStringsXml(const std::vector<std::string>& itens) {
    std::string s = std::string(kCabecalhoXml) + "<sst xmlns=\"" + kNsPrincipal + "\" count=\"" +
                    std::to_string(itens.size()) + "\" uniqueCount=\"" + std::to_string(itens.size()) + "\">";
    for (const auto& i : itens) s += "<si>" + i + "</si>";
    s += "</sst>";
    return s;
}

std::vector<std::string> LinhaIMendes(const std::string& codigo, const std::string& status, const std::string& ncm,
                                      const std::string& cfopVenda, const std::string& cst, const std::string& icmsPdv,
                                      const std::string& redBc) {
    // Every cell starts as "0", so columns not set below keep a zero (for example 8, % IPI, and
    // 22, % ICMS); the cells emptied below are the text columns.
    std::vector<std::string> l(42, "0");
    l[0] = "1";                  // ID
    l[1] = "7890000000001";      // EAN
    l[2] = codigo;               // Código Interno
    l[3] = "55";                 // Código IMendes
    l[4] = status;               // Status
    l[5] = "PRODUTO DE TESTE";   // Descrição
    l[6] = ncm;                  // NCM
    l[7] = "17.096.00";          // CEST
    l[9] = "53";                 // CST IPI
    l[10] = "50";                // CST PIS/COFINS entrada
    l[11] = "01";                // CST PIS/COFINS saída
    l[12] = l[13] = l[14] = "";  // texts
    l[15] = "1,65";              // % PIS
    l[16] = "7,6";               // % COFINS
    l[17] = "1102";              // CFOP compra
    l[18] = cfopVenda;           // CFOP venda
    l[19] = cst;                 // CST
    l[20] = "";                  // CSOSN
    l[21] = "";
    l[23] = icmsPdv;  // % ICMS PDV
    l[24] = "";
    l[25] = redBc;  // % Red. BC ICMS
    l[27] = "";
    l[32] = "";
    l[36] = "";
    l[37] = "SP810001";  // Cód. Benefício
    // The three date columns (Alteração, Revisão, Último Consumo) get the same date.
    l[38] = l[39] = l[40] = "01/02/2024";
    l[41] = "0.0";
    return l;
}

}  // namespace varelo::teste
