#pragma once
// Workbooks for the tests, written by independent writers: libxlsxwriter for
// what it can express, and hand-assembled packages (zip + XML written here)
// for what it cannot (inline strings with phonetic runs, missing cell
// references, absolute relationship targets, 1904 dates, sheets whose
// position differs from their part names, broken parts).
#include <xlsxwriter.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace varelo::teste {

// A libxlsxwriter workbook that is closed (written) by `Fechar` or the
// destructor. `memoriaConstante` makes libxlsxwriter write inline strings.
class TEscritorXlsx {
public:
    explicit TEscritorXlsx(const std::filesystem::path& arquivo, bool memoriaConstante = false);
    ~TEscritorXlsx();
    TEscritorXlsx(const TEscritorXlsx&) = delete;
    TEscritorXlsx& operator=(const TEscritorXlsx&) = delete;

    lxw_workbook* Pasta() { return FPasta; }
    lxw_worksheet* NovaPlanilha(const std::string& nome = "");
    // A cell format with the given number format code ("dd/mm/yyyy", "0.00").
    lxw_format* Formato(const std::string& codigoNumero);
    // A cell format with a built-in number format (14 = date, 20 = time, ...).
    lxw_format* FormatoEmbutido(uint8_t id);
    void Fechar();

private:
    lxw_workbook* FPasta = nullptr;
};

// A sheet of texts from the given cell (0-based): every non-empty text is
// written as a text cell, an empty text leaves the cell empty.
void GravarPlanilhaTextos(const std::filesystem::path& arquivo, const std::vector<std::vector<std::string>>& linhas,
                          uint32_t primeiraLinha = 0, uint16_t primeiraColuna = 0);

// A package assembled part by part and zipped with libzip.
struct TPacoteManual {
    std::vector<std::pair<std::string, std::string>> Partes;

    void Definir(const std::string& nome, const std::string& conteudo);
    void Remover(const std::string& nome);
    void Gravar(const std::filesystem::path& arquivo) const;

    // A minimal workbook with the given sheets, in workbook order; each sheet
    // is (name, part file under xl/worksheets/, XML of its <sheetData>).
    struct TFolhaManual {
        std::string Nome;
        std::string Arquivo;
        std::string Dados;
    };
    static TPacoteManual Pasta(const std::vector<TFolhaManual>& folhas, const std::string& sharedStrings = "",
                               const std::string& estilos = "", bool data1904 = false, bool alvosAbsolutos = false);
    // One sheet named "Plan1" in sheet1.xml.
    static TPacoteManual PastaSimples(const std::string& dados, const std::string& sharedStrings = "",
                                      const std::string& estilos = "", bool data1904 = false);
};

// The 42 column titles of an IMendes sheet, A to AP.
const std::vector<std::string>& TitulosIMendes();

// The 42 cells of a product line of an IMendes sheet, every number and date
// cell filled (numbers with the decimal comma).
std::vector<std::string> LinhaIMendes(const std::string& codigo, const std::string& status, const std::string& ncm,
                                      const std::string& cfopVenda, const std::string& cst, const std::string& icmsPdv,
                                      const std::string& redBc);

// The XML of a styles part whose cellXfs carry these number format ids, with
// the given custom formats (id, code).
std::string EstilosXml(const std::vector<uint32_t>& formatosXf,
                       const std::vector<std::pair<uint32_t, std::string>>& personalizados = {});

// A shared strings part from the XML of its <si> items.
std::string SharedStringsXml(const std::vector<std::string>& itens);

}  // namespace varelo::teste
