// A PostScript printer that prints into files, for the tests and benchmarks that print: made
// inside the Windows layer's prefix they run in (its PostScript driver and a small printer
// description of our own), so that no machine needs a printer of its own. The pages come out
// as "%%Page:" sections of the file the job names.
#pragma once

#include <windows.h>

#include <winspool.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "win/wide_text.h"

namespace qv::testing {

inline const wchar_t kTestPrinter[] = L"QuorvelTestPS";

namespace detail {

inline const wchar_t kTestDriver[] = L"Quorvel Test PS Driver";
inline const wchar_t kTestDescription[] = L"quorvel_test.ppd";

// A generic A4 PostScript level 3 printer at 300 dots per inch.
inline const char kDescription[] = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "QVTEST.PPD"
*Manufacturer: "Quorvel"
*Product: "(Quorvel Test)"
*ModelName: "Quorvel Test PS"
*ShortNickName: "Quorvel Test PS"
*NickName: "Quorvel Test PS"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*OpenUI *PageSize/Page Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 18 577 824"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*DefaultResolution: 300dpi
)ppd";

inline std::string lastError(const char* what) {
    return std::string(what) + " failed, error " + std::to_string(GetLastError());
}

}  // namespace detail

// Makes the test printer unless it is there; empty when it can print, otherwise what failed.
inline std::string installTestPrinter() {
    HANDLE printer = nullptr;
    if (OpenPrinterW(const_cast<wchar_t*>(kTestPrinter), &printer, nullptr)) {
        ClosePrinter(printer);
    } else {
        // The driver reads its printer description from the drivers' folder.
        DWORD needed = 0;
        wchar_t folder[MAX_PATH] = {};
        if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder),
                                        sizeof(folder), &needed))
            return detail::lastError("GetPrinterDriverDirectoryW");
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const std::filesystem::path description =
            std::filesystem::path(folder) / detail::kTestDescription;
        {
            std::ofstream out(description, std::ios::binary);
            out << detail::kDescription;
            if (!out) return "cannot write " + description.string();
        }
        DRIVER_INFO_3W driver{};
        driver.cVersion = 3;
        driver.pName = const_cast<wchar_t*>(detail::kTestDriver);
        driver.pDriverPath = const_cast<wchar_t*>(L"wineps.drv");
        driver.pConfigFile = const_cast<wchar_t*>(L"wineps.drv");
        driver.pDataFile = const_cast<wchar_t*>(detail::kTestDescription);
        driver.pDefaultDataType = const_cast<wchar_t*>(L"RAW");
        if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&driver)) &&
            GetLastError() != ERROR_PRINTER_DRIVER_ALREADY_INSTALLED)
            return detail::lastError("AddPrinterDriverW");
        PRINTER_INFO_2W info{};
        info.pPrinterName = const_cast<wchar_t*>(kTestPrinter);
        info.pPortName = const_cast<wchar_t*>(L"FILE:");
        info.pDriverName = const_cast<wchar_t*>(detail::kTestDriver);
        info.pPrintProcessor = const_cast<wchar_t*>(L"WinPrint");
        info.pDatatype = const_cast<wchar_t*>(L"RAW");
        printer = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
        if (printer)
            ClosePrinter(printer);
        else if (GetLastError() != ERROR_PRINTER_ALREADY_EXISTS)
            return detail::lastError("AddPrinterW");
    }
    HDC dc = CreateDCW(nullptr, kTestPrinter, nullptr, nullptr);
    if (!dc) return detail::lastError("CreateDCW of the test printer");
    DeleteDC(dc);
    return {};
}

// The file a job printed into.
inline std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The pages of a printed PostScript file: its "%%Page:" lines.
inline int postScriptPages(const std::string& text) {
    int pages = 0;
    for (std::size_t at = text.find("%%Page:"); at != std::string::npos;
         at = text.find("%%Page:", at + 1))
        if (at == 0 || text[at - 1] == '\n') ++pages;
    return pages;
}

}  // namespace qv::testing
