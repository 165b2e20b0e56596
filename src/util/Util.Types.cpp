/*
 * Lower-cases the extension and returns its index in FileTypeExtensions: "XLSX" gives 1, ".xlsx"
 * gives -1.
 */
#include "util/Util.Types.h"

#include "platform/Text.h"

namespace varelo {

int StrToFileType(const std::string& extensao) {
    const std::string minusculas = MinusculasAscii(extensao);
    for (size_t i = 0; i < FileTypeExtensions.size(); ++i) {
        if (minusculas == FileTypeExtensions[i]) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace varelo
