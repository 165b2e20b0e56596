/*
 * Opens the xlsx as a zip archive and streams xl/worksheets/sheet1.xml through expat in 256 KB
 * chunks. It counts start tags and ignores everything else, so it gives the lower bound of any
 * read. Any zip or XML failure throws a std::runtime_error.
 */
#include "PisoXml.h"

#include <expat.h>
#include <zip.h>

#include <stdexcept>

size_t SomenteInflarEParsear(const std::string& arquivo) {
    int erro = 0;
    zip_t* z = zip_open(arquivo.c_str(), ZIP_RDONLY, &erro);
    if (z == nullptr) throw std::runtime_error("zip_open");
    zip_file_t* f = zip_fopen(z, "xl/worksheets/sheet1.xml", 0);
    if (f == nullptr) throw std::runtime_error("zip_fopen");
    XML_Parser p = XML_ParserCreate(nullptr);
    size_t elementos = 0;
    XML_SetUserData(p, &elementos);
    XML_SetElementHandler(
        p, [](void* d, const XML_Char*, const XML_Char**) { ++*static_cast<size_t*>(d); },
        [](void*, const XML_Char*) {});
    XML_SetCharacterDataHandler(p, [](void*, const XML_Char*, int) {});
    for (;;) {
        // The buffer belongs to the parser, so zip data lands in it without a copy; a read of 0
        // bytes marks the final parse call.
        void* buf = XML_GetBuffer(p, 256 * 1024);
        const zip_int64_t n = zip_fread(f, buf, 256 * 1024);
        if (n < 0 || XML_ParseBuffer(p, static_cast<int>(n), n == 0) == XML_STATUS_ERROR)
            throw std::runtime_error("xml");
        if (n == 0) break;
    }
    XML_ParserFree(p);
    zip_fclose(f);
    zip_discard(z);
    return elementos;
}
